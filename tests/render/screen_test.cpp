// The renderer's screens against the program's: each picture kind drawn by render_screen's path
// equals, pixel for pixel and palette entry for entry, the snapshot the program's own run took of
// it (outside the question box the program has drawn over it by then).
#include <gtest/gtest.h>

#include <string>

#include "graphics/world.h"
#include "platform/graphics_library.h"
#include "platform/png.h"
#include "render/commands.h"
#include "render/picture_run.h"
#include "render/screen_setup.h"
#include "tests/support/pc_fixture.h"

namespace {

namespace graph = platform::graph;
using render::PictureKind;

struct SnapshotCase {
    const char* snapshot;  // under tests/e2e/expected
    PictureKind kind;
    render::Adapter adapter;
};

// The pictures of pictures.keys and vga_and_cga.keys, all with the menus' start values but the
// superposition's one term 1·(2, 1, 0).
const SnapshotCase snapshot_cases[] = {
    {"pictures/density_with_print_question.png", PictureKind::density, render::Adapter::ega},
    {"pictures/relief_with_print_question.png", PictureKind::surface, render::Adapter::ega},
    {"pictures/radial_plots_with_print_question.png", PictureKind::radial_plots,
     render::Adapter::ega},
    {"pictures/superposition_with_print_question.png", PictureKind::superposition,
     render::Adapter::ega},
    {"vga_and_cga/relief_640x480.png", PictureKind::surface, render::Adapter::vga},
};

class ProgramScreen : public testing::TestWithParam<SnapshotCase> {};

TEST_P(ProgramScreen, EqualsTheProgramsSnapshotOutsideTheQuestionBox) {
    const SnapshotCase& c = GetParam();
    platform::PngPicture snapshot;
    std::string error;
    ASSERT_TRUE(platform::read_png(std::string(ORBITA_TEST_DATA) + "/e2e/expected/" + c.snapshot,
                                   snapshot, error))
        << error;

    test_support::TempDirectory drive;
    render::start_headless_pc(drive.path());
    render::open_program_screen(c.adapter, c.kind != PictureKind::radial_plots);
    render::draw_picture(graphics::pc_canvas(), render::menu_start_values(c.kind));
    ASSERT_EQ(graph::screen_width_px(), snapshot.width);
    ASSERT_EQ(graph::screen_height_px(), snapshot.height);

    const std::array<std::uint32_t, 16> palette = graph::display_palette();
    for (std::size_t i = 0; i < snapshot.palette.size(); ++i)
        EXPECT_EQ(palette[i], snapshot.palette[i]) << "palette entry " << i;
    // The question "drucken J/N" in its box, as the program's run draws it before the snapshot.
    const graphics::PixelRectangle box = graphics::pixel_rectangle(400, 150, 600, 170);
    int differing = 0, first_x = -1, first_y = -1;
    for (int y = 0; y < snapshot.height; ++y)
        for (int x = 0; x < snapshot.width; ++x) {
            if (x >= box.left && x <= box.right && y >= box.top && y <= box.bottom) continue;
            const std::size_t at = static_cast<std::size_t>(y * snapshot.width + x);
            if (graph::framebuffer()[at] == snapshot.indices[at]) continue;
            if (differing++ == 0) first_x = x, first_y = y;
        }
    EXPECT_EQ(differing, 0) << c.snapshot << ": first at (" << first_x << ", " << first_y << ")";
}

// Each case is named after its snapshot.
std::string snapshot_name(const testing::TestParamInfo<SnapshotCase>& info) {
    std::string name = info.param.snapshot;
    name = name.substr(name.find('/') + 1);
    name = name.substr(0, name.find('.'));
    return name;
}

INSTANTIATE_TEST_SUITE_P(EveryPictureKind, ProgramScreen, testing::ValuesIn(snapshot_cases),
                         snapshot_name);

TEST(ScreenPixelSize, ShowsBothScreensAtFourToThree) {
    const platform::PngPixelSize ega = render::screen_pixel_size(350);
    const platform::PngPixelSize vga = render::screen_pixel_size(480);
    // Pixels per unit across : down = 640 / 4 : rows / 3.
    EXPECT_EQ(ega.x * 350 * 4, ega.y * 640 * 3);
    EXPECT_EQ(vga.x, vga.y);
    EXPECT_FALSE(ega.per_metre);
}

}  // namespace
