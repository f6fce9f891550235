// Picture files: the run-length code byte for byte, round trips of whole screens and odd areas,
// files that end early or hold garbage, and writes that fail without harming the old file.
#include "graphics/bilddatei.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "graphics/detail/run_length.h"
#include "graphics/graphics_mode.h"
#include "graphics/world.h"
#include "platform/dos_files.h"
#include "platform/graphics_library.h"
#include "tests/support/graphics_fixture.h"

namespace graphics {

// GoogleTest finds this function by argument-dependent lookup, which is why it stands in the
// enum's own namespace; failures then show a name instead of a bare value. The enumerator's number
// indexes the table with no range check, so a new enumerator needs its name here at the same
// position.
void PrintTo(BilddateiResult result, std::ostream* out) {
    static const char* const names[] = {"ok",           "not_created", "not_written",
                                        "not_readable", "incomplete",  "damaged"};
    *out << names[static_cast<int>(result)];
}

}  // namespace graphics

namespace {

namespace graph = platform::graph;
namespace dos = platform::dos;
namespace fs = std::filesystem;
using graphics::BilddateiResult;
using Bytes = std::vector<std::uint8_t>;

Bytes bytes(std::initializer_list<int> values) {
    Bytes out;
    for (int v : values) out.push_back(static_cast<std::uint8_t>(v));
    return out;
}
// The round parentheses pick the count-and-value constructor; in braces the two arguments would be
// taken as a list of two elements.
Bytes repeat(int value, std::size_t count) {
    return Bytes(count, static_cast<std::uint8_t>(value));
}
// The left operand comes in as a copy, which is extended and handed back, so neither argument
// changes.
Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
Bytes times(const Bytes& piece, int count) {
    Bytes out;
    for (int i = 0; i < count; ++i) out = out + piece;
    return out;
}
// The code as the file holds it: whole records, the last one padded with 00h.
Bytes padded(Bytes code) {
    // Rounds up to whole records of 512 bytes: 3 code bytes become 512, 512 stay 512, 3150 become
    // 3584, and an empty code stays empty.
    code.resize((code.size() + 511) / 512 * 512, 0);
    return code;
}
std::string hex(const Bytes& data) {
    std::string out;
    // Room for two hex digits, the space and the terminating zero.
    char cell[4];
    for (std::uint8_t b : data) {
        std::snprintf(cell, sizeof cell, "%02X ", b);
        out += cell;
    }
    return out;
}

// The colours of a pixel row as hex digits, for readable failures.
std::string row_colours(int left, int right, int y) {
    std::string out;
    // The colour is the index into the sixteen digits, so it has to lie in 0 to 15.
    for (int x = left; x <= right; ++x) out += "0123456789ABCDEF"[graph::get_pixel(x, y)];
    return out;
}

void fill_screen(int colour) {
    graph::set_fill_style(graph::solid_fill, colour);
    graph::bar(0, 0, graph::get_max_x(), graph::get_max_y());
}

// The C++ standard lays down the sequence of mt19937, so a seed draws the same picture with every
// library; std::uniform_int_distribution would not promise that.
void random_pixels(int left, int top, int right, int bottom, unsigned seed) {
    std::mt19937 random(seed);
    for (int y = top; y <= bottom; ++y) {
        for (int x = left; x <= right; ++x) graph::put_pixel(x, y, static_cast<int>(random() % 16));
    }
}

// Bars, a frame, lines and text, as the pictures and their legends have them.
void uniform_areas() {
    // Positions hang on the height, so the same picture fills 350 and 480 rows. The sixteen bars
    // of 40 pixels cover all 640 columns, one for each colour.
    const int h = graph::get_max_y() + 1;
    for (int i = 0; i < 16; ++i) {
        graph::set_fill_style(graph::solid_fill, i);
        graph::bar(i * 40, 0, i * 40 + 39, h / 2);
    }
    graph::set_fill_style(graph::solid_fill, 14);
    graph::bar(100, h / 2 + 20, 500, h - 30);
    graph::set_color(12);
    graph::rectangle(0, 0, 639, h - 1);
    graph::line(0, h - 1, 639, h / 2);
    graph::set_color(15);
    graph::out_text_xy(20, h - 10, "Wertebereich 0.000 bis 1.000   r = 10 a0");
}

// Every row image of the area, one after another: the stream that the file codes.
Bytes row_stream(int left, int top, int right, int bottom) {
    Bytes stream, row;
    for (int y = top; y <= bottom; ++y) {
        // Fetching one row at a time gives each row a header of its own. A row of 640 pixels takes
        // 4 header bytes, four planes of 80 bytes and 2 spare bytes, 326 in all; one image of the
        // whole area would carry a single header and not match the file.
        graph::get_image(left, y, right, y, row);
        stream = stream + row;
    }
    return stream;
}

// GoogleTest builds a new fixture for each test, so each starts with its own directory as drive C.
// Tests reach a file in two ways: by DOS name through the graphics functions, and by host name
// through the helpers below, which go round the DOS layer and so check it independently.
class Bilddatei : public ::testing::Test {
  protected:
    void SetUp() override {
        dos::DriveMap map{};
        // The map is indexed by drive letter counted from A, so C is entry 2. The other drives
        // stay unset, which the failed writes to E: rely on.
        map['C' - 'A'] = drive_c_.path();
        dos::configure_dos_files(map);
    }
    // Runs before drive_c_ is destroyed, so the DOS layer has already let go of the directory when
    // it is removed.
    void TearDown() override {
        graphics::close_graphics();
        dos::configure_dos_files(dos::DriveMap{});
    }

