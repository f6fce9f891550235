// The information viewer on files of any bytes, with a few keys. The first byte gives the number
// of keys (bits 0 to 2) and whether the file is the rest repeated up to about the 64000-byte
// limit (bit 7), the next bytes choose the keys; Esc comes last. The viewer shows the file or a
// message, stops at Esc, and leaves the text window as it found it.
// Covers: viewer/text_viewer.cpp
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>

#include "frontends/headless.h"
#include "input/taste.h"
#include "platform/keyboard.h"
#include "platform/mouse.h"
#include "platform/text_screen.h"
#include "tests/fuzz/fresh_pc.h"
#include "tests/fuzz/temporary_directory.h"
#include "viewer/text_viewer.h"

namespace {

constexpr const char* keys[] = {"Up",    "Down",        "PgUp",        "PgDn",       "Home", "End",
                                "Enter", "mouse 0 16",  "mouse 0 -16", "click left", "Left", "Tab",
                                "\"x\"", "mouse 0 400", "Right",       "F1"};
constexpr std::size_t largest_file_bytes = 64000;

void check(bool property) {
    if (!property) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const std::size_t key_count = data[0] & 7u;
    const bool near_the_limit = (data[0] & 0x80) != 0;
    const std::size_t head = 2 + key_count;
    if (size < head) return 0;
    std::string script;
    for (std::size_t i = 0; i < key_count; ++i)
        script += std::string(keys[data[2 + i] % 16]) + "\n";
    script += "Esc\n";

    std::string text(reinterpret_cast<const char*>(data + head), size - head);
    if (near_the_limit && !text.empty()) {
        const std::size_t wanted = largest_file_bytes - 64 + data[1] % 128;
        std::string repeated;
        while (repeated.size() < wanted) repeated += text;
        repeated.resize(wanted);
        text = repeated;
    }
    const std::string path = (fuzz_support::temporary_directory() / "fuzz.inf").string();
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;

    fuzz_support::fresh_pc();
    platform::use_key_script(script, platform::ScriptEnd::throw_error);

    try {
        viewer::view_text_file(1, 32767, 2, 2, 79, 24, 0, 7, path);
    } catch (const platform::ScriptExhausted&) {
        std::abort();  // Esc did not end the viewer
    }
    const platform::TextScreen& s = platform::text_screen;
    check(s.window_left == 1 && s.window_top == 1 && s.window_right == platform::screen_columns &&
          s.window_bottom == platform::screen_rows && s.text_attribute == 0x07);
    if (text.size() > largest_file_bytes) {
        std::string row;
        for (int column = 2; column <= 14; ++column)
            row += static_cast<char>(platform::read_cell(column, 2).character);
        check(row == "Datei zu gro\xE1");
    }
    return 0;
}
