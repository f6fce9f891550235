// Hardcopies: the PCL and ESC/P streams parsed back into dots, both resolutions, the dot patterns,
// solid and two-colour printing, printers that are not ready, and the screen left as it was.
#include "graphics/hardcopy.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "graphics/graphics_mode.h"
#include "graphics/world.h"
#include "platform/graphics_library.h"
#include "platform/printer_port.h"
#include "tests/support/graphics_fixture.h"

namespace {

namespace graph = platform::graph;

// ESC E resets the printer, ESC *t150R sets 150 dots per inch and ESC *r0A starts the raster
// graphics, 14 bytes together. The E stands in a literal of its own because it is a hex digit and
// would extend the escape \x1B.
const std::string pcl_header =
    "\x1B"
    "E"
    "\x1B*t150R"
    "\x1B*r0A";
const std::string pcl_trailer = "\x1B*rB\x0C";
// ESC @ resets the printer and ESC 3 sets the line feed to 18h, 24 units. The digit 3 is split off
// because it would extend the escape before it.
const std::string escp_header =
    "\x1B@\x1B"
    "3\x18";
const std::string escp_trailer = "\x0C\x1B@\x18";

// The raster rows of a PCL job without their margin; the frame around them is checked.
std::vector<std::string> pcl_rows(const std::string& job) {
    // Walks the job by the lengths it states: each row is ESC *b, a decimal count, W and that many
    // bytes. Raster data may hold any byte, so the next row is found by count and not by searching
    // for ESC. What is left when no row command follows has to be exactly the trailer.
    std::vector<std::string> rows;
    EXPECT_EQ(job.substr(0, pcl_header.size()), pcl_header);
    std::size_t at = pcl_header.size();
    while (job.compare(at, 3, "\x1B*b") == 0) {
        // The search starts at the command, so it meets the W that ends the count before any W in
        // the data.
        const std::size_t w = job.find('W', at);
        const std::string digits = job.substr(at + 3, w - at - 3);
        // No empty count and no leading zero, so a row of no bytes fails as well.
        EXPECT_TRUE(!digits.empty() && digits[0] != '0' &&
                    digits.find_first_not_of("0123456789") == std::string::npos)
            << "row " << rows.size() << " count \"" << digits << "\"";
        const std::size_t count = std::stoul(digits);
        const std::string data = job.substr(w + 1, count);
        // Sixteen zero bytes are 128 blank dots. The count includes them, but they are dropped
        // from the returned rows, so that byte 0 there belongs to screen row 0.
        EXPECT_EQ(data.substr(0, 16), std::string(16, '\0')) << "margin of row " << rows.size();
        rows.push_back(data.substr(16));
        at = w + 1 + count;
    }
    EXPECT_EQ(job.substr(at), pcl_trailer);
    return rows;
}

// The two dots a pixel at row y gets in a raster row, left dot first, as "00" to "11".
std::string pcl_pair(const std::string& row, int y) {
    // A raster row is a screen column, since the picture is printed turned. Eight pixels make 16
    // dots, two bytes: for y = 17 these are bytes 4 and 5, and the shift of 12 brings bits 13 and
    // 12 down.
    const auto k = static_cast<std::size_t>(2 * (y / 8));
    const unsigned word =
        static_cast<std::uint8_t>(row[k]) << 8 | static_cast<std::uint8_t>(row[k + 1]);
    const unsigned pair = word >> (14 - 2 * (y % 8)) & 3;
    return std::string{pair & 2 ? '1' : '0', pair & 1 ? '1' : '0'};
}

// The laser patterns of each colour: upper pair, lower pair.
constexpr std::array<std::array<const char*, 2>, 16> laser_patterns = {{
    {"00", "00"},
    {"01", "00"},
    {"10", "01"},
    {"11", "01"},
    {"01", "01"},
    {"10", "01"},
    {"11", "01"},
    {"01", "10"},
    {"10", "10"},
    {"11", "10"},
    {"01", "10"},
    {"10", "10"},
    {"11", "11"},
    {"01", "11"},
    {"10", "11"},
    {"11", "11"},
}};

// One printed line of eight pins, covering eight screen columns. Each byte of dots is one dot
// column, so dots has as many bytes as columns says.
struct Band {
    int columns = 0;  // from the ESC Z count
    std::string dots;
};

// The bands of an ESC/P job, the first printed first; the frame around them is checked.
std::vector<Band> escp_bands(const std::string& job) {
    // Each band is ESC Z, a count with the low byte first, the dots and a line feed. As in
    // pcl_rows the count leads to the next band, because the dots may hold any byte.
    std::vector<Band> bands;
    EXPECT_EQ(job.substr(0, escp_header.size()), escp_header);
    std::size_t at = escp_header.size();
    while (job.compare(at, 2, "\x1BZ") == 0) {
        Band band;
        band.columns =
            static_cast<std::uint8_t>(job[at + 2]) + 256 * static_cast<std::uint8_t>(job[at + 3]);
        band.dots = job.substr(at + 4, static_cast<std::size_t>(band.columns));
        at += 4 + static_cast<std::size_t>(band.columns);
        EXPECT_EQ(job.substr(at, 1), "\n") << "after band " << bands.size();
        at += 1;
        bands.push_back(band);
    }
    EXPECT_EQ(job.substr(at), escp_trailer);
    return bands;
}

// The dot that pin (column x within its band) prints in the i-th dot column (from 1) of row y.
int escp_dot(const Band& band, int rep, int x, int y, int i) {
    // Each pixel row takes rep dot columns, and bit x % 8 is the pin. With rep = 5, dot 2 of pixel
    // (637, 20) is bit 5 of byte 101.
    const auto byte =
        static_cast<std::uint8_t>(band.dots[static_cast<std::size_t>(y * rep + i - 1)]);
    return byte >> (x % 8) & 1;
}

// Jobs go to the file sink_, and the tests take them apart again with the helpers above. Tests
// that point ORBITA_PRINTER elsewhere also reset the printer port, so that the new setting is
// used.
class HardcopyTest : public test_support::PrinterFileTest {
  protected:
    // EGA gives 640 x 350, VGA 640 x 480, CGA the two-colour 640 x 200.
    static void open_on(const char* adapter) {
        test_support::open_graphics_on(adapter, true);
        // ASSERT leaves only this function, not the test that called it.
        ASSERT_TRUE(graph::graphics_open()) << adapter;
    }