    // Graphics on the given adapter; the world window is the identity, so on EGA world
    // coordinates are pixels.
    static void open_on(const char* adapter, bool vga_argument = false) {
        test_support::open_graphics_on(adapter, vga_argument);
    }

    // A file that cannot be opened gives an empty vector, the same as an empty file.
    Bytes host_bytes(const std::string& host_name) const {
        std::ifstream in(drive_c_.file(host_name), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    void put_host_bytes(const std::string& host_name, const Bytes& data) const {
        // Building the string from iterators keeps zero bytes, at which a C string would end.
        test_support::write_file(drive_c_.file(host_name), std::string(data.begin(), data.end()));
    }
    std::vector<std::string> host_names() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(drive_c_.path()))
            names.push_back(entry.path().filename().string());
        // directory_iterator promises no order, so the names are sorted before a test compares
        // them.
        std::sort(names.begin(), names.end());
        return names;
    }

    test_support::TempDirectory drive_c_;
};

// The top two bits of a control byte give the class and the low six the length less one: 10 for
// zeros, 01 for FFh, 00 for a literal whose bytes follow. The stream is fed whole and byte by
// byte, because a run must not be cut where one call to add ends.
TEST(RunEncoder, RunsOfAtMost64BytesPerClassAlsoAcrossPieces) {
    struct Case {
        const char* what;
        Bytes stream;
        Bytes code;
    };
    // 130 zeros are 64 + 64 + 2, hence BFh BFh 81h. 65 bytes FFh are 64 + 1, hence 7Fh 40h. 65
    // bytes 11h need a second literal: 3Fh with 64 bytes, then 00h with one.
    const std::vector<Case> cases = {
        {"130 zeros", repeat(0x00, 130), bytes({0xBF, 0xBF, 0x81})},
        {"64 zeros", repeat(0x00, 64), bytes({0xBF})},
        {"65 FFh", repeat(0xFF, 65), bytes({0x7F, 0x40})},
        {"literal cut at 64", repeat(0x11, 65),
         bytes({0x3F}) + repeat(0x11, 64) + bytes({0x00, 0x11})},
        {"classes alternate, the last run a literal", bytes({0x01, 0x00, 0xFF, 0x02, 0x03}),
         bytes({0x00, 0x01, 0x80, 0x40, 0x01, 0x02, 0x03})},
    };
    for (const Case& c : cases) {
        graphics::detail::RunEncoder whole, bytewise;
        whole.add(c.stream);
        // The span points at the loop variable, which lives for one pass, so add has to take the
        // byte over before it returns.
        for (std::uint8_t b : c.stream) bytewise.add(std::span(&b, 1));
        const Bytes expected = padded(c.code);
        EXPECT_EQ(hex(whole.finish()), hex(expected)) << c.what;
        EXPECT_EQ(hex(bytewise.finish()), hex(expected)) << c.what << ", fed byte by byte";
    }
}

// 512 * 64 zeros make 512 code bytes BFh, exactly a record, so rounding up must add nothing. One
// zero more starts a second record with 80h and 511 bytes of padding. The second round uses the
// same encoder, so finish must also leave it empty for a new stream.
TEST(RunEncoder, TheLastRecordIsWrittenWholeWithNoEmptyOneAfterIt) {
    graphics::detail::RunEncoder encoder;
    encoder.add(repeat(0x00, 512 * 64));  // exactly one record of BFh
    EXPECT_EQ(encoder.finish(), repeat(0xBF, 512));
    encoder.add(repeat(0x00, 512 * 64 + 1));
    EXPECT_EQ(encoder.finish(), repeat(0xBF, 512) + bytes({0x80}) + repeat(0x00, 511));
}

// Screens drawn on EGA, written, checked byte for byte, scribbled over and read back.
TEST_F(Bilddatei, CodesRowImagesRunAfterRunAcrossRowsAndRecords) {
    struct Case {
        const char* what;
        int left, top, right, bottom;
        std::function<void()> draw;
        Bytes code;
    };
    // Even columns are the bits 7, 5, 3 and 1 of a plane byte, the leftmost pixel being the
    // highest bit. 520 pixels make 65 bytes a plane, one more than a literal can hold.
    const auto alternating = [] {  // colour 1 on even columns: plane 0 bytes AAh
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 520; x += 2) graph::put_pixel(x, y, 1);
    };
    // Width word 0207h, height 0, plane 0, the three other planes and the spare bytes.
    const Bytes alternating_row = bytes({0x01, 0x07, 0x02, 0x81, 0x3F}) + repeat(0xAA, 64) +
                                  bytes({0x00, 0xAA, 0xBF, 0xBF, 0xBF, 0x84});
    // In the first case the width word is 639, 027Fh, stored low byte first as a literal of two.
    // The zeros after it are 2 of height, 4 * 80 of planes and 2 spare: 324 = 5 * 64 + 4, so five
    // BFh and 83h. An alternating row takes 75 code bytes; the seventh starts at byte 450 and
    // crosses 512. The black column's row image is 10 zeros, and 33 of them are 330 = 5 * 64 + 10,
    // so five BFh and 89h.
    const std::vector<Case> cases = {
        {"350 black rows of 640: the width word, then 324 zeros up to the next row", 0, 0, 639, 349,
         [] {}, times(bytes({0x01, 0x7F, 0x02, 0xBF, 0xBF, 0xBF, 0xBF, 0xBF, 0x83}), 350)},
        {"520 pixels of colour 1: 65 bytes FFh in plane 0", 0, 0, 519, 0,
         [] {
             graph::set_fill_style(graph::solid_fill, 1);
             graph::bar(0, 0, 519, 0);
         },
         bytes({0x01, 0x07, 0x02, 0x81, 0x7F, 0x40, 0xBF, 0xBF, 0xBF, 0x84})},
        {"7 rows of 65 bytes AAh: literals cut at 64, the 7th across the record end", 0, 0, 519, 6,
         alternating, times(alternating_row, 7)},
        {"a black column of width 1: 33 rows of 10 zero bytes are one run of 330 zeros", 300, 10,
         300, 42,
         [] {
             fill_screen(5);
             graph::set_color(0);
             graph::line(300, 10, 300, 42);
         },
         repeat(0xBF, 5) + bytes({0x89})},
    };
    for (const Case& c : cases) {
        // Opening anew also blanks the screen, on which the first case, with its empty draw,
        // depends.
        open_on("EGA");
        c.draw();
        std::vector<std::string> area;
        // The colours are kept before writing, since the screen is painted over before the file is
        // read back.
        for (int y = c.top; y <= c.bottom; ++y) area.push_back(row_colours(c.left, c.right, y));
        ASSERT_EQ(graphics::write_bilddatei(c.left, c.top, c.right, c.bottom, "C:\\BILD1.BLD"),
                  BilddateiResult::ok)
            << c.what;
        EXPECT_EQ(hex(host_bytes("BILD1.BLD")), hex(padded(c.code))) << c.what;

        // None of the pictures has colour 5 or 9 inside its area, so a pixel that matches
        // afterwards must have come from the file.
        fill_screen(5);
        for (int y = c.top; y <= c.bottom; ++y) graph::put_pixel(c.left, y, 9);
        // The lower-case name without a drive has to lead to the same file as C:\BILD1.BLD.
        EXPECT_EQ(graphics::read_bilddatei(c.left, c.top, c.right, c.bottom, "bild1.bld"),
                  BilddateiResult::ok)
            << c.what;
        for (int y = c.top; y <= c.bottom; ++y) {
            EXPECT_EQ(row_colours(c.left, c.right, y), area[static_cast<std::size_t>(y - c.top)])
                << c.what << ", row " << y;
        }
    }
}

