// Ending the process from anywhere: a normal end, a run-time error with its code, or a failure of
// the stand-in PC itself. Everything pending (front-end, log) is flushed first.
#pragma once

#include <string>

namespace platform {

[[noreturn]] void terminate(int exit_code);
// Prints the message as one line on standard error, then ends with the code.
[[noreturn]] void fail(int exit_code, const std::string& message);

// Called by terminate with the exit code in place of ending the process, after the flush; a hook
// that runs the program in-process (the whole-program fuzz harness) throws to get back to its
// caller. Null, the default, ends the process; so does a hook that returns.
using TerminationHook = void (*)(int exit_code);
void set_termination_hook(TerminationHook hook);

// The window's close button. A first click is remembered until the program can ask its quit
// question (at a text-mode wait for a key); a click while one is remembered or being asked ends
// the program at once with exit code 0.
enum class CloseRequest { none, pending, asking };
extern CloseRequest close_request;
void close_button_clicked();

}  // namespace platform
