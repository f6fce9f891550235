// Files of any bytes read as PNG: refused with a message naming the file, or a picture whose
// parts agree: width x height pixels, and for a palette file indices within the palette.
// Covers: platform/png.cpp
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/png.h"
#include "tests/fuzz/temporary_directory.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = (fuzz_support::temporary_directory() / "input.png").string();
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    platform::PngPicture picture;
    std::string error;
    if (!platform::read_png(path, picture, error)) {
        if (error.rfind("cannot read " + path + ": ", 0) != 0) std::abort();
        return 0;
    }
    const auto count =
        static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height);
    if (picture.width <= 0 || picture.height <= 0 || picture.pixels.size() != count) std::abort();
    if (picture.palette.empty() != picture.indices.empty()) std::abort();
    for (std::size_t i = 0; i < picture.indices.size(); ++i) {
        if (picture.indices[i] >= picture.palette.size()) std::abort();
        if (picture.pixels[i] != picture.palette[picture.indices[i]]) std::abort();
    }
    for (std::uint32_t pixel : picture.pixels) {
        if (pixel > 0xFFFFFF) std::abort();
    }
    return 0;
}
