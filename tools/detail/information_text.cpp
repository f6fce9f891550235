// The information text: from UTF-8 with any line ends to code page 437 with CR LF, within the
// limits of the program's text viewer.
#include <cstdio>

#include "platform/cp437.h"
#include "tools/detail/mask_compiler.h"

namespace tools {

// Works line by line and returns at the first problem, so a text with several errors reports only
// the earliest. Lines are counted from 1 as they stand in the source.
TextResult convert_information_text(std::string_view utf8_text, const std::string& file_name) {
    TextResult result;
    auto fail = [&](std::size_t line, const std::string& what) {
        result.text.clear();
        result.error =
            file_name + (line ? ":" + std::to_string(line) : std::string()) + ": " + what;
        return result;
    };
    // The byte order mark goes first, so a file holding nothing else counts as empty.
    if (utf8_text.substr(0, 3) == "\xEF\xBB\xBF") utf8_text.remove_prefix(3);
    if (utf8_text.empty()) return fail(0, "an empty text");

    std::size_t line = 0;
    std::size_t start = 0;
    while (start < utf8_text.size()) {
        ++line;
        std::size_t end = utf8_text.find('\n', start);
        // A last line without a line end runs to the end of the text; start then lies beyond the
        // size and ends the loop. "a" and "a\n" both give one line.
        if (end == std::string_view::npos) end = utf8_text.size();
        std::string_view text = utf8_text.substr(start, end - start);
        // Only one CR is taken off. Any other CR in the line is refused below as the control
        // character U+000D.
        if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
        start = end + 1;

        std::string converted;
        std::size_t position = 0;
        while (position < text.size()) {
            std::size_t from = position;
            char32_t code = platform::decode_utf8(text, position);
            // Tabs are let through before the test for codes below 20h, which would refuse them.
            if (code == U'\t') {
                converted += '\t';
                continue;
            }
            if (code == U'\uFFFD') return fail(line, "bytes that are not UTF-8");
            std::optional<std::uint8_t> c;
            // The limit applies to the Unicode value, not to the converted byte: a form feed is
            // refused, while ☺ passes although its code page byte is below 20h.
            if (code >= 0x20) c = platform::unicode_to_cp437(code);
            if (!c) {
                char hex[16];
                std::snprintf(hex, sizeof hex, "U+%04X", static_cast<unsigned>(code));
                // A control character is named by its number alone, as printing it could upset the
                // terminal.
                std::string shown =
                    code >= 0x20 ? " \"" + std::string(text.substr(from, position - from)) + "\""
                                 : "";
                return fail(line, std::string("the character ") + hex + shown +
                                      " has no code page 437 form");
            }
            // The viewer reads these codes as a tab and as line ends, not as their glyphs.
            if (*c == '\t' || *c == '\n' || *c == '\r') {
                char hex[16];
                std::snprintf(hex, sizeof hex, "U+%04X", static_cast<unsigned>(code));
                return fail(line, std::string("the character ") + hex + " \"" +
                                      std::string(text.substr(from, position - from)) +
                                      "\" would read as a " + (*c == '\t' ? "tab" : "line end"));
            }
            converted += static_cast<char>(*c);
        }
        // Each character is one byte by now, so the size is the number of characters, a tab
        // counting as one.
        if (converted.size() > max_information_line_bytes) {
            return fail(line, "a line of " + std::to_string(converted.size()) +
                                  " characters, more than " +
                                  std::to_string(max_information_line_bytes));
        }
        // Needed besides the byte limit: 32000 empty lines make exactly 64000 bytes and would pass
        // that one.
        if (line > max_information_lines) {
            return fail(line, "more than " + std::to_string(max_information_lines) + " lines");
        }
        result.text += converted;
        result.text += "\r\n";
    }
    // Checked on the converted text, because the added CRs count: input with bare LF grows by one
    // byte per line.
    if (result.text.size() > max_information_bytes) {
        return fail(0, "the converted text has " + std::to_string(result.text.size()) +
                           " bytes, more than " + std::to_string(max_information_bytes));
    }
    return result;
}

}  // namespace tools
