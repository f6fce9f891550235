// PNG files of the screen: RGB pictures of the text screen, indexed ones of the framebuffer.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/output_file.h"

namespace platform {

// The pHYs chunk: pixels per metre on each axis (a printer's dpi), or with per_metre false only
// their ratio (640 x 350 shown at 4:3). Zero on either axis writes no chunk.
struct PngPixelSize {
    std::uint32_t x = 0;
    std::uint32_t y = 0;
    bool per_metre = false;
};

// Pixels are 0xRRGGBB, row by row from the top. The file is written under a temporary name in the
// same directory and renamed, so a failed write never leaves a half file or harms an old one.
bool write_png_rgb(const std::string& path, int width, int height,
                   const std::vector<std::uint32_t>& pixels, std::string& error,
                   PngPixelSize pixel_size = {});

// Pixels 0xAARRGGBB (not premultiplied), alpha 0 transparent: a picture for a slide.
bool write_png_rgba(const std::string& path, int width, int height,
                    const std::vector<std::uint32_t>& pixels, std::string& error,
                    PngPixelSize pixel_size = {});
// The same picture as write_png_rgb, for pictures written by the thousand: with at most 256
// colours it is a palette file of 8 bits a pixel, and the compression is the quick kind (a file
// somewhat larger than the tightest, written several times faster).
bool write_png_rgb_quickly(const std::string& path, int width, int height,
                           const std::vector<std::uint32_t>& pixels, std::string& error,
                           PngPixelSize pixel_size = {});

// Colour numbers 0 to 15 with a 16-entry palette, so that a pixel's index is its colour number.
bool write_png_indexed(const std::string& path, int width, int height,
                       const std::vector<std::uint8_t>& indices,
                       const std::array<std::uint32_t, 16>& palette, std::string& error,
                       PngPixelSize pixel_size = {});

// One bit a pixel, rows packed from the most significant bit and padded to whole bytes, a set bit
// black (a dot of ink) and a clear one white: a printed page.
bool write_png_ink(const std::string& path, int width, int height,
                   const std::vector<std::uint8_t>& packed_rows, PngPixelSize pixel_size,
                   std::string& error);
// The same into a file that is open, which the caller then names (or drops after a failure).
bool write_png_ink(OutputFile& file, int width, int height,
                   const std::vector<std::uint8_t>& packed_rows, PngPixelSize pixel_size,
                   std::string& error);

struct PngPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;  // 0xRRGGBB
    // For a palette file: each pixel's index and the palette as 0xRRGGBB; empty otherwise.
    std::vector<std::uint8_t> indices;
    std::vector<std::uint32_t> palette;
    PngPixelSize pixel_size;          // as the pHYs chunk says; zero without one
    std::vector<std::uint8_t> alpha;  // each pixel's alpha for a file that has it; else empty
};

// Reads any PNG of at most largest_side_px pixels on each side without alpha blending (alpha is
// dropped, 16-bit samples cut to 8); for tests and tools.
bool read_png(const std::string& path, PngPicture& picture, std::string& error,
              std::uint32_t largest_side_px = 2048);

}  // namespace platform
