// The event log for tests (ORBITA_LOG): one line per bell, mode switch, hardcopy, snapshot, pace
// switch or screenshot.
#pragma once

#include <string>

namespace platform {

void open_event_log(const std::string& path);
void log_event(const std::string& line);

}  // namespace platform