// Decodes the file with RunDecoder alone and compares the result with row images taken from the
// screen, so a fault in writing cannot be hidden by a matching one in read_bilddatei. The stream
// is 350 * 326 = 114100 bytes.
TEST_F(Bilddatei, A350RowPictureIsAStreamOf350Times326Bytes) {
    open_on("EGA");
    random_pixels(0, 0, 639, 349, 7);
    ASSERT_EQ(graphics::write_bilddatei(0, 0, 639, 349, "BILD.BLD"), BilddateiResult::ok);
    const Bytes file = host_bytes("BILD.BLD");
    ASSERT_EQ(file.size() % 512, 0u);

    graphics::detail::RunDecoder decoder(file);
    Bytes stream;
    ASSERT_TRUE(decoder.fill(stream, 350 * 326));
    EXPECT_EQ(stream.size(), 350u * 326);
    // A plain comparison, so that a failure does not print more than a hundred thousand bytes.
    EXPECT_TRUE(stream == row_stream(0, 0, 639, 349));
    // Only the padding of the last record follows the code.
    EXPECT_LT(file.size() - decoder.consumed(), 512u);
    EXPECT_EQ(Bytes(file.begin() + static_cast<std::ptrdiff_t>(decoder.consumed()), file.end()),
              repeat(0x00, file.size() - decoder.consumed()));
}

