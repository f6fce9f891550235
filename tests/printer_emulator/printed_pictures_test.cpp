// Each kind of picture printed by the program's hardcopy code on both printers into one printer
// file, put on sheets by the emulator, and every dot of the sheets checked against the screen's
// pixels through the hardcopy's own dot patterns.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "graphics/graphics_mode.h"
#include "graphics/hardcopy.h"
#include "numerics/tables.h"
#include "numerics/zustand.h"
#include "pictures/density_picture.h"
#include "pictures/radial_plots.h"
#include "pictures/superposition.h"
#include "pictures/surface_picture.h"
#include "platform/graphics_library.h"
#include "platform/printer_port.h"
#include "printer_emulator/page.h"
#include "printer_emulator/stream.h"
#include "tests/support/graphics_fixture.h"

namespace {

namespace graph = platform::graph;
using printer_emulator::Page;
using printer_emulator::Paper;
using printer_emulator::Printer;

numerics::FunctionTables tables_and_range(const numerics::Zustandsliste& liste, double radius,
                                          numerics::Darstellung darstellung,
                                          numerics::Wertebereich& range) {
    numerics::FunctionTables tables = numerics::compute_tables(liste, radius, darstellung);
    range = numerics::widen_wertebereich(numerics::scan_wertebereich(tables)).range;
    return tables;
}

// The pictures as the program's menus draw them, each with the solid printing its menu asks for.
void draw_density() {
    graphics::load_picture_palette();
    const numerics::Zustandsliste liste = numerics::zustandsliste_of({{1.0, 4, 2, 0}});
    numerics::Wertebereich range;
    const auto tables = tables_and_range(liste, 50, numerics::Darstellung::psi, range);
    pictures::draw_density_picture(graphics::pc_canvas(), tables, 50, range, pictures::never_stop(),
                                   platform::pace());
    pictures::draw_quantum_numbers(graphics::pc_canvas(), liste.term(1));
}

void draw_relief() {
    graphics::load_picture_palette();
    const numerics::Zustandsliste liste = numerics::zustandsliste_of({{1.0, 3, 2, 1}});
    numerics::Wertebereich range;
    const auto tables = tables_and_range(liste, 30, numerics::Darstellung::psi_squared, range);
    pictures::draw_surface_picture(graphics::pc_canvas(), tables, 30, range, 120,
                                   pictures::never_stop(), platform::pace());
    pictures::draw_surface_legend(graphics::pc_canvas(), liste.term(1), 30, range);
}

void draw_radial_curves() {
    numerics::Zustandsliste liste = numerics::zustandsliste_of(
        {{0.0, 1, 0, 0}, {0.0, 2, 0, 0}, {0.0, 2, 1, 0}, {0.0, 3, 2, 0}});
    pictures::draw_radial_plot_frame(graphics::pc_canvas(), liste, 20, 4);
    pictures::draw_radial_curves(graphics::pc_canvas(), liste, 20, 0.6, 4, platform::pace());
}

void draw_superposition() {
    graphics::load_picture_palette();
    numerics::Zustandsliste liste = numerics::zustandsliste_of({{1.0, 3, 2, 1}, {-2.0, 4, 3, -2}});
    pictures::normalise_coefficients(liste);
    numerics::Wertebereich range;
    const auto tables = tables_and_range(liste, 30, numerics::Darstellung::psi, range);
    pictures::draw_density_picture(graphics::pc_canvas(), tables, 30, range, pictures::never_stop(),
                                   platform::pace());
    pictures::draw_term_list(graphics::pc_canvas(), liste);
}

struct PictureCase {
    const char* name;
    const char* adapter;
    bool vga;
    bool solid;
    std::function<void()> draw;
};

void PrintTo(const PictureCase& c, std::ostream* out) {
    *out << c.name;
}

class PrintedPictures : public test_support::PrinterFileTest,
                        public ::testing::WithParamInterface<PictureCase> {
  protected:
    // Both hardcopies of the screen, laser first, appended to the printer file as the program does.
    std::string print_both(bool solid) {
        for (bool dot_matrix : {false, true}) {
            graphics::solid_print = solid;
            const platform::HardcopyResult result = graphics::print_hardcopy(dot_matrix);
            EXPECT_EQ(result.fault, platform::PrinterFault::none) << "dot matrix " << dot_matrix;
        }
        return test_support::read_file(sink_);
    }
};

// The sheet's dots where the screen's hardcopy puts them, and none elsewhere.
struct Comparison {
    long long expected_dots = 0;
    long long missing = 0;
    long long extra = 0;
    std::string first_faults;

