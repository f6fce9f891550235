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

}  // namespace platform