// The area passed is 0 to 349 in world coordinates, yet the comparison covers the whole
// framebuffer: on a screen of 480 rows the same call has to save and restore all 480.
TEST_F(Bilddatei, WholeScreensComeBackPixelForPixel) {
    struct Case {
        const char* adapter;
        bool vga_argument;
        bool uniform;
    };
    for (const Case c : {Case{"EGA", false, false}, Case{"EGA", false, true},
                         Case{"VGA", true, false}, Case{"VGA", true, true}}) {
        open_on(c.adapter, c.vga_argument);
        const int rows = graph::get_max_y() + 1;
        const std::string what =
            std::to_string(rows) + (c.uniform ? " rows, uniform" : " rows, random");
        if (c.uniform) {
            uniform_areas();
        } else {
            random_pixels(0, 0, 639, rows - 1, static_cast<unsigned>(rows));
        }
        // A copy, because the screen is cleared before the comparison.
        const std::vector<std::uint8_t> screen = graph::framebuffer();
        // The shell always passes the base area, whatever the resolution.
        ASSERT_EQ(graphics::write_bilddatei(0, 0, 639, 349, "C:\\BILD.BLD"), BilddateiResult::ok)
            << what;
        const std::size_t file_size = host_bytes("BILD.BLD").size();
        if (c.uniform) {
            // Raw row images would take rows * 326 bytes; the large areas of one colour must
            // shrink them below a quarter, for 350 rows below 28525 bytes.
            EXPECT_LT(file_size, static_cast<std::size_t>(rows) * 326 / 4) << what;
        }

        graph::clear_device();
        EXPECT_EQ(graphics::read_bilddatei(0, 0, 639, 349, "C:\\BILD.BLD"), BilddateiResult::ok)
            << what;
        EXPECT_TRUE(graph::framebuffer() == screen) << what;
    }
}