    void fault(const std::string& what) {
        if (first_faults.size() < 600) first_faults += what + "\n";
    }
};

void expect_dot(Comparison& c, const Page& page, long long x, long long y, bool expected, int px,
                int py, int colour) {
    c.expected_dots += expected;
    if (page.dot(x, y) == expected) return;
    (expected ? c.missing : c.extra) += 1;
    std::ostringstream what;
    what << "pixel (" << px << ", " << py << ") colour " << colour << ": dot (" << x << ", " << y
         << ") " << (expected ? "missing" : "extra");
    c.fault(what.str());
}

// A laser sheet at 300 dpi: each 150-dpi dot fills 2 x 2 cells; the rows of screen column x run
// from the right edge of the screen, each column one or two rows, 128 dots of margin on the left.
Comparison compare_laser(const Page& page, bool solid, int columns_to_check) {
    Comparison c;
    const auto origin = printer_emulator::pcl_origin(Paper::a4);
    const int max_x = graph::get_max_x(), max_y = graph::get_max_y();
    long long row = 0;
    for (int x = max_x; x >= 0 && max_x - x < columns_to_check; --x) {
        const bool lower_row = x % 2 == 1 || max_y > 350;
        for (int y = 0; y <= max_y; ++y) {
            const int colour = graph::get_pixel(x, y);
            const graphics::LaserDots dots = graphics::laser_dots(colour, solid);
            for (int half = 0; half < (lower_row ? 2 : 1); ++half) {
                const unsigned pair = half == 0 ? dots.upper : dots.lower;
                for (int j = 0; j < 2; ++j) {
                    const bool ink = (pair >> (1 - j) & 1) != 0;
                    const long long dx = origin.x + 2 * (128 + 2 * y + j);
                    const long long dy = origin.y + 2 * (row + half);
                    for (int cell = 0; cell < 4; ++cell)
                        expect_dot(c, page, dx + cell % 2, dy + cell / 2, ink, x, y, colour);
                }
            }
        }
        row += lower_row ? 2 : 1;
    }
    return c;
}

// A dot-matrix sheet on the 240 x 216 dpi grid: bands of eight screen columns from the right,
// 1/9 inch apart, the band's rightmost column on the top needle; each screen row its columns
// across.
Comparison compare_dot_matrix(const Page& page, bool solid) {
    Comparison c;
    const auto origin = printer_emulator::escp_origin(Paper::a4);
    const int max_x = graph::get_max_x(), max_y = graph::get_max_y();
    const int rep = graphics::dot_columns_per_row(max_y + 1);
    for (int x = max_x; x >= 0; --x) {
        const int band = (max_x - x) / 8, needle = (max_x - x) % 8;
        for (int y = 0; y <= max_y; ++y) {
            const int colour = graph::get_pixel(x, y);
            for (int i = 1; i <= rep; ++i) {
                expect_dot(c, page, origin.x + y * rep + i - 1, origin.y + band * 24 + needle * 3,
                           graphics::dot_matrix_dot(colour, i, solid), x, y, colour);
            }
        }
    }
    return c;
}

TEST_P(PrintedPictures, EveryDotOfBothSheetsIsThePixelsPattern) {
    const PictureCase& picture = GetParam();
    test_support::open_graphics_on(picture.adapter, picture.vga);
    ASSERT_TRUE(graph::graphics_open());
    picture.draw();
    const std::string stream = print_both(picture.solid);

    std::vector<Page> pages;
    const printer_emulator::StreamSummary summary = printer_emulator::print_stream(
        stream, Paper::a4, [&](const Page& page) { pages.push_back(page); });
    EXPECT_EQ(summary.unknown_commands, 0u);
    EXPECT_EQ(summary.text_bytes, 0u);
    EXPECT_FALSE(summary.cut_short);
    ASSERT_EQ(pages.size(), 2u) << "one sheet from each printer";
    ASSERT_EQ(pages[0].printer(), Printer::laser);
    ASSERT_EQ(pages[1].printer(), Printer::dot_matrix);

    for (const Page& page : pages) {
        const Comparison c = page.printer() == Printer::laser
                                 ? compare_laser(page, picture.solid, graph::get_max_x() + 1)
                                 : compare_dot_matrix(page, picture.solid);
        EXPECT_EQ(c.missing + c.extra, 0) << model_of(page.printer()).name << ":\n"
                                          << c.first_faults;
        EXPECT_GT(c.expected_dots, 10000) << "the picture prints";
        EXPECT_EQ(page.dot_count(), c.expected_dots)
            << model_of(page.printer()).name << ": no dot outside the picture";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, PrintedPictures,
    ::testing::Values(PictureCase{"density_ega", "EGA", false, false, draw_density},
                      PictureCase{"relief_solid_ega", "EGA", false, true, draw_relief},
                      PictureCase{"radial_curves_ega", "EGA", false, false, draw_radial_curves},
                      PictureCase{"superposition_vga", "VGA", true, false, draw_superposition}),
    [](const ::testing::TestParamInfo<PictureCase>& info) { return info.param.name; });

// Both hardcopies read as a pipe hands them over, in pieces of many sizes (each cut falling
// somewhere else in the commands), make the sheets of the whole stream dot for dot.
TEST_F(PrintedPictures, InPiecesOfAnySizeTheSheetsAreThoseOfTheWholeStream) {
    test_support::open_graphics_on("VGA", true);
    draw_superposition();
    const std::string stream = print_both(false);
    std::vector<Page> whole;
    const auto whole_summary = printer_emulator::print_stream(
        stream, Paper::a4, [&](const Page& page) { whole.push_back(page); });
    ASSERT_EQ(whole.size(), 2u);

    std::mt19937 random(21);
    for (const std::size_t size : {1, 2, 3, 4, 5, 7, 104, 4096, 65536, 0}) {
        std::vector<Page> pages;
        printer_emulator::StreamPrinter printer(Paper::a4,
                                                [&](const Page& page) { pages.push_back(page); });
        // 0: pieces of random sizes up to 300 bytes.
        for (std::size_t at = 0; at < stream.size();) {
            const std::size_t length = size != 0 ? size : random() % 300 + 1;
            printer.feed(std::string_view(stream).substr(at, length));
            at += length;
        }
        const auto summary = printer.finish();
        EXPECT_EQ(summary.unknown_commands, whole_summary.unknown_commands) << size;
        EXPECT_FALSE(summary.cut_short) << size;
        ASSERT_EQ(pages.size(), whole.size()) << size;
        for (std::size_t k = 0; k < pages.size(); ++k) {
            EXPECT_EQ(pages[k].printer(), whole[k].printer()) << size;
            EXPECT_TRUE(pages[k].bits() == whole[k].bits())
                << "pieces of " << size << ", sheet " << k;
        }
    }
}

// A laser hardcopy cut in the middle of a raster row prints the screen columns before the cut,
// and of the rest only the bytes of that row that came.
TEST_F(PrintedPictures, AHardcopyCutShortPrintsTheColumnsBeforeTheCut) {
    test_support::open_graphics_on("EGA");
    draw_density();
    graphics::solid_print = false;
    graphics::print_hardcopy(false);
    const std::string stream = test_support::read_file(sink_);
    // 300 columns of the 640 are 450 raster rows of 104 bytes; the cut falls 50 bytes into the
    // next row's data, 34 bytes of dots within the picture square.
    std::size_t cut = 0;
    for (int rows = 0; rows <= 450; ++rows) cut = stream.find("\x1B*b104W", cut + 1);
    ASSERT_NE(cut, std::string::npos);
    cut += 7 + 50;

    std::vector<Page> pages;
    const auto summary =
        printer_emulator::print_stream(std::string_view(stream).substr(0, cut), Paper::a4,
                                       [&](const Page& page) { pages.push_back(page); });
    EXPECT_TRUE(summary.cut_short);
    ASSERT_EQ(pages.size(), 1u);
    const Comparison before = compare_laser(pages[0], false, 300);
    EXPECT_EQ(before.missing + before.extra, 0) << before.first_faults;
    const Comparison with_cut_row = compare_laser(pages[0], false, 301);
    EXPECT_GT(pages[0].dot_count(), before.expected_dots);
    EXPECT_LT(pages[0].dot_count(), with_cut_row.expected_dots);
}

}  // namespace
