// The VGA's colour text mode in pixels: glyphs from the text font, the ninth column, blink and
// cursor.
#include "platform/render.h"

#include "platform/font.h"

namespace platform {

namespace {

// Bit 7 of an attribute means blink, not a bright background, so the renderer masks the background
// to three bits and only colours 0 to 7 can appear there.
constexpr std::uint8_t blink_bit = 0x80;

// The VGA repeats a glyph's eighth column into the ninth for the line-drawing range, so that
// horizontal lines and blocks join; every other character gets a background ninth column.
constexpr bool repeats_eighth_column(std::uint8_t character) {
    return character >= 0xC0 && character <= 0xDF;
}

// Scan lines count from 0, so a block cursor has to end on the cell's last line; changing the cell
// height without the cursor table stops the build.
static_assert(cursor_shape_entry(CursorShape::block).last_scan_line == cell_height_px - 1);

}  // namespace

// Looks at attributes alone: a blank cell with the blink bit counts too, though both phases draw
// it alike.
bool screen_has_blinking_cells(const TextScreen& screen) {
    for (const Cell& cell : screen.cells)
        if ((cell.attribute & blink_bit) != 0) return true;
    return false;
}

// Both phases come from the caller and no clock is read here, so equal arguments give an equal
// picture.
std::vector<std::uint32_t> render_text_screen(const TextScreen& screen, bool blink_visible_phase,
                                              bool cursor_visible_phase) {
    const BitmapFont& font = text_font();
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(text_width_px) * text_height_px);
    for (int row = 0; row < screen_rows; ++row) {
        for (int column = 0; column < screen_columns; ++column) {
            const Cell& cell =
                screen.cells[static_cast<std::size_t>(row * screen_columns + column)];
            std::uint32_t background = ega_colours[(cell.attribute >> 4) & 0x07];
            // Kept apart from the foreground so that the cursor still shows while its character is
            // blinked off. Attribute 0x9E gives background 1, cursor colour 14 and blink.
            std::uint32_t cursor_colour = ega_colours[cell.attribute & 0x0F];
            bool hidden_by_blink = (cell.attribute & blink_bit) != 0 && !blink_visible_phase;
            std::uint32_t foreground = hidden_by_blink ? background : cursor_colour;

            // First beyond last is an empty range, so cells without the cursor never match the
            // test below. The cursor's position counts from 1, the loops from 0.
            int first_cursor_line = cell_height_px;
            int last_cursor_line = cell_height_px - 1;
            if (cursor_visible_phase && screen.cursor_column == column + 1 &&
                screen.cursor_row == row + 1) {
                const CursorShapeEntry& cursor = cursor_shape_entry(screen.cursor_shape);
                first_cursor_line = cursor.first_scan_line;
                last_cursor_line = cursor.last_scan_line;
            }

            std::span<const std::uint8_t> glyph = font.glyph(cell.character);
            bool ninth_repeats = repeats_eighth_column(cell.character);
            for (int line = 0; line < cell_height_px; ++line) {
                std::uint32_t* out =
                    pixels.data() +
                    static_cast<std::size_t>(row * cell_height_px + line) * text_width_px +
                    static_cast<std::size_t>(column * cell_width_px);
                if (line >= first_cursor_line && line <= last_cursor_line) {
                    for (int x = 0; x < cell_width_px; ++x) out[x] = cursor_colour;
                    continue;
                }
                std::uint8_t bits = glyph[static_cast<std::size_t>(line)];
                // The most significant bit is the leftmost pixel: 0x81 lights x = 0 and x = 7, and
                // for character 0xC4 the ninth column as well.
                for (int x = 0; x < 8; ++x)
                    out[x] = (bits & (0x80 >> x)) != 0 ? foreground : background;
                out[8] = ninth_repeats && (bits & 0x01) != 0 ? foreground : background;
            }
        }
    }
    return pixels;
}

}  // namespace platform
