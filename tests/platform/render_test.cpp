// The text screen in pixels as a VGA shows it: the palette, the ninth column, blink and cursor.
#include "platform/render.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/font.h"

namespace platform {
namespace {

// Renders whole text screens and compares single pixels with the expected colours, then checks the
// functions that turn a time into blink and cursor phases. A test hands a character and attribute
// to render_cell, which stores it in the fixture's screen, renders everything and cuts that one
// cell out through cell_pixels. Cells stay in the screen for the rest of the test, so later
// renderings still contain them. Colours are compared as upper-case hex text padded to six digits,
// which keeps failure messages readable and means expected strings need their leading zeros.
std::string hex(std::uint32_t value, int digits = 6) {
    char text[16];
    std::snprintf(text, sizeof text, "%0*X", digits, value);
    return text;
}

// One cell's pixels, 9 x 16, from a rendered screen; column and row from 1.
struct CellPixels {
    std::vector<std::uint32_t> pixels;
    // Both arguments count from 0 and are not range-checked; at(8, 2) reads index 2 * 9 + 8 = 26,
    // the ninth column of the third line.
    std::uint32_t at(int x, int line) const {
        return pixels[static_cast<std::size_t>(line * cell_width_px + x)];
    }
};

// Column 80, row 25 starts at (24 * 16) * 720 + 79 * 9 = 277191, and its last pixel is 287999, the
// end of a 720 x 400 screen.
CellPixels cell_pixels(const std::vector<std::uint32_t>& screen, int column, int row) {
    CellPixels cell;
    for (int line = 0; line < cell_height_px; ++line)
        for (int x = 0; x < cell_width_px; ++x)
            cell.pixels.push_back(screen[static_cast<std::size_t>(
                ((row - 1) * cell_height_px + line) * text_width_px + (column - 1) * cell_width_px +
                x)]);
    return cell;
}

class RenderTest : public ::testing::Test {
  protected:
    // A visible cursor would paint over part of its cell, so it is hidden unless a test asks for
    // it.
    RenderTest() { screen_.cursor_shape = CursorShape::hidden; }

    // Both phases default to shown, so tests that are not about blinking or the cursor can leave
    // them out.
    CellPixels render_cell(int column, int row, Cell cell, bool blink_phase = true,
                           bool cursor_phase = true) {
        screen_.cells[static_cast<std::size_t>((row - 1) * screen_columns + column - 1)] = cell;
        std::vector<std::uint32_t> pixels = render_text_screen(screen_, blink_phase, cursor_phase);
        EXPECT_EQ(pixels.size(), std::size_t{720} * 400);
        return cell_pixels(pixels, column, row);
    }

