// Ending the process from anywhere: a normal end, a run-time error with its code, or a failure of
// the stand-in PC itself. Everything pending (front-end, log) is flushed first.
#pragma once

#include <string>

namespace platform {

[[noreturn]] void terminate(int exit_code);
// Prints the message as one line on standard error, then ends with the code.
[[noreturn]] void fail(int exit_code, const std::string& message);

}  // namespace platform
