// The mask compiler on any bytes, two ways. As a mask source: what it compiles the loader accepts,
// and printing it and compiling the print gives the same two files byte for byte. As a ".poy"
// text, the separator line "=msk=" and ".msk" records: printing either succeeds, and the print
// compiles, or refuses with an error naming one of the files.
// Covers: tools/detail/mask_source.cpp tools/detail/mask_print.cpp masks/poy_check.cpp
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "masks/poy_file.h"
#include "tools/detail/mask_compiler.h"

namespace {

constexpr std::string_view separator = "\n=msk=\n";

bool starts_with(const std::string& text, const std::string& start) {
    return text.compare(0, start.size(), start) == 0;
}

void compile_print_compile(const std::string& source) {
    const tools::CompileResult first = tools::compile_masks({tools::SourceText{"f.mask", source}});
    if (!first.error.empty()) {
        if (!starts_with(first.error, "f.mask") || !first.files.poy.empty() ||
            !first.files.msk.empty()) {
            std::abort();
        }
        return;
    }
    if (masks::parse_poy(first.files.poy, "f.poy").error) std::abort();
    const tools::TextResult printed =
        tools::print_masks(first.files.poy, first.files.msk, "f.poy", "f.msk");
    if (!printed.error.empty()) std::abort();
    const tools::CompileResult second =
        tools::compile_masks({tools::SourceText{"printed.mask", printed.text}});
    if (!second.error.empty()) std::abort();
    if (second.files.poy != first.files.poy || second.files.msk != first.files.msk) std::abort();
}

void print_pair(std::string_view input) {
    const std::size_t split = input.find(separator);
    if (split == std::string_view::npos) return;
    const tools::TextResult printed = tools::print_masks(
        input.substr(0, split), input.substr(split + separator.size()), "p.poy", "p.msk");
    if (printed.error.empty() == printed.text.empty()) std::abort();
    if (!printed.error.empty() && !starts_with(printed.error, "p.poy") &&
        !starts_with(printed.error, "p.msk")) {
        std::abort();
    }
    // The printer and the compiler check with the same rules: what prints, compiles.
    if (printed.error.empty() &&
        !tools::compile_masks({tools::SourceText{"printed.mask", printed.text}}).error.empty()) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    compile_print_compile(input);
    print_pair(input);
    return 0;
}
