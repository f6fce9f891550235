// What the stand-in PC asks of whatever shows it: a window (sdl) or nothing (headless). Every hook
// has a do-nothing default, so the subsystems never know which front-end runs.
#pragma once

#include <memory>

namespace platform {

class Frontend {
  public:
    virtual ~Frontend() = default;
    // The program waits for input and none is waiting: deliver some, or wait for it.
    virtual void wait_for_input() {}
    // The program tests whether a key is waiting (a computation polling for an interrupt).
    virtual void key_test() {}
    // The program works on without testing for keys (a hardcopy): show the screen now and then.
    virtual void busy() {}
    // One pass of a mask's opening or closing effect has been drawn.
    virtual void effect_pass() {}
    virtual void delay(int /*delay_ms*/) {}
    virtual void bell() {}
    // The program is about to end: flush whatever is pending.
    virtual void shutdown() {}
};

Frontend& frontend();
void set_frontend(std::unique_ptr<Frontend> frontend);

// For runs that never wait for a key (the renderer): a wait for one ends the run with an error
// instead of waiting for ever.
std::unique_ptr<Frontend> make_keyless_frontend();

}  // namespace platform
