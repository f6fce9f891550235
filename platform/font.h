// Bitmap fonts for the 256 code page 437 characters, built at start from Debian's PSF console
// fonts: 8 x 16 for the text screen, 8 x 8 for text on the graphics screen.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace platform {

struct BitmapFont {
    int width_px = 8;
    int height_px = 0;
    // height_px rows for each of the 256 characters, one byte a row, bit 7 the leftmost pixel.
    std::vector<std::uint8_t> rows;

    std::span<const std::uint8_t> glyph(std::uint8_t character) const {
        return {
            rows.data() + static_cast<std::size_t>(character) * static_cast<std::size_t>(height_px),
            static_cast<std::size_t>(height_px)};
    }
};

struct FontSet {
    BitmapFont text;      // 8 x 16
    BitmapFont graphics;  // 8 x 8
};

// ORBITA_FONT_DIR, or /usr/share/consolefonts.
std::string font_directory();

// Reads Uni2-VGA16, Uni2-VGA14 and Uni2-VGA8 from the directory; false with a message naming the
// file and the reason when one of them is missing or damaged.
bool read_fonts(const std::string& directory, FontSet& fonts, std::string& error);

// Loads the program's fonts from font_directory(); a missing or damaged font ends the program.
void load_fonts();
// The same without ending: an empty string on success, else the message; the fonts loaded before
// stay as they were when it fails.
std::string try_load_fonts();

// The loaded fonts; loaded on first use when load_fonts() has not run yet.
const BitmapFont& text_font();
const BitmapFont& graphics_font();

}  // namespace platform