// Files carry no mode; their whole rows tell it, read on either screen, also with the padding of
// a uniform picture's last record and with a file cut short.
TEST_F(Bilddatei, TheRowsOfAFileTellTheScreenItWasSavedFrom) {
    struct Case {
        const char* adapter;
        bool vga_argument;
        bool uniform;
        int rows;
    };
    for (const Case c : {Case{"EGA", false, false, 350}, Case{"EGA", false, true, 350},
                         Case{"VGA", true, false, 480}, Case{"VGA", true, true, 480}}) {
        open_on(c.adapter, c.vga_argument);
        if (c.uniform) {
            uniform_areas();
        } else {
            random_pixels(0, 0, 639, c.rows - 1, 7);
        }
        ASSERT_EQ(graphics::write_bilddatei(0, 0, 639, 349, "C:\\BILD.BLD"), BilddateiResult::ok);
        // Both resolutions have 640 columns, so the row images are equally long and the count does
        // not depend on the screen that is open.
        for (const bool vga_argument : {false, true}) {
            graphics::close_graphics();
            open_on("VGA", vga_argument);
            EXPECT_EQ(graphics::bilddatei_rows(0, 639, "C:\\BILD.BLD"), c.rows)
                << c.rows << " rows read at " << graph::get_max_y() + 1;
        }
    }
    // Each pass overwrote BILD.BLD, so it now holds the last case, the uniform picture of 480
    // rows. Cut at 5000 bytes it must give fewer rows, but still some; a file that does not exist
    // gives 0.
    const Bytes whole = host_bytes("BILD.BLD");
    put_host_bytes("CUT.BLD", Bytes(whole.begin(), whole.begin() + 5000));
    const int cut_rows = graphics::bilddatei_rows(0, 639, "C:\\CUT.BLD");
    EXPECT_GT(cut_rows, 0);
    EXPECT_LT(cut_rows, 480);
    EXPECT_EQ(graphics::bilddatei_rows(0, 639, "C:\\NONE.BLD"), 0);
}

// Columns 13 to 59 are 47 pixels, which start inside a byte and need six bytes a plane with one
// bit to spare. Rows 21 to 53 are 33.
TEST_F(Bilddatei, AnOdd47By33AreaComesBackAndNothingAroundItChanges) {
    open_on("EGA");
    random_pixels(0, 0, 639, 349, 47);
    const std::vector<std::uint8_t> screen = graph::framebuffer();
    // Corners given in either order.
    ASSERT_EQ(graphics::write_bilddatei(59, 53, 13, 21, "ODD.BLD"), BilddateiResult::ok);

    fill_screen(3);
    EXPECT_EQ(graphics::read_bilddatei(13, 21, 59, 53, "ODD.BLD"), BilddateiResult::ok);
    for (int y = 0; y < 350; ++y) {
        for (int x = 0; x < 640; ++x) {
            const bool inside = x >= 13 && x <= 59 && y >= 21 && y <= 53;
            // The framebuffer holds one byte per pixel in rows of 640, so the pixel is at y * 640
            // + x.
            const int expected = inside ? screen[static_cast<std::size_t>(y) * 640 + x] : 3;
            // Stops at the first wrong pixel, as there are 224000 to compare.
            ASSERT_EQ(graph::get_pixel(x, y), expected) << "at " << x << ", " << y;
        }
    }
}

// Small files read into the area of two rows of 8 pixels at (0, 0); the screen is colour 9
// before. A row image there is 10 bytes: 07h 00h 00h 00h, the four plane bytes, two spare.
TEST_F(Bilddatei, ShortAndOddFilesAreDrawnAsFarAsTheyGo) {
    struct Case {
        const char* what;
        Bytes file;
        BilddateiResult result;
        std::string row0, row1;
    };
    // One zero-free start and three runs give the ten bytes: literal 07h, three zeros, four FFh
    // for the planes, two zeros.
    const Bytes white_row = bytes({0x00, 0x07, 0x82, 0x43, 0x81});
    // A row is drawn once all its ten bytes are there. 13h opens a literal of 20 bytes, which is
    // both rows; 3Fh promises 64 but the ten that follow still fill the row. 85h gives six zeros,
    // too few for a row, so nothing is drawn. In the last case 43h 85h fills the header with FFh
    // and the planes with zeros: the row comes out black in the area's own size, and the result is
    // damaged although the second row is sound.
    const std::vector<Case> cases = {
        {"two rows of colour 15", white_row + white_row, BilddateiResult::ok, "FFFFFFFF",
         "FFFFFFFF"},
        {"control bytes 11xxxxxx are zero runs",
         bytes({0x00, 0x07, 0xC2, 0x43, 0xC1, 0x00, 0x07, 0xC2, 0x43, 0xC1}), BilddateiResult::ok,
         "FFFFFFFF", "FFFFFFFF"},
        {"one literal carried over into the second row",
         bytes({0x13, 0x07, 0, 0, 0,    0xFF, 0xFF, 0xFF, 0xFF, 0, 0,
                0x07, 0,    0, 0, 0xAA, 0,    0,    0,    0,    0}),
         BilddateiResult::ok, "FFFFFFFF", "10101010"},
        {"an empty file", {}, BilddateiResult::incomplete, "99999999", "99999999"},
        {"one zero-run byte", bytes({0x85}), BilddateiResult::incomplete, "99999999", "99999999"},
        {"one literal control byte", bytes({0x3F}), BilddateiResult::incomplete, "99999999",
         "99999999"},
        {"a literal cut by the end of the file", bytes({0x09, 0x07, 0, 0, 0, 0xFF, 0xFF}),
         BilddateiResult::incomplete, "99999999", "99999999"},
        {"the file ends after the first row", white_row, BilddateiResult::incomplete, "FFFFFFFF",
         "99999999"},
        {"the second row ends in a cut literal, which still fills it",
         white_row + bytes({0x3F, 0x07, 0, 0, 0, 0xAA, 0, 0, 0, 0, 0}), BilddateiResult::ok,
         "FFFFFFFF", "10101010"},
        {"a header of 65536 x 65536: drawn as 8 x 1",
         bytes({0x43, 0x85, 0x00, 0x07, 0x82, 0x43, 0x81}), BilddateiResult::damaged, "00000000",
         "FFFFFFFF"},
    };
    for (const Case& c : cases) {
        open_on("EGA");
        fill_screen(9);
        put_host_bytes("KURZ.BLD", c.file);
        EXPECT_EQ(graphics::read_bilddatei(0, 0, 7, 1, "KURZ.BLD"), c.result) << c.what;
        // The ninth pixel, and the third row below, must keep colour 9: nothing may be drawn
        // outside the area.
        EXPECT_EQ(row_colours(0, 8, 0), c.row0 + "9") << c.what;
        EXPECT_EQ(row_colours(0, 8, 1), c.row1 + "9") << c.what;
        EXPECT_EQ(row_colours(0, 8, 2), "999999999") << c.what;
    }
}

