// Font files of any bytes: the first byte chooses which of the three fonts they stand in for
// (the other two are the real ones) and whether they are packed; the reader either refuses with a
// message naming that file or builds both fonts whole.
// Covers: platform/font.cpp
#include <zlib.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/font.h"
#include "tests/fuzz/temporary_directory.h"

namespace fs = std::filesystem;

namespace {

constexpr std::array<const char*, 3> font_names = {"Uni2-VGA16.psf.gz", "Uni2-VGA14.psf.gz",
                                                   "Uni2-VGA8.psf.gz"};

// For each choice, a directory with copies of the two real fonts that stay; made once, with
// streams (which retry an interrupted write, as libFuzzer's timer signals may cause).
const fs::path& font_directory_for(std::size_t chosen) {
    static const std::array<fs::path, 3> directories = [] {
        std::array<fs::path, 3> made;
        for (std::size_t c = 0; c < font_names.size(); ++c) {
            made[c] = fuzz_support::temporary_directory() / ("fonts" + std::to_string(c));
            fs::create_directories(made[c]);
            for (std::size_t i = 0; i < font_names.size(); ++i) {
                if (i == c) continue;
                std::ifstream in(fs::path(platform::font_directory()) / font_names[i],
                                 std::ios::binary);
                std::ofstream(made[c] / font_names[i], std::ios::binary) << in.rdbuf();
            }
        }
        return made;
    }();
    return directories[chosen];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::size_t chosen = data[0] % font_names.size();
    const bool packed = (data[0] & 0x80) != 0;
    const fs::path& directory = font_directory_for(chosen);
    const fs::path path = directory / font_names[chosen];
    if (packed) {
        gzFile file = gzopen(path.c_str(), "wb");
        if (file == nullptr) std::abort();
        if (size > 1) gzwrite(file, data + 1, static_cast<unsigned>(size - 1));
        gzclose(file);
    } else {
        std::ofstream(path, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
    }

    platform::FontSet fonts;
    std::string error;
    if (!platform::read_fonts(directory.string(), fonts, error)) {
        if (error.rfind("cannot read font " + path.string() + ": ", 0) != 0) std::abort();
        return 0;
    }
    if (fonts.text.height_px != 16 || fonts.text.rows.size() != 256 * 16) std::abort();
    if (fonts.graphics.height_px != 8 || fonts.graphics.rows.size() != 256 * 8) std::abort();
    return 0;
}
