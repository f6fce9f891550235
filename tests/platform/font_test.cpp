// The fonts built from the console fonts: every character visible, block elements filling the cell,
// gaps filled from the other fonts, and clear errors for missing or damaged font files.
#include "platform/font.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <bit>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string_view>

#include "platform/cp437.h"
#include "tests/support/pc_fixture.h"

namespace platform {
namespace {

// Checks the two console fonts by their row bytes, first as the program has them loaded and then
// as read_fonts builds them from files made for the purpose. The tests on the loaded fonts count
// dots, look for duplicate glyphs and compare the edges of neighbouring cells. The SyntheticFonts
// tests pack small PSF1 files into a temporary directory, give each source its own row byte, and
// tell from the bytes that come back which file a glyph was taken from. Damaged files must produce
// an error naming the file, and a failed load must leave the loaded fonts as they were.
std::string describe(std::uint8_t character) {
    char text[16];
    std::snprintf(text, sizeof text, "%02Xh ", character);
    std::string out = text;
    append_utf8(out, cp437_to_unicode(character));
    return out;
}

// A row is one byte with a bit per pixel, so the sum of the set bits is the number of dots:
// sixteen rows of 0xFF give 128.
int ink(std::span<const std::uint8_t> rows) {
    int count = 0;
    for (std::uint8_t row : rows) count += std::popcount(row);
    return count;
}

// These three codes must have empty glyphs, while a glyph without dots counts as an error for the
// other 253. The test for duplicates leaves them out for the same reason.
bool is_blank(std::uint8_t character) {
    return character == 0x00 || character == 0x20 || character == 0xFF;
}

TEST(Fonts, EveryCharacterButTheBlanksHasInk) {
    for (const BitmapFont* font : {&text_font(), &graphics_font()}) {
        // The counter is an int because a std::uint8_t would wrap from 255 to 0 and the loop would
        // not end.
        for (int c = 0; c < 256; ++c) {
            auto character = static_cast<std::uint8_t>(c);
            int pixels = ink(font->glyph(character));
            if (is_blank(character))
                EXPECT_EQ(pixels, 0)
                    << describe(character) << " in the " << font->height_px << "-row font";
            else
                EXPECT_GT(pixels, 0)
                    << describe(character) << " in the " << font->height_px << "-row font";
        }
    }
}

// A glyph shared by two characters would show one of them wrongly, as console-setup's 8-row fonts
// do for several Greek letters.
TEST(Fonts, NoTwoCharactersLookTheSame) {
    for (const BitmapFont* font : {&text_font(), &graphics_font()}) {
        // Keyed by the glyph's row bytes, with the first character that had them as the value.
        std::map<std::vector<std::uint8_t>, int> seen;
        for (int c = 0; c < 256; ++c) {
            auto character = static_cast<std::uint8_t>(c);
            // The blanks are equal to each other by design and would be reported as duplicates.
            if (is_blank(character)) continue;
            std::span<const std::uint8_t> rows = font->glyph(character);
            // The span is copied into a vector so that the map owns its key. When the key exists,
            // emplace leaves the old entry alone, so it->second is the earlier character and the
            // message can name both.
            auto [it, fresh] = seen.emplace(std::vector<std::uint8_t>(rows.begin(), rows.end()), c);
            EXPECT_TRUE(fresh) << describe(character) << " looks like "
                               << describe(static_cast<std::uint8_t>(it->second)) << " in the "
                               << font->height_px << "-row font";
        }
    }
}

TEST(Fonts, BlockElementsFillTheCell) {
    const BitmapFont& font = text_font();
    struct Case {
        std::uint8_t character;
        int ink_percent;
    };
    for (Case block : {Case{0xB0, 25}, Case{0xB1, 50}, Case{0xB2, 75}, Case{0xDB, 100}}) {
        std::span<const std::uint8_t> rows = font.glyph(block.character);
        // The cell has 128 pixels and the division rounds down: 32 dots give 3200 / 128 = 25, and
        // so would 33. Only the full block is pinned exactly, since 127 dots give 99.
        EXPECT_EQ(ink(rows) * 100 / (8 * 16), block.ink_percent) << describe(block.character);
        // Every line has dots, in a pattern of two lines, so that stacked cells continue it.
        for (std::size_t line = 0; line < rows.size(); ++line) {
            EXPECT_NE(rows[line], 0) << describe(block.character) << " line " << line;
            EXPECT_EQ(rows[line], rows[line % 2]) << describe(block.character) << " line " << line;
        }
    }
    // The half blocks: each covers exactly its half, and the opposite halves make a full cell.
    for (std::size_t line = 0; line < 16; ++line) {
        EXPECT_EQ(font.glyph(0xDF)[line], line < 8 ? 0xFF : 0x00) << "upper half, line " << line;
        EXPECT_EQ(font.glyph(0xDC)[line], line < 8 ? 0x00 : 0xFF) << "lower half, line " << line;
        // Bit 7 is the leftmost pixel, so the high four bits are the left half.
        EXPECT_EQ(font.glyph(0xDD)[line], 0xF0) << "left half, line " << line;
        EXPECT_EQ(font.glyph(0xDE)[line], 0x0F) << "right half, line " << line;
    }
}

// Line-drawing characters: the VGA's shapes, single and double lines apart, joining across cells.
TEST(Fonts, LineDrawingHasTheVgaShapes) {
    // Rows run from the top, with bit 7 at the left. 0x36 sets columns 2, 3, 5 and 6, the two
    // strokes of a double vertical line; 0x18 sets columns 3 and 4, a single one.
    struct Case {
        std::uint8_t character;
        std::array<std::uint8_t, 16> rows;
    };
    // clang-format off
    const Case cases[] = {
        {0xC9, {0, 0, 0, 0, 0, 0, 0x3F, 0x30, 0x37, 0x36, 0x36, 0x36, 0x36, 0x36, 0x36, 0x36}},  // ╔
        {0xCE, {0x36, 0x36, 0x36, 0x36, 0x36, 0x36, 0xF7, 0, 0xF7, 0x36, 0x36, 0x36, 0x36, 0x36, 0x36, 0x36}},  // ╬
        {0xC7, {0x36, 0x36, 0x36, 0x36, 0x36, 0x36, 0x36, 0x37, 0x36, 0x36, 0x36, 0x36, 0x36, 0x36, 0x36, 0x36}},  // ╟
        {0xD1, {0, 0, 0, 0, 0, 0, 0xFF, 0, 0xFF, 0x18, 0x18, 0x18, 0x18, 0x18, 0x18, 0x18}},  // ╤
        {0xD7, {0x36, 0x36, 0x36, 0x36, 0x36, 0x36, 0x36, 0xFF, 0x36, 0x36, 0x36, 0x36, 0x36, 0x36, 0x36, 0x36}},  // ╫
        {0xC4, {0, 0, 0, 0, 0, 0, 0, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0}},  // ─
    };
    // clang-format on
    for (const Case& c : cases) {
        std::span<const std::uint8_t> rows = text_font().glyph(c.character);
        // The comparison runs over the glyph's rows, so the table must hold at least as many as
        // the glyph has.
        EXPECT_TRUE(std::equal(rows.begin(), rows.end(), c.rows.begin())) << describe(c.character);
    }
    // The corner starts at row 2 here and at row 6 in the 16-row font, with the same three bytes
    // 0x3F, 0x30, 0x37 at the bend.
    const std::array<std::uint8_t, 8> corner_8 = {0, 0, 0x3F, 0x30, 0x37, 0x36, 0x36, 0x36};  // ╔
    std::span<const std::uint8_t> small = graphics_font().glyph(0xC9);
    EXPECT_TRUE(std::equal(small.begin(), small.end(), corner_8.begin()));
}

// The strings form two frames: rows 0 to 3 have a double border, rows 4 to 6 a single one. All are
// seven characters long, which the vertical check needs because it uses one index for two rows.
TEST(Fonts, LineDrawingJoinsAcrossCells) {
    // Rows of a frame, each pair of neighbours meeting along the cell edge.
    const char* rows[] = {"\xC9\xCD\xD1\xCD\xCB\xCD\xBB", "\xC7\xC4\xC5\xC4\xD7\xC4\xB6",
                          "\xCC\xCD\xD8\xCD\xCE\xCD\xB9", "\xC8\xCD\xCF\xCD\xCA\xCD\xBC",
                          "\xDA\xC4\xD2\xC4\xC2\xC4\xBF", "\xC3\xC4\xD7\xC4\xC5\xC4\xB4",
                          "\xC0\xC4\xD0\xC4\xC1\xC4\xD9"};
    for (const BitmapFont* font : {&text_font(), &graphics_font()}) {
        // Returns one pixel column from top to bottom; x = 0 tests bit 7 and x = 7 tests bit 0.
        auto column_of = [&](std::uint8_t character, int x) {
            std::vector<bool> pixels;
            for (std::uint8_t row : font->glyph(character))
                pixels.push_back((row & (0x80 >> x)) != 0);
            return pixels;
        };
        std::size_t last = static_cast<std::size_t>(font->height_px) - 1;
        for (std::size_t row = 0; row < std::size(rows); ++row) {
            std::string_view line = rows[row];
            for (std::size_t i = 0; i + 1 < line.size(); ++i) {
                auto left = static_cast<std::uint8_t>(line[i]);
                auto right = static_cast<std::uint8_t>(line[i + 1]);
                // The whole columns must be equal, so a stroke that stops at the edge fails
                // whichever of the two cells it is in.
                EXPECT_EQ(column_of(left, 7), column_of(right, 0))
                    << describe(left) << " then " << describe(right) << " in the "
                    << font->height_px << "-row font";
            }
            // The last row has no successor in the array, and row 3 must be left out because the
            // border above row 4 belongs to another frame.
            if (row + 1 == std::size(rows) || row == 3) continue;  // the frames end there
            for (std::size_t i = 0; i < line.size(); ++i) {
                auto upper = static_cast<std::uint8_t>(line[i]);
                auto lower = static_cast<std::uint8_t>(rows[row + 1][i]);
                // Vertically a single byte comparison covers all eight pixels of the shared edge.
                EXPECT_EQ(font->glyph(upper)[last], font->glyph(lower)[0])
                    << describe(upper) << " above " << describe(lower) << " in the "
                    << font->height_px << "-row font";
            }
        }
    }
}

// Small PSF1 fonts written for a test, with a few glyphs each and their Unicode table.
class SyntheticFonts : public ::testing::Test {
  protected:
    // The rows must be as many as the height given to psf1, which joins the glyphs without padding
    // or a check.
    struct Glyph {
        std::u32string code_points;  // the first is the glyph's own
        std::vector<std::uint8_t> rows;
    };
    using Glyphs = std::vector<Glyph>;