TEST_F(Bilddatei, TruncatedAndGarbageFilesOfWholeScreensNeverReachPastARow) {
    open_on("EGA");
    ASSERT_EQ(graphics::write_bilddatei(0, 0, 639, 349, "SCHWARZ.BLD"), BilddateiResult::ok);
    Bytes black = host_bytes("SCHWARZ.BLD");
    // Nine code bytes a row: the first two records hold 113 whole rows.
    black.resize(1024);
    // 113 rows take 1017 bytes. The 7 left over decode to a header start and 256 zeros, less than
    // the 326 bytes of a row, so row 113 stays as it was.
    put_host_bytes("SCHWARZ.BLD", black);
    fill_screen(9);
    EXPECT_EQ(graphics::read_bilddatei(0, 0, 639, 349, "SCHWARZ.BLD"), BilddateiResult::incomplete);
    EXPECT_EQ(row_colours(0, 639, 112), std::string(640, '0'));
    EXPECT_EQ(row_colours(0, 639, 113), std::string(640, '9'));

    // FFh bytes are runs of 64 zeros: every row is drawn black, each with a wrong header.
    put_host_bytes("FF.BLD", repeat(0xFF, 2048));
    fill_screen(9);
    // 2048 * 64 = 131072 zeros are more than the 114100 that 350 rows need, so the file does not
    // run short and the wrong headers decide the result.
    EXPECT_EQ(graphics::read_bilddatei(0, 0, 639, 349, "FF.BLD"), BilddateiResult::damaged);
    EXPECT_EQ(row_colours(0, 639, 349), std::string(640, '0'));

    // The fixed seed makes a failing round repeatable. Lengths run from 0 to 5999 bytes, so empty
    // files can occur too, and none of the rounds may pass as ok.
    std::mt19937 random(1990);
    for (int round = 0; round < 40; ++round) {
        Bytes garbage(random() % 6000);
        for (std::uint8_t& b : garbage) b = static_cast<std::uint8_t>(random());
        put_host_bytes("GARBAGE.BLD", garbage);
        const BilddateiResult result = graphics::read_bilddatei(0, 0, 639, 349, "GARBAGE.BLD");
        EXPECT_TRUE(result == BilddateiResult::incomplete || result == BilddateiResult::damaged)
            << "round " << round;
    }
}