    // Every pixel a random colour the screen has.
    static void fill_randomly(unsigned seed) {
        // The upper limit comes from the open screen, so a two-colour screen gets just 0 and 1.
        std::mt19937 random(seed);
        std::uniform_int_distribution<int> colour(0, graph::get_max_color());
        for (int y = 0; y <= graph::get_max_y(); ++y)
            for (int x = 0; x <= graph::get_max_x(); ++x) graph::put_pixel(x, y, colour(random));
    }

    std::string print(bool dot_matrix) {
        // Removing the old job first means that a hardcopy which sends nothing reads back as an
        // empty string and not as the job before it.
        std::filesystem::remove(sink_);
        graphics::print_hardcopy(dot_matrix);
        return test_support::read_file(sink_);
    }

    // RA and, where it was sent, RB of every screen column.
    static std::vector<std::array<std::optional<std::string>, 2>> rows_by_column(
        const std::vector<std::string>& rows) {
        // Columns for which no row arrived keep empty entries, so a short job shows up as missing
        // rows and not as shifted ones.
        std::vector<std::array<std::optional<std::string>, 2>> columns(
            static_cast<std::size_t>(graph::get_max_x() + 1));
        std::size_t next = 0;
        for (int x = graph::get_max_x(); x >= 0 && next < rows.size(); --x) {
            auto& column = columns[static_cast<std::size_t>(x)];
            column[0] = rows[next++];
            // At 350 rows the odd columns get two raster rows and the even ones a single row, 320
            // * 3 = 960 in all; at 480 rows each column gets two, 1280.
            if ((x % 2 == 1 || graph::get_max_y() > 350) && next < rows.size())
                column[1] = rows[next++];
        }
        return columns;
    }
};

// The status is compared as a whole and not bit by bit: D0h contains all the bits of 90h and of
// 50h and is still refused. 98h and 91h differ from 90h by one bit, 30h from 10h.
TEST_F(HardcopyTest, OnlyTheThreeReadyStatusesCountAsReady) {
    const std::pair<int, bool> cases[] = {{0x90, true},  {0x10, true},  {0x50, true},
                                          {0xD0, false}, {0x00, false}, {0x30, false},
                                          {0x98, false}, {0x91, false}};
    for (auto [status, ready] : cases) {
        platform::set_printer_status_for_test(static_cast<std::uint8_t>(status));
        EXPECT_EQ(graphics::printer_ready(), ready) << std::hex << "status " << status;
    }
}

TEST_F(HardcopyTest, APrinterThatIsNotReadyPrintsNothingAndLeavesTheScreenAlone) {
    open_on("EGA");
    fill_randomly(1);
    graphics::set_colour(3);
    const std::vector<std::uint8_t> before = graph::framebuffer();
    // The generation rises when the screen is drawn on, so an equal value also rules out marks
    // that were drawn and taken away again, which the framebuffer alone would not show.
    const std::uint64_t generation = graph::graphics_generation();
    for (bool dot_matrix : {false, true}) {
        platform::set_printer_status_for_test(0xD0);
        EXPECT_EQ(print(dot_matrix), "") << "status D0h, dot matrix " << dot_matrix;
        // Drops the injected status, so that the port itself has to find that no printer is set
        // up.
        platform::set_printer_status_for_test(std::nullopt);
        platform::reset_printer_port();
        unsetenv("ORBITA_PRINTER");
        EXPECT_EQ(print(dot_matrix), "") << "no printer, dot matrix " << dot_matrix;
        // Puts the printer file back for the second pass.
        setenv("ORBITA_PRINTER", sink_.c_str(), 1);
        platform::reset_printer_port();
    }
    EXPECT_FALSE(std::filesystem::exists(sink_));
    EXPECT_EQ(graph::graphics_generation(), generation);
    EXPECT_EQ(graph::framebuffer(), before);
    EXPECT_EQ(graphics::world_state.current_colour, 3);
}

// A printer off line stays silent as on the PC; with no printer set up at all the first hardcopy
// of the session says so, once.
TEST_F(HardcopyTest, NoPrinterSetUpIsSaidOnceAnOffLinePrinterNever) {
    open_on("EGA");
    platform::set_printer_status_for_test(0xD0);
    // The empty message here must not use up the single notice, which is still expected below.
    EXPECT_EQ(graphics::hardcopy_message(graphics::print_hardcopy(false)), "");
    platform::set_printer_status_for_test(std::nullopt);
    platform::reset_printer_port();
    unsetenv("ORBITA_PRINTER");
    const std::string said = "Kein Drucker eingerichtet, nichts gedruckt !";
    EXPECT_EQ(graphics::hardcopy_message(graphics::print_hardcopy(false)), said);
    // The notice is shared by both kinds of printer, so the dot matrix hardcopy is silent after
    // the laser one has spoken.
    EXPECT_EQ(graphics::hardcopy_message(graphics::print_hardcopy(true)), "");
    EXPECT_EQ(graphics::hardcopy_message(graphics::print_hardcopy(false)), "");
    // A new session says it again.
    graphics::reset_hardcopy_state();
    EXPECT_EQ(graphics::hardcopy_message(graphics::print_hardcopy(true)), said);
    EXPECT_EQ(graphics::hardcopy_message(graphics::print_hardcopy(false)), "");
}

TEST_F(HardcopyTest, LaserAt350RowsSendsOneAndTwoRowsInTurnFromTheRightmostColumn) {
    open_on("EGA");
    graph::set_color(15);
    graph::line(639, 0, 639, 349);
    graph::set_color(1);
    graph::line(638, 0, 638, 349);
    const std::vector<std::string> rows = pcl_rows(print(false));
    ASSERT_EQ(rows.size(), 960u);
    // 350 rows at two dots are 700 dots, rounded up to 44 groups of eight pixels with two bytes
    // each, 88 bytes. In the last byte rows 348 and 349 fill the upper half, hence F0h and 50h in
    // the expected rows.
    for (const std::string& row : rows) ASSERT_EQ(row.size(), 88u);
    // Column 639 all 11 over 11, column 638 01 and no lower row, then the blank column 637; the
    // last group reads two rows below the screen, which come out blank.
    const std::string full = std::string(87, '\xFF') + '\xF0',
                      light = std::string(87, '\x55') + '\x50';
    // Column 639 is odd and takes rows 0 and 1, column 638 is even and takes row 2, and column 637
    // takes rows 3 and 4.
    EXPECT_EQ(rows[0], full);
    EXPECT_EQ(rows[1], full);
    EXPECT_EQ(rows[2], light);
    EXPECT_EQ(rows[3], std::string(88, '\0'));
    EXPECT_EQ(rows[4], std::string(88, '\0'));
}

TEST_F(HardcopyTest, LaserDotPatternsFollowTheColourTableAtBothResolutions) {
    for (const char* adapter : {"EGA", "VGA"}) {
        open_on(adapter);
        fill_randomly(7);
        // A known pixel next to the random ones: colour 5 prints 10 over 01. Column 101 is odd, so
        // its lower row is sent at 350 rows too.
        graph::put_pixel(101, 17, 5);
        const std::vector<std::string> rows = pcl_rows(print(false));
        const int max_y = graph::get_max_y();
        // 480 rows at two dots are 960 dots, 120 bytes.
        const std::size_t row_bytes = max_y > 350 ? 120 : 88;
        ASSERT_EQ(rows.size(), max_y > 350 ? 1280u : 960u) << adapter;
        for (const std::string& row : rows) ASSERT_EQ(row.size(), row_bytes) << adapter;
        const auto columns = rows_by_column(rows);
        EXPECT_EQ(pcl_pair(*columns[101][0], 17), "10");
        EXPECT_EQ(pcl_pair(*columns[101][1], 17), "01");
        int mismatches = 0;
        for (int x = 0; x <= graph::get_max_x(); ++x) {
            for (int y = 0; y <= max_y; ++y) {
                const auto& pattern =
                    laser_patterns[static_cast<std::size_t>(graph::get_pixel(x, y))];
                for (std::size_t r = 0; r < 2; ++r) {
                    // Even columns at 350 rows have no second raster row, so their lower pattern
                    // cannot be checked.
                    if (!columns[static_cast<std::size_t>(x)][r]) continue;
                    const std::string got = pcl_pair(*columns[static_cast<std::size_t>(x)][r], y);
                    // The counter goes up for each mismatch, also after the fifth, so the total
                    // below is right while the messages stop at five.
                    if (got != pattern[r] && ++mismatches <= 5) {
                        ADD_FAILURE() << adapter << " (" << x << ", " << y << ") colour "
                                      << graph::get_pixel(x, y) << " row " << (r == 0 ? "RA" : "RB")
                                      << ": " << got << " not " << pattern[r];
                    }
                }
            }
        }
        EXPECT_EQ(mismatches, 0) << adapter;
        if (max_y > 350) {
            for (const auto& column : columns) EXPECT_TRUE(column[1].has_value());
        }
        graphics::close_graphics();
    }
}

TEST_F(HardcopyTest, SolidPrintAndTwoColourScreensPrintEveryColouredPixelBlack) {
    struct Case {
        const char* adapter;
        bool solid_print;
    };
    for (Case c : {Case{"EGA", true}, Case{"CGA", false}}) {
        open_on(c.adapter);
        fill_randomly(3);
        // The CGA case leaves solid_print off, so there the two-colour screen alone has to bring
        // the black dots.
        graphics::solid_print = c.solid_print;
        const auto columns = rows_by_column(pcl_rows(print(false)));
        const std::vector<Band> bands = escp_bands(print(true));
        // Whole dot columns per pixel row within 1920: five at 350 rows, nine at 200.
        const int rep = 1920 / (graph::get_max_y() + 1);
        int mismatches = 0;
        for (int x = 0; x <= graph::get_max_x(); ++x) {
            for (int y = 0; y <= graph::get_max_y(); ++y) {
                const int black = graph::get_pixel(x, y) > 0 ? 1 : 0;
                for (const auto& row : columns[static_cast<std::size_t>(x)]) {
                    if (row && pcl_pair(*row, y) != (black ? "11" : "00")) ++mismatches;
                }
                // The rightmost eight columns are printed first, so the band index runs against x:
                // columns 632 to 639 are band 0.
                const Band& band = bands[bands.size() - 1 - static_cast<std::size_t>(x / 8)];
                for (int i = 1; i <= rep; ++i) {
                    if (escp_dot(band, rep, x, y, i) != black) ++mismatches;
                }
            }
        }
        EXPECT_EQ(mismatches, 0) << c.adapter;
        graphics::close_graphics();
    }
}

TEST_F(HardcopyTest, DotMatrixBandsCarryEachPixelsBitPlanesSideBySide) {
    for (const char* adapter : {"EGA", "VGA"}) {
        open_on(adapter);
        fill_randomly(11);
        // Colour 5 has bits 0 and 2 set. Dot i shows bit i % 4, so dots 1 to 5 show bits 1, 2, 3,
        // 0 and 1: 01010.
        graph::put_pixel(637, 20, 5);
        const std::vector<Band> bands = escp_bands(print(true));
        const int max_y = graph::get_max_y();
        const int rep = max_y > 350 ? 4 : 5;
        // 640 columns in bands of eight make 80. A band is 350 * 5 = 1750 or 480 * 4 = 1920 dot
        // columns long.
        ASSERT_EQ(bands.size(), 80u) << adapter;
        for (const Band& band : bands)
            ASSERT_EQ(band.columns, max_y > 350 ? 1920 : 1750) << adapter;
        if (rep == 5) {
            std::string dots;
            for (int i = 1; i <= 5; ++i)
                dots += static_cast<char>('0' + escp_dot(bands[0], rep, 637, 20, i));
            EXPECT_EQ(dots, "01010") << "colour 5 in the first band";
        }
        int mismatches = 0;
        for (int x = 0; x <= graph::get_max_x(); ++x) {
            const Band& band = bands[static_cast<std::size_t>(79 - x / 8)];
            for (int y = 0; y <= max_y; ++y) {
                const int c = graph::get_pixel(x, y);
                for (int i = 1; i <= rep; ++i) {
                    // The brackets round the shifted colour are needed, because != binds tighter
                    // than &.
                    if (escp_dot(band, rep, x, y, i) != (c >> (i % 4) & 1) && ++mismatches <= 5) {
                        ADD_FAILURE() << adapter << " (" << x << ", " << y << ") colour " << c
                                      << " dot " << i;
                    }
                }
            }
        }
        EXPECT_EQ(mismatches, 0) << adapter;
        graphics::close_graphics();
    }
}

TEST_F(HardcopyTest, TheMarksSweepTheScreenAndLeaveItAsItWas) {
    open_on("EGA");
    fill_randomly(5);
    graphics::set_colour(4);
    const std::vector<std::uint8_t> before = graph::framebuffer();

    std::uint64_t generation = graph::graphics_generation();
    print(true);
    // A lower limit, 80 * 2 * 4 = 640 changes. The framebuffer is unchanged at the end, so
    // counting changes is what proves that the marks were drawn at all.
    EXPECT_GE(graph::graphics_generation() - generation, 80u * 8)
        << "two frames of four lines per band";
    EXPECT_EQ(graph::framebuffer(), before);
    EXPECT_EQ(graphics::world_state.current_colour, 4);
    EXPECT_EQ(graph::get_color(), 4);
    // Left in XOR mode, whatever is drawn next would mix with the picture instead of covering it.
    EXPECT_EQ(graph::graphics_library.write_mode, graph::copy_put);

    generation = graph::graphics_generation();
    print(false);
    EXPECT_GE(graph::graphics_generation() - generation, 640u * 2) << "two lines per column";
    EXPECT_EQ(graph::framebuffer(), before);
    // Unlike the dot matrix hardcopy, which kept colour 4 above, the laser one ends with 15 as the
    // current colour, in the world state and in the graphics library alike.
    EXPECT_EQ(graphics::world_state.current_colour, 15);
    EXPECT_EQ(graph::get_color(), 15);
    EXPECT_EQ(graph::graphics_library.write_mode, graph::copy_put);

    graphics::set_colour(2);
    graphics::xor_frame(10, 20, 30, 40);
    // The pixel is on the left edge of the frame. XOR with 15 flips all four colour bits, so the
    // same call a second time restores the picture.
    EXPECT_EQ(graph::get_pixel(10, 30), before[30 * 640 + 10] ^ 15);
    EXPECT_EQ(graph::get_color(), 2);
    graphics::xor_frame(10, 20, 30, 40);
    EXPECT_EQ(graph::framebuffer(), before);
}

TEST_F(HardcopyTest, AStuckPrinterStopsTheHardcopyPartWayAndLeavesTheScreenAsItWas) {
    open_on("VGA");
    fill_randomly(11);
    graphics::set_colour(4);
    const std::vector<std::uint8_t> before = graph::framebuffer();
    // Keeps the wait for the stuck printer down to a tenth of a second.
    setenv("ORBITA_PRINTER_TIMEOUT_MS", "100", 1);
    for (bool dot_matrix : {false, true}) {
        setenv("ORBITA_PRINTER", sink_.c_str(), 1);
        platform::reset_printer_port();
        // The full length is measured with a printer file first, for comparison with the job that
        // breaks off.
        const std::size_t full_size = print(dot_matrix).size();
        // sleep does not read its input, so the pipe fills up and the port has to give up. With
        // exec the shell is replaced by sleep and leaves no second process.
        setenv("ORBITA_PRINTER", "|exec sleep 100", 1);
        platform::reset_printer_port();
        const platform::HardcopyResult result = graphics::print_hardcopy(dot_matrix);
        EXPECT_TRUE(result.fault == platform::PrinterFault::not_ready) << dot_matrix;
        // Some bytes may have gone into the pipe before it was full, so sent_bytes is merely
        // smaller than a whole job, while delivered_bytes has to be 0 because the command took
        // nothing.
        EXPECT_LT(result.sent_bytes, full_size) << "dot matrix " << dot_matrix;
        EXPECT_EQ(result.delivered_bytes, 0u) << "dot matrix " << dot_matrix;
        EXPECT_EQ(graph::framebuffer(), before) << "dot matrix " << dot_matrix;
        EXPECT_EQ(graph::graphics_library.write_mode, graph::copy_put);
    }
    // The environment belongs to the whole test program and would carry the short timeout into
    // later tests.
    unsetenv("ORBITA_PRINTER_TIMEOUT_MS");
}

TEST_F(HardcopyTest, ACommandSinkGetsTheSameBytesAsAFile) {
    open_on("EGA");
    fill_randomly(9);
    const std::string from_file = print(false);
    const std::string piped = directory_.file("piped.prn");
    const std::string command = "|cat > " + piped;
    setenv("ORBITA_PRINTER", command.c_str(), 1);
    platform::reset_printer_port();
    graphics::print_hardcopy(false);
    // 14 bytes of header, 960 rows of 7 command bytes, 16 margin bytes and 88 data bytes, and 5
    // bytes of trailer: 106579 in all.
    EXPECT_EQ(from_file.size(), 14u + 960u * (7 + 16 + 88) + 5);
    // The file is read directly after print_hardcopy returns, so the port must have waited until
    // the command had written everything.
    EXPECT_TRUE(test_support::read_file(piped) == from_file)
        << "piped " << test_support::read_file(piped).size() << " bytes";
}

}  // namespace
