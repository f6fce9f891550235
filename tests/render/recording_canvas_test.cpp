// The recording canvas draws without the stand-in PC and records what the PC's library would:
// the same scene, the density square's image pixel for pixel.
#include "render/recording_canvas.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>

#include "graphics/graphics_mode.h"
#include "platform/graphics_library.h"
#include "render/picture_run.h"
#include "render/screen_setup.h"
#include "tests/support/pc_fixture.h"

namespace {

namespace graph = platform::graph;
using render::PictureKind;

// An odd size, so that no mapping lands on whole base units.
constexpr int width_px = 701, height_px = 389;

std::array<std::uint8_t, 16> registers(bool picture_palette) {
    std::array<std::uint8_t, 16> r = graph::ega_default_palette;
    if (picture_palette)
        for (std::size_t i = 0; i < r.size(); ++i) r[i] = graphics::picture_palette.colours[i];
    return r;
}

// The scene recorded from the PC's library on a screen of the size, with the square if given.
render::Scene on_the_pc(const std::function<void(graphics::Canvas&)>& draw, bool picture_palette,
                        const std::optional<graphics::PixelRectangle>& square) {
    test_support::TempDirectory drive;
    render::start_headless_pc(drive.path());
    render::open_sized_screen(width_px, height_px, picture_palette);
    render::SceneRecorder recorder(width_px / 640.0, height_px / 350.0, square);
    draw(graphics::pc_canvas());
    render::Scene scene = recorder.finish();
    graph::reset_graphics_library();
    return scene;
}

TEST(RecordingCanvas, DrawsEachPictureWithoutThePcAsThePcRecordsIt) {
    for (const PictureKind kind : {PictureKind::density, PictureKind::superposition,
                                   PictureKind::surface, PictureKind::radial_plots}) {
        SCOPED_TRACE(static_cast<int>(kind));
        const render::PictureChoices choices = render::menu_start_values(kind);
        const bool picture_palette = kind != PictureKind::radial_plots;
        graph::reset_graphics_library();
        render::RecordingCanvas canvas(width_px, height_px, registers(picture_palette),
                                       width_px / 640.0, height_px / 350.0);
        const auto square = render::picture_square_pixels(canvas, choices);
        if (square) canvas.record_square(*square);
        render::draw_picture(canvas, choices);
        const render::Scene recorded = canvas.finish();
        // Any call into the library would have ended the test, its screen being closed.
        EXPECT_FALSE(graph::graphics_open());
        EXPECT_FALSE(recorded.items.empty());

        const render::Scene expected =
            on_the_pc([&](graphics::Canvas& pc) { render::draw_picture(pc, choices); },
                      picture_palette, square);
        EXPECT_TRUE(recorded == expected);
    }
}

// Lines of every slope, ends off the screen, rectangles, bars, block runs and text, partly over
// the square: the square's image takes exactly the pixels the library sets.
TEST(RecordingCanvas, SquareImageHasTheLibrarysPixels) {
    const graphics::PixelRectangle square{100, 60, 340, 250};
    auto draw = [](graphics::Canvas& canvas) {
        graphics::set_colour(canvas, 3);
        canvas.bar(90, 50, 200, 150);
        graphics::set_colour(canvas, 0);
        canvas.bar(150, 100, 160, 110);
        const std::array<graph::FillStyle, 3> fills{
            {{graph::solid_fill, 5}, {graph::empty_fill, 7}, {99, 9}}};
        canvas.set_block_fills(fills);
        const std::array<std::int16_t, 6> kinds{0, 1, 2, 0, -1, 0};
        canvas.bar_blocks({.x1 = 210,
                           .x2 = 217,
                           .top = 58,
                           .pitch = 40,
                           .height = 30,
                           .bottom = 240,
                           .kinds = kinds.data(),
                           .count = kinds.size()});
        graphics::set_colour(canvas, 14);
        const std::array<graph::LineSegment, 9> segments{{{100, 60, 340, 250},
                                                          {-500, 300, 900, 20},
                                                          {120, -40, 121, 400},
                                                          {130, 70, 131, 201},
                                                          {140, 80, 141, 81},
                                                          {300, 240, 160, 65},
                                                          {90, 120, 400, 120},
                                                          {250, 30, 250, 300},
                                                          {200, 200, 200, 200}}};
        canvas.lines(segments);
        const std::array<int, 4> xs{110, 111, 113, 330}, ys{240, 70, 71, 245};
        canvas.polyline(xs, ys);
        canvas.rectangle(320, 230, 360, 270);
        graphics::set_colour(canvas, 9);
        canvas.text(95, 100, "Text \xDB\xB1");
    };
    render::RecordingCanvas canvas(width_px, height_px, registers(true), width_px / 640.0,
                                   height_px / 350.0);
    canvas.record_square(square);
    draw(canvas);
    EXPECT_TRUE(canvas.finish() == on_the_pc(draw, true, square));
}

}  // namespace
