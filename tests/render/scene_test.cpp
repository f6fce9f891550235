// Recording pictures drawn at a larger size: the recording leaves the pixels as they are, the
// density square becomes one image of exactly its pixels, pieces of one line become one polyline,
// and texts take the size they have on the program's screen.
#include "render/scene.h"

#include <gtest/gtest.h>

#include <map>

#include "platform/graphics_library.h"
#include "render/picture_run.h"
#include "render/screen_setup.h"
#include "tests/support/pc_fixture.h"

namespace {

namespace graph = platform::graph;
using render::PictureKind;

// A screen of twice the base grid each way.
constexpr int width_px = 1280, height_px = 700;

class SceneTest : public testing::Test {
  protected:
    void SetUp() override { render::start_headless_pc(drive_.path()); }

    // The picture's pixels when drawn without a recorder.
    static std::vector<std::uint8_t> unrecorded(const render::PictureChoices& choices) {
        render::open_sized_screen(width_px, height_px, choices.kind != PictureKind::radial_plots);
        render::draw_picture(graphics::pc_canvas(), choices);
        return graph::framebuffer();
    }

    test_support::TempDirectory drive_;
};

template <typename Item>
std::vector<const Item*> items_of(const render::Scene& scene) {
    std::vector<const Item*> found;
    for (const render::SceneItem& item : scene.items)
        if (const auto* it = std::get_if<Item>(&item)) found.push_back(it);
    return found;
}

TEST_F(SceneTest, DensitySquareIsOneImageOfItsPixelsUnderTheAxes) {
    const render::PictureChoices choices = render::menu_start_values(PictureKind::density);
    const std::vector<std::uint8_t> pixels = unrecorded(choices);

    render::open_sized_screen(width_px, height_px);
    const auto square = render::picture_square_pixels(graphics::pc_canvas(), choices);
    ASSERT_TRUE(square);
    render::SceneRecorder recorder(2, 2, square);
    render::draw_picture(graphics::pc_canvas(), choices);
    const render::Scene scene = recorder.finish();
    EXPECT_EQ(graph::framebuffer(), pixels) << "recording changed the picture";

    const auto images = items_of<render::Image>(scene);
    ASSERT_EQ(images.size(), 1u);
    const render::Image& image = *images[0];
    EXPECT_EQ(image.columns, square->right - square->left + 1);
    EXPECT_EQ(image.rows, square->bottom - square->top + 1);
    for (int y = 0; y < image.rows; y += 7)
        for (int x = 0; x < image.columns; x += 7)
            ASSERT_EQ(
                image.colours[static_cast<std::size_t>(y * image.columns + x)],
                pixels[static_cast<std::size_t>((square->top + y) * width_px + square->left + x)])
                << "at (" << x << ", " << y << ")";
    // The 13 colour boxes of the legend stay boxes; the axes come after the image.
    EXPECT_EQ(items_of<render::FilledBox>(scene).size(), 13u);
    std::size_t image_at = 0, last_line_at = 0;
    for (std::size_t i = 0; i < scene.items.size(); ++i) {
        if (std::holds_alternative<render::Image>(scene.items[i])) image_at = i;
        if (std::holds_alternative<render::Polyline>(scene.items[i])) last_line_at = i;
    }
    EXPECT_LT(image_at, last_line_at);
    EXPECT_EQ(scene.width, width_px);
    EXPECT_EQ(scene.palette, graph::display_palette());
}

TEST_F(SceneTest, CurvesAreOnePolylineEachAndTextsScaleWithTheScreen) {
    const render::PictureChoices choices = render::menu_start_values(PictureKind::radial_plots);
    const std::vector<std::uint8_t> pixels = unrecorded(choices);
    render::open_sized_screen(width_px, height_px, false);
    render::SceneRecorder recorder(2, 2);
    render::draw_picture(graphics::pc_canvas(), choices);
    const render::Scene scene = recorder.finish();
    EXPECT_EQ(graph::framebuffer(), pixels);

    // Each curve (colours 14 down to 10) is one unbroken line of its 500 pieces.
    std::map<int, int> lines_of_colour;
    for (const render::Polyline* line : items_of<render::Polyline>(scene))
        ++lines_of_colour[line->colour];
    for (int colour = 10; colour <= 14; ++colour) EXPECT_EQ(lines_of_colour[colour], 1) << colour;
    const auto texts = items_of<render::Text>(scene);
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts[0]->cp437, "r\xFDR\xFD(r)");
    EXPECT_EQ(texts[0]->cell_width, 16);
    EXPECT_EQ(texts[0]->cell_height, 16);
}

