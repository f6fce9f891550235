// The information text converter on any bytes: it refuses with an error naming the file, or gives
// code page 437 lines within the viewer's limits, each ended by CR LF and holding no other line
// end, that read back as UTF-8 convert to the same bytes again.
// Covers: tools/detail/information_text.cpp
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/cp437.h"
#include "tools/detail/mask_compiler.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const tools::TextResult result = tools::convert_information_text(input, "f.txt");
    if (!result.error.empty()) {
        if (!result.text.empty() || result.error.compare(0, 5, "f.txt") != 0) std::abort();
        return 0;
    }
    const std::string& text = result.text;
    if (text.empty() || text.size() > tools::max_information_bytes) std::abort();
    if (text.compare(text.size() - 2, 2, "\r\n") != 0) std::abort();

    std::string back;  // the lines as UTF-8, one LF after each
    std::size_t lines = 0;
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = text.find("\r\n", start);
        if (end == std::string::npos) std::abort();
        const std::string_view line = std::string_view(text).substr(start, end - start);
        if (line.size() > tools::max_information_line_bytes) std::abort();
        for (char c : line) {
            if (c == '\r' || c == '\n') std::abort();
            // A tab byte comes only from a tab.
            back += c == '\t' ? std::string("\t") : platform::cp437_to_utf8(std::string(1, c));
        }
        back += "\n";
        ++lines;
        start = end + 2;
    }
    if (lines > tools::max_information_lines) std::abort();
    if (tools::convert_information_text(back, "f.txt").text != text) std::abort();
    return 0;
}
