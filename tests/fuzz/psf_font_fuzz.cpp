// Font files of any bytes: the first byte chooses which of the three fonts they stand in for
// (the other two are the real ones) and whether they are packed; the reader either refuses with a
// message naming that file or builds both fonts whole.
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

// The fonts directory: copies of the real fonts, once.
const fs::path& font_copies() {
    static const fs::path directory = [] {
        const fs::path copies = fuzz_support::temporary_directory() / "real";
        fs::create_directories(copies);
        for (const char* name : font_names)
            fs::copy_file(fs::path(platform::font_directory()) / name, copies / name);
        return copies;
    }();
    return directory;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::size_t chosen = data[0] % font_names.size();
    const bool packed = (data[0] & 0x80) != 0;
    const fs::path directory = fuzz_support::temporary_directory() / "fonts";
    fs::create_directories(directory);
    for (std::size_t i = 0; i < font_names.size(); ++i) {
        if (i != chosen)
            fs::copy_file(font_copies() / font_names[i], directory / font_names[i],
                          fs::copy_options::overwrite_existing);
    }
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