    void SetUp() override {
        // A directory of its own, so that runs side by side (two builds, two checkouts) never meet.
        directory_ = temporary_.path();
    }
    void TearDown() override { std::filesystem::remove_all(directory_); }

    // Builds the unpacked file: a four-byte header, 256 glyphs, then for each glyph its code
    // points and an end mark. Without a table only the flag in the header is cleared; the table's
    // bytes are still appended, so the reader has to go by the flag.
    static std::vector<std::uint8_t> psf1(int height, const Glyphs& glyphs,
                                          bool with_table = true) {
        std::vector<std::uint8_t> data = {0x36, 0x04,
                                          static_cast<std::uint8_t>(with_table ? 0x02 : 0x00),
                                          static_cast<std::uint8_t>(height)};
        Glyphs slots(256, Glyph{U"", std::vector<std::uint8_t>(static_cast<std::size_t>(height))});
        // The given glyphs start at slot 1 and slot 0 stays empty, so at most 255 fit. The slots
        // after them keep blank rows and no code points.
        std::copy(glyphs.begin(), glyphs.end(), slots.begin() + 1);
        for (const Glyph& glyph : slots)
            data.insert(data.end(), glyph.rows.begin(), glyph.rows.end());
        for (const Glyph& glyph : slots) {
            for (char32_t code_point : glyph.code_points) {
                // Two bytes, low one first: U+2665 becomes 65h 26h. Code points above FFFFh do not
                // fit this form.
                data.push_back(static_cast<std::uint8_t>(code_point & 0xFF));
                data.push_back(static_cast<std::uint8_t>(code_point >> 8));
            }
            // FFFFh ends a glyph's list. Empty slots need it too, since a list belongs to a glyph
            // only by its position in the table.
            data.push_back(0xFF);
            data.push_back(0xFF);
        }
        return data;
    }