TEST_F(SceneTest, PiecesGoingOnInOneDirectionBecomeOneSegment) {
    render::open_sized_screen(100, 100);
    render::SceneRecorder recorder(1, 1);
    graph::set_color(2);
    graph::line(0, 0, 10, 10);
    graph::line(10, 10, 20, 20);  // on along the same line
    graph::line(20, 20, 30, 20);  // a bend
    graph::line(30, 20, 20, 20);  // back again
    graph::set_color(3);
    graph::line(20, 20, 0, 0);  // another colour
    // A level run drawn after the piece that follows it, as the relief draws it.
    graph::set_color(4);
    graph::line(50, 50, 51, 49);
    graph::line(40, 50, 50, 50);
    graph::line(51, 49, 52, 48);
    const render::Scene scene = recorder.finish();
    const auto lines = items_of<render::Polyline>(scene);
    ASSERT_EQ(lines.size(), 3u);
    ASSERT_EQ(lines[0]->points.size(), 4u);
    EXPECT_EQ(lines[0]->points[1].x, 20.5);
    EXPECT_EQ(lines[0]->points[3].x, 20.5);
    EXPECT_EQ(lines[1]->colour, 3);
    const std::vector<render::Point> run = lines[2]->points;
    ASSERT_EQ(run.size(), 3u);
    EXPECT_EQ(run[0].x, 40.5);
    EXPECT_EQ(run[2].x, 52.5);
}

// A level run between two sloping pieces, drawn after the second: the run joins the first piece,
// and then the second too, so that the profile is one line with no seam.
TEST_F(SceneTest, LevelRunDrawnLateJoinsThePiecesOnBothItsEnds) {
    render::open_sized_screen(100, 100);
    render::SceneRecorder recorder(1, 1);
    graph::set_color(4);
    graph::line(30, 60, 40, 50);
    graph::line(50, 50, 60, 40);
    graph::line(40, 50, 50, 50);
    graph::line(60, 40, 70, 45);
    const render::Scene scene = recorder.finish();
    const auto lines = items_of<render::Polyline>(scene);
    ASSERT_EQ(lines.size(), 1u);
    std::vector<double> xs;
    for (const render::Point& point : lines[0]->points) xs.push_back(point.x);
    EXPECT_EQ(xs, (std::vector<double>{30.5, 40.5, 50.5, 60.5, 70.5}));
}

TEST(Simplified, DropsThePointsWithinTheToleranceOnly) {
    // A line that wobbles by 0.2 with one bend of 3 in its middle.
    std::vector<render::Point> points;
    for (int x = 0; x <= 20; ++x) points.push_back({double(x), x % 2 ? 0.2 : 0.0});
    points[10].y = 3;
    // The wobble goes; the spike keeps its top and both its feet.
    std::vector<double> kept_x;
    for (const render::Point& point : render::simplified(points, 0.3)) kept_x.push_back(point.x);
    EXPECT_EQ(kept_x, (std::vector<double>{0, 9, 10, 11, 20}));
    EXPECT_EQ(render::simplified(points, 0.1).size(), points.size());
    EXPECT_EQ(render::simplified({{1, 1}, {1, 1}}, 0.3).size(), 2u);
}

}  // namespace