TEST_F(Bilddatei, AFileLongerThanAnyPictureOfTheAreaIsDrawnAndCalledDamagedWithoutReadingItAll) {
    open_on("EGA");
    random_pixels(0, 0, 639, 349, 11);
    const std::vector<std::uint8_t> screen = graph::framebuffer();
    ASSERT_EQ(graphics::write_bilddatei(0, 0, 639, 349, "BILD.BLD"), BilddateiResult::ok);
    // A picture followed by 3 GB of a sparse hole: reading it whole would not fit in memory.
    fs::resize_file(fs::path(drive_c_.path()) / "BILD.BLD", std::uintmax_t{3} << 30);
    fill_screen(9);
    EXPECT_EQ(graphics::read_bilddatei(0, 0, 639, 349, "BILD.BLD"), BilddateiResult::damaged);
    EXPECT_TRUE(graph::framebuffer() == screen);
    // The literal is split after \x84 because the d of the next part is a hex digit and would be
    // read as part of the escape.
    EXPECT_EQ(graphics::bilddatei_message(BilddateiResult::damaged, "BILD.BLD"),
              "Datei BILD.BLD ist besch\x84"
              "digt !");
}

TEST_F(Bilddatei, AFailedWriteLeavesTheOldFileAsItWas) {
    open_on("EGA");
    put_host_bytes("BILD.BLD", bytes({'a', 'l', 't'}));
    random_pixels(0, 0, 639, 349, 3);

    // A full disk: the host refuses bytes beyond a small file size.
    rlimit old_limit{};
    // Going over RLIMIT_FSIZE raises SIGXFSZ, which ends the process by default; with the signal
    // ignored the write fails with an error instead. Lowering the soft limit alone allows it to be
    // raised again without privileges.
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old_limit), 0);
    rlimit small_limit = old_limit;
    small_limit.rlim_cur = 2048;
    auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small_limit), 0);
    const BilddateiResult full = graphics::write_bilddatei(0, 0, 639, 349, "BILD.BLD");
    // The limit holds for the whole process, so it is restored before the first expectation, which
    // may write output itself.
    setrlimit(RLIMIT_FSIZE, &old_limit);
    std::signal(SIGXFSZ, old_handler);
    EXPECT_EQ(full, BilddateiResult::not_written);
    EXPECT_EQ(host_bytes("BILD.BLD"), bytes({'a', 'l', 't'}));

    // A directory that does not exist, a drive that is not mapped, an extension of four letters
    // and a path without a file name.
    for (const char* name : {"C:\\FEHLT\\BILD.BLD", "E:\\BILD.BLD", "BILD.BLDX", "C:\\"}) {
        EXPECT_EQ(graphics::write_bilddatei(0, 0, 639, 349, name), BilddateiResult::not_created)
            << name;
    }
    // A temporary file left behind by one of the failed writes would show up here.
    EXPECT_EQ(host_names(), std::vector<std::string>{"BILD.BLD"});

    const std::vector<std::uint8_t> screen = graph::framebuffer();
    EXPECT_EQ(graphics::read_bilddatei(0, 0, 639, 349, "FEHLT.BLD"), BilddateiResult::not_readable);
    EXPECT_TRUE(graph::framebuffer() == screen);
    EXPECT_EQ(graphics::bilddatei_message(BilddateiResult::not_written, "C:\\BILD.BLD"),
              "Datei C:\\BILD.BLD kann nicht geschrieben werden !");
}

TEST_F(Bilddatei, NamesAreCutAt79Characters) {
    open_on("EGA");
    random_pixels(0, 0, 639, 9, 79);
    const std::vector<std::uint8_t> screen = graph::framebuffer();
    // Six characters, then 32 times two, make 70, and the nine of BILD1.BLD end exactly at 79. The
    // .. at the root and the single dots do not leave the directory, so the file still lands in
    // drive C itself.
    std::string name = "C:\\..\\";
    while (name.size() < 79 - 9) name += ".\\";
    name += "BILD1.BLD";
    ASSERT_EQ(name.size(), 79u);
    // Without the cut the last name would be BILD1.BLDXYZ, which is no DOS name.
    ASSERT_EQ(graphics::write_bilddatei(0, 0, 639, 9, name + "XYZ"), BilddateiResult::ok);
    EXPECT_EQ(host_names(), std::vector<std::string>{"BILD1.BLD"});
    graph::clear_device();
    // Reading has to cut the name in the same way to find the file.
    EXPECT_EQ(graphics::read_bilddatei(0, 0, 639, 9, name + "XYZ"), BilddateiResult::ok);
    EXPECT_TRUE(graph::framebuffer() == screen);
}

}  // namespace
