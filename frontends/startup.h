// Bringing up the stand-in PC from the environment: the front-end (ORBITA_DISPLAY), the key
// script (ORBITA_KEYS), snapshots (ORBITA_SNAPSHOTS), the event log (ORBITA_LOG), the language
// (ORBITA_LANG) and the fonts.
#pragma once

namespace platform {

// Fails with a message on standard error and exit status 1 (2 for a bad key script).
void start_platform(const char* argv0);

}  // namespace platform
