// Key scripts of any bytes: the parser refuses what is not a script, with the line, and what it
// accepts is well formed.
// Covers: frontends/key_script.cpp
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "frontends/key_script.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const platform::KeyScriptParse parsed = platform::parse_key_script(text, "fuzz.keys");
    if (parsed.error) {
        if (parsed.error->find("fuzz.keys, line ") != 0) std::abort();
        return 0;
    }
    using Kind = platform::ScriptEvent::Kind;
    for (const platform::ScriptEvent& event : parsed.events) {
        if (event.line < 1) std::abort();
        if (event.kind == Kind::keys && event.keys.empty()) std::abort();
        if (event.kind == Kind::poll) {
            if (!event.polled || event.poll_count < 1) std::abort();
            if (event.polled->kind == Kind::poll || event.polled->kind == Kind::snap) std::abort();
        }
    }
    return 0;
}
