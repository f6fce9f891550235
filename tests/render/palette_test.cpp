// The density square's looks: the palettes' ends and centre, the exact value at each pixel, the
// square turned so that z points up, the colour bar, and the 400-line relief's floor without beats.
#include "render/palette.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "graphics/graphics_mode.h"
#include "numerics/tables.h"
#include "pictures/colour_classes.h"
#include "platform/graphics_library.h"
#include "platform/png.h"
#include "render/commands.h"
#include "render/palette_square.h"
#include "render/scene_output.h"
#include "render/sheet.h"
#include "tests/support/pc_fixture.h"

namespace {

using render::Palette;

std::uint32_t class_rgb(int c) {
    return platform::graph::ega_colour_rgb(
        graphics::picture_palette.colours[static_cast<std::size_t>(c)]);
}

int red(std::uint32_t rgb) {
    return static_cast<int>(rgb >> 16);
}
int blue(std::uint32_t rgb) {
    return static_cast<int>(rgb & 0xFF);
}

TEST(Palette, EndsCentreAndNames) {
    struct Case {
        Palette palette;
        double t;
        std::uint32_t rgb;
    };
    const Case cases[] = {
        {Palette::viridis, 0, 0x440154},
        {Palette::viridis, 1, 0xFDE725},
        {Palette::magma, 0, 0x000004},
        {Palette::magma, 1, 0xFCFDBF},
        {Palette::diverging, 0, 0x053061},
        {Palette::diverging, 0.5, 0xFFFFFF},
        {Palette::diverging, 1, 0x67001F},
        {Palette::classes, 0, class_rgb(1)},
        {Palette::classes, 1, class_rgb(13)},
        // Beyond the ends the end colours; between two control points their mean.
        {Palette::viridis, -3, 0x440154},
        {Palette::magma, 7, 0xFCFDBF},
        {Palette::viridis, 0.05, 0x461365},
    };
    for (const Case& c : cases)
        EXPECT_EQ(render::palette_rgb(c.palette, c.t), c.rgb)
            << static_cast<int>(c.palette) << " at " << c.t;
    EXPECT_EQ(render::palette_named("magma"), Palette::magma);
    EXPECT_EQ(render::palette_named("classes"), Palette::classes);
    EXPECT_FALSE(render::palette_named("rainbow"));
}

TEST(Palette, PositionOverTheLegendsRangeAndDivergingAboutZero) {
    struct Case {
        Palette palette;
        numerics::Wertebereich range;
        double value, t;
    };
    const Case cases[] = {
        {Palette::viridis, {-0.01, 0.03}, -0.01, 0},
        {Palette::viridis, {-0.01, 0.03}, 0.03, 1},
        {Palette::viridis, {-0.01, 0.03}, 0.01, 0.5},
        {Palette::magma, {0, 2}, 5, 1},  // beyond fmax: held to the end
        {Palette::magma, {1, 1}, 1, 0.5},
        // Diverging: 0 in the middle, symmetric over the larger |f|, whether or not the range
        // holds 0.
        {Palette::diverging, {-0.01, 0.03}, 0, 0.5},
        {Palette::diverging, {-0.01, 0.03}, 0.03, 1},
        {Palette::diverging, {-0.01, 0.03}, -0.01, 0.5 - 0.5 / 3},
        {Palette::diverging, {0.001, 0.004}, 0.002, 0.75},
        {Palette::diverging, {-4, -2}, -4, 0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(render::palette_position(c.palette, c.value, c.range), c.t)
            << static_cast<int>(c.palette) << " " << c.value << " in " << c.range.fmin << ":"
            << c.range.fmax;
}

numerics::FunctionTables tables_of(std::int16_t n, std::int16_t l, std::int16_t m, double radius) {
    return numerics::compute_tables(numerics::zustandsliste_of({{1.0, n, l, m}}), radius,
                                    numerics::Darstellung::psi);
}

// The values of a square grid, [row][column].
std::vector<std::vector<double>> square_grid(const numerics::FunctionTables& tables, double radius,
                                             int side, bool z_up) {
    std::vector<std::vector<double>> grid(static_cast<std::size_t>(side));
    render::square_values(tables, radius, side, side, z_up, [&](int row, const double* values) {
        grid[static_cast<std::size_t>(row)].assign(values, values + side);
    });
    return grid;
}

TEST(SquareValues, AreTheNumericsValueAtEachPixelAndTheColourItsPosition) {
    constexpr double radius = 30;
    constexpr int columns = 101, rows = 61;
    const numerics::FunctionTables tables = tables_of(4, 2, 1, radius);
    const numerics::Wertebereich range{-0.01, 0.012};
    const render::RgbImage image =
        render::palette_square(tables, radius, range, Palette::viridis, false, columns, rows);
    ASSERT_EQ(image.pixels.size(), std::size_t{columns * rows});
    auto coordinate = [](int i, int count) { return -radius + i * (2 * radius / (count - 1)); };
    const int pixels[][2] = {{0, 0}, {50, 30}, {100, 60}, {17, 44}, {73, 9}};
    for (const auto& [column, row] : pixels) {
        const double value =
            numerics::function_value(tables, coordinate(column, columns), coordinate(row, rows));
        EXPECT_EQ(image.pixels[static_cast<std::size_t>(row * columns + column)],
                  render::palette_rgb(Palette::viridis,
                                      render::palette_position(Palette::viridis, value, range)))
            << column << ", " << row;
    }
    // The class image takes the classes of the same values, black outside the range.
    const render::Image classes = render::class_square(tables, radius, range, false, columns, rows);
    for (const auto& [column, row] : pixels) {
        const double value =
            numerics::function_value(tables, coordinate(column, columns), coordinate(row, rows));
        EXPECT_EQ(classes.colours[static_cast<std::size_t>(row * columns + column)],
                  pictures::value_class(value, range.fmin, range.fmax));
    }
}

TEST(SquareValues, ZUpTurnsTheSquareAQuarterLeftWithPzLobesOnTheVertical) {
    constexpr double radius = 12;
    constexpr int side = 61, middle = 30;
    // m = 1 is odd across the quantisation axis, so a mirror image would show.
    const numerics::FunctionTables d = tables_of(3, 2, 1, radius);
    const auto lying = square_grid(d, radius, side, false);
    const auto upright = square_grid(d, radius, side, true);
    for (int row = 0; row < side; ++row)
        for (int column = 0; column < side; ++column)
            ASSERT_EQ(upright[row][column], lying[column][side - 1 - row])
                << "at row " << row << ", column " << column;

    // p_z: both lobes on the middle column, the positive one (z > 0) above; nothing across.
    const auto pz = square_grid(tables_of(2, 1, 0, radius), radius, side, true);
    const double top = pz[middle - 8][middle], bottom = pz[middle + 8][middle];
    EXPECT_GT(top, 0);
    EXPECT_LT(bottom, 0);
    EXPECT_NEAR(top, -bottom, 1e-6);
    EXPECT_LT(std::fabs(pz[middle][middle - 8]), top * 1e-3);
    EXPECT_LT(std::fabs(pz[middle][middle + 8]), top * 1e-3);
}

TEST(ColourBar, RunsFromFminToFmaxAlongTheBox) {
    // Classes: 13 boxes in order filling the box, fmin at the bottom when asked.
    const auto boxes = render::colour_bar_items(Palette::classes, {0, 1}, 10, 20, 5, 130,
                                                render::BarStart::bottom);
    ASSERT_EQ(boxes.size(), 13u);
    const auto& first = std::get<render::FilledBox>(boxes.front());
    const auto& last = std::get<render::FilledBox>(boxes.back());
    EXPECT_EQ(first.colour, 1);
    EXPECT_DOUBLE_EQ(first.bottom, 150);
    EXPECT_DOUBLE_EQ(first.top, 140);
    EXPECT_EQ(last.colour, 13);
    EXPECT_DOUBLE_EQ(last.top, 20);

    // Diverging over -1 to 3: white a quarter of the way along, from dark blue to full red.
    const auto bar =
        render::colour_bar_items(Palette::diverging, {-1, 3}, 0, 0, 200, 8, render::BarStart::left);
    ASSERT_EQ(bar.size(), 1u);
    const auto& image = std::get<render::RgbImage>(bar[0]);
    EXPECT_EQ(image.columns, 200);
    EXPECT_EQ(image.rows, 1);
    EXPECT_EQ(image.width, 200);
    EXPECT_EQ(image.height, 8);
    EXPECT_GT(blue(image.pixels[0]), red(image.pixels[0]));
    EXPECT_GT(red(image.pixels[199]), 0x60);
    EXPECT_LT(blue(image.pixels[199]), 0x30);
    EXPECT_EQ(image.pixels[49] & 0xF0F0F0, 0xF0F0F0u) << std::hex << image.pixels[49];
}

// A sheet in the diverging map: each square its own image in colour at the page's pixels, over
// the place the class image takes, and the bar with the labels of the symmetric range.
TEST(PaletteSheet, SquaresInColourAndTheBarFromMinusToPlusLargestValue) {
    render::SheetChoices choices{2, numerics::Darstellung::psi, std::nullopt};
    const render::Scene classes = render::sheet_scene(choices, 400, 600, 2);
    choices.palette = Palette::diverging;
    choices.z_up = true;
    const render::Scene coloured = render::sheet_scene(choices, 400, 600, 2);
    std::vector<const render::Image*> class_images;
    for (const render::SceneItem& item : classes.items)
        if (const auto* image = std::get_if<render::Image>(&item)) class_images.push_back(image);
    std::vector<const render::RgbImage*> images;
    std::vector<std::string> texts;
    for (const render::SceneItem& item : coloured.items) {
        EXPECT_FALSE(std::holds_alternative<render::FilledBox>(item));
        EXPECT_FALSE(std::holds_alternative<render::Image>(item));
        if (const auto* image = std::get_if<render::RgbImage>(&item)) images.push_back(image);
        if (const auto* text = std::get_if<render::Text>(&item)) texts.push_back(text->cp437);
    }
    ASSERT_EQ(class_images.size(), 5u);
    ASSERT_EQ(images.size(), 6u) << "five squares and the bar";
    for (std::size_t i = 0; i < class_images.size(); ++i) {
        EXPECT_EQ(images[i]->left, class_images[i]->left);
        EXPECT_EQ(images[i]->top, class_images[i]->top);
        EXPECT_EQ(images[i]->width, class_images[i]->width);
        EXPECT_EQ(images[i]->columns, static_cast<int>(images[i]->width));
    }
    // (2, 1, 0) with z up: its positive lobe above the centre, its negative one below.
    const render::RgbImage& pz = *images[3];
    const int middle = pz.columns / 2, lobe = pz.rows / 6;
    const std::uint32_t above =
        pz.pixels[static_cast<std::size_t>((middle - lobe) * pz.columns + middle)];
    const std::uint32_t below =
        pz.pixels[static_cast<std::size_t>((middle + lobe) * pz.columns + middle)];
    EXPECT_GT(red(above), blue(above));
    EXPECT_GT(blue(below), red(below));
    EXPECT_EQ(images[5]->rows, 1);
    EXPECT_NE(std::find(texts.begin(), texts.end(), "-|f|max"), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "|f|max"), texts.end());
}

// The floor of a 400-line relief at 1600 x 1200 is an even surface, on the program's screen and in
// a figure: at the output's own pixels its profiles beat with the pixel rows and leave a fifth of
// the floor black in stripes.
TEST(ReliefFloor, HasNoBlackBeats) {
    struct Case {
        render::Layout layout;
        int top, bottom, left, right;  // a stretch of the floor left of the lobes, all but flat
    };
    for (const Case& c : {Case{render::Layout::screen, 720, 800, 200, 400},
                          Case{render::Layout::figure, 700, 760, 150, 350}}) {
        test_support::TempDirectory directory;
        render::PictureChoices choices = render::menu_start_values(render::PictureKind::surface);
        choices.lines = 400;
        render::OutputChoices output;
        output.path = directory.file("relief.png");
        output.figure.layout = c.layout;
        ASSERT_EQ(render::render_picture(choices, output), 0);
        // The legend's text filled the font caches, which the program frees at its end.
        render::release_font_caches();
        platform::PngPicture picture;
        std::string error;
        ASSERT_TRUE(platform::read_png(output.path, picture, error, 4096)) << error;
        ASSERT_EQ(picture.width, 1600);
        int dark = 0, all = 0;
        for (int y = c.top; y < c.bottom; ++y)
            for (int x = c.left; x < c.right; ++x, ++all)
                dark += ((picture.pixels[static_cast<std::size_t>(y * picture.width + x)] >> 8) &
                         0xFF) < 0x80;
        EXPECT_LT(dark, all / 10) << dark << " of " << all << " pixels dark, layout "
                                  << static_cast<int>(c.layout);
    }
}

}  // namespace
