// The headless front-end: no window, no waiting; input comes from a key script.
#pragma once

#include <memory>
#include <string>

#include "frontends/key_script.h"
#include "platform/frontend.h"

namespace platform {

// What happens when the script is used up and the program waits again.
enum class ScriptEnd { exit_program, throw_error };

std::unique_ptr<Frontend> make_headless_frontend(std::vector<ScriptEvent> events,
                                                 ScriptEnd at_end = ScriptEnd::exit_program);

// Parses the script text and installs a headless front-end for it (tests); throws on a bad script.
void use_key_script(const std::string& utf8_script, ScriptEnd at_end = ScriptEnd::throw_error);

struct ScriptExhausted {};

}  // namespace platform
