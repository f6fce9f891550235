// Start of the stand-in PC.
#include "frontends/startup.h"

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/dos_files.h"
#include "platform/event_log.h"
#include "platform/files.h"
#include "platform/font.h"
#include "platform/graphics_library.h"
#include "platform/mouse.h"
#include "platform/pace.h"
#include "platform/process.h"
#include "platform/texts.h"
#ifdef __EMSCRIPTEN__
#include "frontends/web_frontend.h"
#else
#include "frontends/headless.h"
#include "frontends/sdl_frontend.h"
#include "platform/snapshot.h"
#endif

namespace platform {

namespace {

// An unset variable and one set to nothing both come back as empty text, so callers can't tell
// them apart. The null test is needed because a std::string must not be built from a null pointer.
std::string env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// The link names the running binary whatever the current directory is. If it can't be read, argv0
// is resolved against the current directory instead. The error_code overloads report failures
// without throwing.
std::string executable_directory(const char* argv0) {
    std::error_code ec;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) self = std::filesystem::absolute(argv0, ec);
    return self.parent_path().string();
}

}  // namespace

// Settings are checked as they are reached, and the code after each fail call relies on it not
// returning: the optionals are dereferenced without another test.
void start_platform(const char* argv0) {
    set_program_directory(executable_directory(argv0));
    if (std::string log = env("ORBITA_LOG"); !log.empty()) open_event_log(log);
    const std::string language_text = env("ORBITA_LANG");
    // Empty text is passed on as well, so parse_language decides what an unset ORBITA_LANG means.
    const std::optional<Language> language_setting = parse_language(language_text);
    if (!language_setting) fail(1, "ORBITA_LANG must be de or en, not \"" + language_text + "\"");
    set_language(*language_setting);
#ifndef __EMSCRIPTEN__
    if (std::string snapshots = env("ORBITA_SNAPSHOTS"); !snapshots.empty())
        set_snapshot_directory(snapshots);
#endif
    load_fonts();
    if (std::string error; !dos::init_dos_files(error)) fail(1, error);
    // A misspelt ORBITA_ADAPTER is reported now rather than at the first picture.
    int driver = 0, mode = 0;
    graph::detect_graph(driver, mode);

    // The window draws at the pace of a PC of 1990 unless told otherwise; headless runs never wait.
    const std::string pace_text = env("ORBITA_PACE");
    // Parsed before a front-end exists, so a bad value ends the program before a window opens.
    // Past the check, nullopt can only mean that the variable is unset or empty, and each
    // front-end then supplies its own default.
    const std::optional<double> pace_setting = parse_pace(pace_text);
    if (!pace_text.empty() && !pace_setting)
        fail(1, "ORBITA_PACE must be fast, 1990 or a number of function values a second, not \"" +
                    pace_text + "\"");

#ifdef __EMSCRIPTEN__
    // The browser build has one front-end, the page's canvas, which draws at the window's pace.
    set_frontend(create_web_frontend());
    // Must follow create_web_frontend, which marks the driver installed and would undo this.
    if (env("ORBITA_MOUSE") == "none") mouse_driver.installed = false;
    pace().set_values_per_s(pace_setting.value_or(pace_1990_values_per_s));
#else
    std::string display = env("ORBITA_DISPLAY");
    if (display.empty()) display = "sdl";
    if (display == "headless") {
        std::string script_text;
        std::string script_file = env("ORBITA_KEYS");
        // Without ORBITA_KEYS the script text stays empty and is parsed like any other. An
        // unreadable file ends with status 2, as a script with errors does.
        if (!script_file.empty() && !read_host_file(script_file, script_text)) {
            fail(2, "cannot read the key script " + script_file);
        }
        KeyScriptParse parsed = parse_key_script(script_text, script_file);
        if (parsed.error) fail(2, *parsed.error);
        // The events are moved out, so parsed.events must not be used after this.
        set_frontend(make_headless_frontend(std::move(parsed.events)));
        // An explicit ORBITA_PACE applies to headless runs too; 0 is just the default.
        pace().set_values_per_s(pace_setting.value_or(0));
        mouse_driver.installed = env("ORBITA_MOUSE") != "none";
    } else if (display == "sdl") {
        const std::string scale_text = env("ORBITA_SCALE");
        // Unset is settled here because parse_screen_scaling refuses empty text.
        const std::optional<ScreenScaling> scaling =
            scale_text.empty() ? ScreenScaling::sharp : parse_screen_scaling(scale_text);
        if (!scaling) fail(1, "ORBITA_SCALE must be sharp or integer, not \"" + scale_text + "\"");
        std::string error;
        // Reached only with a valid scaling, so a misspelt ORBITA_SCALE never flashes up a window.
        // A null result leaves the reason in error.
        std::unique_ptr<Frontend> window = create_sdl_frontend(error, *scaling);
        if (!window) fail(1, error);
        set_frontend(std::move(window));
        pace().set_values_per_s(pace_setting.value_or(pace_1990_values_per_s));
        // Comes after the window's creation, which sets installed to true; any value other than
        // "none" leaves the mouse on.
        if (env("ORBITA_MOUSE") == "none") mouse_driver.installed = false;
    } else {
        fail(1, "ORBITA_DISPLAY must be sdl or headless, not \"" + display + "\"");
    }
#endif
}

}  // namespace platform