    // Opening with "wb" replaces a file of the same name, which the test of damaged fonts uses to
    // swap one file case by case. The assertion leaves only this helper, not the test that called
    // it.
    void write_gzip(const std::string& name, const std::vector<std::uint8_t>& data) const {
        gzFile file = gzopen((directory_ / name).c_str(), "wb");
        ASSERT_NE(file, nullptr);
        gzwrite(file, data.data(), static_cast<unsigned>(data.size()));
        // Closing writes out what zlib still holds; before that the file is incomplete.
        gzclose(file);
    }

    // With all rows alike, any one row that is not padding shows which font a glyph came from.
    static std::vector<std::uint8_t> filled(int height, std::uint8_t row) {
        return std::vector<std::uint8_t>(static_cast<std::size_t>(height), row);
    }

    test_support::TempDirectory temporary_;
    std::filesystem::path directory_;
};

TEST_F(SyntheticFonts, GapsAreFilledFromTheOtherFontsAndNeverLeftEmpty) {
    std::vector<std::uint8_t> smiley_14 = filled(14, 0x3C);
    smiley_14.front() = 0x81;  // marks the top row, to see where it lands
    // The 16-row font shows ♥ through the glyph of ♦, as the Uni2 fonts do with ▲ and ↑.
    write_gzip("Uni2-VGA16.psf.gz",
               psf1(16, {{U"A", filled(16, 0x18)}, {U"\u2666\u2665", filled(16, 0x10)}}));
    // This font differs from the 16-row one in its A, and adds a smiley and a heart of its own to
    // fill two gaps.
    write_gzip("Uni2-VGA14.psf.gz", psf1(14, {{U"A", filled(14, 0x66)},
                                              {U"\u263A", smiley_14},
                                              {U"\u2665", filled(14, 0x24)}}));
    write_gzip("Uni2-VGA8.psf.gz", psf1(8, {{U"A", filled(8, 0x42)}}));

    FontSet fonts;
    std::string error;
    ASSERT_TRUE(read_fonts(directory_.string(), fonts, error)) << error;

    EXPECT_EQ(fonts.text.glyph('A')[5], 0x18) << "the 16-row font comes first";
    std::span<const std::uint8_t> smiley = fonts.text.glyph(0x01);
    EXPECT_EQ(smiley[0], 0x00) << "the 14-row glyph is centred";
    // The 14 rows leave two spare in a 16-row cell, one above and one below. The marked top row
    // therefore lands on row 1 and the last row on row 14.
    EXPECT_EQ(smiley[1], 0x81);
    EXPECT_EQ(smiley[14], 0x3C);
    EXPECT_EQ(smiley[15], 0x00);
    // Character 04h is the diamond, which the synthetic table lists before the heart, character
    // 03h.
    EXPECT_EQ(fonts.text.glyph(0x04)[5], 0x10)
        << "the shared glyph stays with the character listed first";
    EXPECT_EQ(fonts.text.glyph(0x03)[5], 0x24)
        << "the other one takes its own glyph from the 14-row font";

    EXPECT_EQ(fonts.graphics.glyph('A')[3], 0x42);
    // The 8-row file holds only an A, so this glyph has to be derived from the larger font.
    EXPECT_GT(ink(fonts.graphics.glyph(0x01)), 0) << "shrunk from the text font's glyph";
    EXPECT_GT(ink(fonts.text.glyph(0x02)), 0) << "no font has it: a replacement";
    EXPECT_GT(ink(fonts.graphics.glyph(0x02)), 0) << "no font has it: a replacement";
    // No file defines the space either, but it must stay empty and not receive a replacement.
    EXPECT_EQ(ink(fonts.text.glyph(0x20)), 0);
}

TEST_F(SyntheticFonts, MissingOrDamagedFontsAreErrorsNamingTheFile) {
    const Glyphs some = {{U"A", filled(16, 0x18)}};
    std::vector<std::uint8_t> good_8 = psf1(8, {{U"A", filled(8, 0x42)}});
    std::vector<std::uint8_t> good_14 = psf1(14, {{U"A", filled(14, 0x42)}});
    std::vector<std::uint8_t> truncated = psf1(16, some);
    // Keeps the header and 100 of the 256 glyphs, so the data ends inside the glyph block.
    truncated.resize(4 + 100 * 16);
    std::vector<std::uint8_t> short_table = psf1(16, some);
    // The last slots have only their two-byte end marks, so losing 20 bytes removes ten of them
    // and leaves the glyphs whole.
    short_table.resize(short_table.size() - 20);
    // A good font followed by 64 MB of zeros, which pack into a few tens of KB.
    std::vector<std::uint8_t> huge = psf1(16, some);
    // The data begins as a valid font, so only a limit on the unpacked size can reject it.
    huge.resize(huge.size() + (64u << 20), 0);
    struct Case {
        const char* what;
        std::vector<std::uint8_t> vga16;
        const char* reason;
    };
    const Case cases[] = {
        {"not a font", {'h', 'e', 'l', 'l', 'o', '\n'}, "not a PSF1 font"},
        {"no table", psf1(16, some, false), "no Unicode table"},
        {"cut in the glyphs", truncated, "truncated"},
        {"cut in the table", short_table, "truncated"},
        {"wrong height", psf1(14, {{U"A", filled(14, 0x18)}}), "14 rows"},
        {"unpacks to 64 MB", huge, "too large for a font"},
    };
    // The other two files are good, so an error can come only from the 16-row file that changes
    // with each case.
    write_gzip("Uni2-VGA14.psf.gz", good_14);
    write_gzip("Uni2-VGA8.psf.gz", good_8);
    std::string vga16_path = (directory_ / "Uni2-VGA16.psf.gz").string();
    for (const Case& c : cases) {
        write_gzip("Uni2-VGA16.psf.gz", c.vga16);
        FontSet fonts;
        std::string error;
        EXPECT_FALSE(read_fonts(directory_.string(), fonts, error)) << c.what;
        EXPECT_NE(error.find("cannot read font " + vga16_path + ": "), std::string::npos)
            << c.what << ": " << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
    }

    // With the 16-row file repaired, one missing file must still fail the whole load.
    std::filesystem::remove(directory_ / "Uni2-VGA8.psf.gz");
    write_gzip("Uni2-VGA16.psf.gz", psf1(16, some));
    FontSet fonts;
    std::string error;
    EXPECT_FALSE(read_fonts(directory_.string(), fonts, error));
    EXPECT_EQ(error, "cannot read font " + (directory_ / "Uni2-VGA8.psf.gz").string() +
                         ": No such file or directory");
}

TEST(Fonts, FailedLoadKeepsTheFontsLoadedBefore) {
    // A copy is needed, since the comparison at the end reads the loaded font again.
    std::vector<std::uint8_t> before(text_font().rows);
    ASSERT_EQ(setenv("ORBITA_FONT_DIR", "/nonexistent/fonts", 1), 0);
    std::string error = try_load_fonts();
    // The variable belongs to the whole process; left set, it would send later loads to the
    // missing directory.
    unsetenv("ORBITA_FONT_DIR");
    EXPECT_EQ(error,
              "cannot read font /nonexistent/fonts/Uni2-VGA16.psf.gz: No such file or directory");
    EXPECT_EQ(text_font().rows, before);
}

}  // namespace
}  // namespace platform
