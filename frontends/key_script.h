// Key scripts for the headless front-end: one event a line, parsed before the program starts.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

struct ScriptEvent {
    enum class Kind { keys, mouse_motion, click, snap, poll };
    Kind kind = Kind::keys;
    std::vector<std::uint8_t>
        keys;  // keyboard bytes of one key (an extended key is 0 and its scan code)
    int dx_mickeys = 0, dy_mickeys = 0;
    int button = 0;  // 0 left, 1 right
    std::string snap_name;
    int poll_count = 0;                   // poll: at the poll_count-th key-waiting test
    std::shared_ptr<ScriptEvent> polled;  // poll: the event that then arrives
    int line = 0;
};

struct KeyScriptParse {
    std::vector<ScriptEvent> events;
    std::optional<std::string> error;  // names the line
};

// A typed text becomes one event per character, so that characters, too, arrive one at a time.
KeyScriptParse parse_key_script(const std::string& utf8_text, const std::string& file_name);

}  // namespace platform