    TextScreen screen_;
};

TEST(Palette, IsTheEgaColoursWithBrown) {
    for (std::size_t colour = 0; colour < ega_colours.size(); ++colour) {
        // The shifts pick out blue, green and red in turn.
        for (int shift : {0, 8, 16}) {
            std::uint32_t gun = (ega_colours[colour] >> shift) & 0xFF;
            EXPECT_TRUE(gun == 0x00 || gun == 0x55 || gun == 0xAA || gun == 0xFF)
                << "colour " << colour << " is " << hex(ega_colours[colour]);
        }
    }
    EXPECT_EQ(hex(ega_colours[1]), "0000AA");
    // Brown has its green gun at 55h; with the AAh of the regular pattern it would be a dark
    // yellow.
    EXPECT_EQ(hex(ega_colours[6]), "AA5500");
    EXPECT_EQ(hex(ega_colours[7]), "AAAAAA");
    EXPECT_EQ(hex(ega_colours[8]), "555555");
    EXPECT_EQ(hex(ega_colours[14]), "FFFF55");
}

TEST_F(RenderTest, CellsLandOnTheirNineBySixteenPlace) {
    // The last cell of the screen, filled with the solid block DBh in yellow on black. All 144
    // pixels must be yellow, the ninth column included.
    CellPixels corner = render_cell(80, 25, Cell{0xDB, 0x0E});
    for (std::uint32_t pixel : corner.pixels) EXPECT_EQ(hex(pixel), "FFFF55");
    // The cell to the left was never set, so a block drawn too far left would show here.
    CellPixels neighbour = cell_pixels(render_text_screen(screen_, true, true), 79, 25);
    for (std::uint32_t pixel : neighbour.pixels) EXPECT_EQ(hex(pixel), "000000");
}

TEST_F(RenderTest, NinthColumnRepeatsTheEighthOnlyForLineDrawing) {
    struct Case {
        std::uint8_t character;
        bool repeats;
    };
    // C0h and DFh are the ends of the repeating range; the shade B0h has its eighth column set
    // on some lines but lies outside it.
    for (Case c : {Case{0xC4, true}, Case{0xC0, true}, Case{0xDB, true}, Case{0xDF, true},
                   Case{'A', false}, Case{0xB0, false}, Case{0xBF, false}, Case{0xE0, false}}) {
        // These two match attribute 1Fh used below: foreground 15, background 1.
        const std::uint32_t foreground = ega_colours[15];
        const std::uint32_t background = ega_colours[1];
        CellPixels cell = render_cell(10, 5, Cell{c.character, 0x1F});
        std::span<const std::uint8_t> glyph = text_font().glyph(c.character);
        for (int line = 0; line < cell_height_px; ++line) {
            // Bit 7 of a glyph byte is the leftmost pixel, so bit 0 is the eighth column.
            bool eighth_set = (glyph[static_cast<std::size_t>(line)] & 0x01) != 0;
            EXPECT_EQ(hex(cell.at(7, line)), hex(eighth_set ? foreground : background));
            // Outside the repeating range the ninth column is background even where the eighth is
            // set, which is what B0h puts to the test.
            std::uint32_t expected = c.repeats && eighth_set ? foreground : background;
            EXPECT_EQ(hex(cell.at(8, line)), hex(expected))
                << "character " << hex(c.character, 2) << " line " << line;
        }
    }
}

TEST_F(RenderTest, AttributeGivesForegroundAndThreeBitBackground) {
    struct Case {
        std::uint8_t attribute;
        const char* foreground;
        const char* background;
    };
    // The low four bits are the foreground, bits 4 to 6 the background and bit 7 blinking. C7h
    // therefore gives foreground 7 on background 4, not on a bright background 12.
    for (Case c : {Case{0x1F, "FFFFFF", "0000AA"}, Case{0x4E, "FFFF55", "AA0000"},
                   Case{0x70, "000000", "AAAAAA"}, Case{0xC7, "AAAAAA", "AA0000"},
                   Case{0x06, "AA5500", "000000"}}) {
        // The solid block shows only foreground and the space only background, so one pixel of
        // each is enough.
        CellPixels full = render_cell(1, 1, Cell{0xDB, c.attribute});
        CellPixels empty = render_cell(1, 1, Cell{' ', c.attribute});
        EXPECT_EQ(hex(full.at(4, 4)), c.foreground) << "attribute " << hex(c.attribute, 2);
        EXPECT_EQ(hex(empty.at(4, 4)), c.background) << "attribute " << hex(c.attribute, 2);
    }
}

TEST_F(RenderTest, BlinkingForegroundTurnsToBackgroundInTheHiddenPhase) {
    // 9Eh is 1Eh with the blink bit 80h added, so both share yellow on blue and differ only in
    // blinking.
    CellPixels shown = render_cell(3, 3, Cell{0xDB, 0x9E}, true);
    CellPixels hidden = render_cell(3, 3, Cell{0xDB, 0x9E}, false);
    CellPixels steady = render_cell(3, 3, Cell{0xDB, 0x1E}, false);
    for (int line = 0; line < cell_height_px; ++line) {
        EXPECT_EQ(hex(shown.at(2, line)), "FFFF55");
        EXPECT_EQ(hex(hidden.at(2, line)), "0000AA");
        EXPECT_EQ(hex(steady.at(2, line)), "FFFF55") << "a cell without the blink bit never blinks";
    }
}

TEST_F(RenderTest, CursorCoversItsScanLinesInTheForegroundColour) {
    for (const CursorShapeEntry& shape : cursor_shapes) {
        for (bool phase : {true, false}) {
            // The cursor has to be in place before render_cell, which draws the screen at once.
            screen_.cursor_column = 7;
            screen_.cursor_row = 2;
            screen_.cursor_shape = shape.shape;
            // A space has no foreground pixels of its own, so any light red (colour 12) on the
            // green (colour 2) must come from the cursor.
            CellPixels cell = render_cell(7, 2, Cell{' ', 0x2C}, true, phase);
            for (int line = 0; line < cell_height_px; ++line) {
                // Both scan line limits are inclusive, and in the hidden phase no line is covered.
                bool covered =
                    phase && line >= shape.first_scan_line && line <= shape.last_scan_line;
                // The cursor spans all nine columns, including the one that glyphs outside the
                // line-drawing range leave empty.
                for (int x = 0; x < cell_width_px; ++x)
                    EXPECT_EQ(hex(cell.at(x, line)), covered ? "FF5555" : "00AA00")
                        << shape.name << " phase " << phase << " x " << x << " line " << line;
            }
            // The cursor is still in column 7; the first pixel of the next cell's bottom line
            // would show it running over to the right.
            CellPixels elsewhere = render_cell(8, 2, Cell{' ', 0x2C}, true, phase);
            EXPECT_EQ(hex(elsewhere.at(0, 15)), "00AA00") << "only the cursor's cell";
        }
    }
}

// The frame number is the time * 70 / 1000 rounded down; text changes phase every 16 frames and
// the cursor every 8. The cases sit on either side of a change: 114 ms is still frame 7 with the
// cursor shown, 115 ms is frame 8 with it hidden. At 343 ms, frame 24, both are hidden, and from
// frame 32 at 458 ms the pattern starts again.
TEST(BlinkTiming, SixteenFramesOfSeventyHertzOnAndOffCursorTwiceAsFast) {
    struct Case {
        std::uint64_t time_ms;
        bool blink_visible;
        bool cursor_visible;
    };
    // A frame lasts 1000/70 ms: frame 8 starts at 114.3 ms, 16 at 228.6, 24 at 342.9, 32 at 457.1.
    for (Case c : {Case{0, true, true}, Case{114, true, true}, Case{115, true, false},
                   Case{228, true, false}, Case{229, false, true}, Case{343, false, false},
                   Case{457, false, false}, Case{458, true, true}}) {
        EXPECT_EQ(blink_visible_at(c.time_ms), c.blink_visible) << c.time_ms << " ms";
        EXPECT_EQ(cursor_visible_at(c.time_ms), c.cursor_visible) << c.time_ms << " ms";
    }
}

}  // namespace
}  // namespace platform
