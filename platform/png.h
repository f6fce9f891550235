// PNG files of the screen: RGB pictures of the text screen, indexed ones of the framebuffer.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// Pixels are 0xRRGGBB, row by row from the top. The file is written under a temporary name in the
// same directory and renamed, so a failed write never leaves a half file or harms an old one.
bool write_png_rgb(const std::string& path, int width, int height,
                   const std::vector<std::uint32_t>& pixels, std::string& error);

// Colour numbers 0 to 15 with a 16-entry palette, so that a pixel's index is its colour number.
bool write_png_indexed(const std::string& path, int width, int height,
                       const std::vector<std::uint8_t>& indices,
                       const std::array<std::uint32_t, 16>& palette, std::string& error);

struct PngPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;  // 0xRRGGBB
    // For a palette file: each pixel's index and the palette as 0xRRGGBB; empty otherwise.
    std::vector<std::uint8_t> indices;
    std::vector<std::uint32_t> palette;
};

// Reads any PNG of at most 2048 x 2048 pixels without alpha blending (alpha is dropped, 16-bit
// samples cut to 8); for tests and tools.
bool read_png(const std::string& path, PngPicture& picture, std::string& error);

}  // namespace platform
