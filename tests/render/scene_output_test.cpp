// Writing scenes: the format from the name, and a scene scaled evenly into a page of another
// shape, centred, in its palette's colours.
#include "render/scene_output.h"

#include <gtest/gtest.h>

#include "tests/support/pc_fixture.h"

namespace {

// One test maps file names to formats. The other builds a scene of two touching halves, writes it
// to a square PNG, reads that back and probes one pixel in each region. Items name their colours
// by palette number, while the background is a colour value itself.
TEST(OutputFormat, FollowsTheExtensionWhateverItsCase) {
    using render::OutputFormat;
    EXPECT_EQ(render::format_of("a/b.PNG"), OutputFormat::png);
    EXPECT_EQ(render::format_of("b.svg"), OutputFormat::svg);
    EXPECT_EQ(render::format_of("b.Pdf"), OutputFormat::pdf);
    EXPECT_EQ(render::format_of("BILD.qua"), OutputFormat::picture_file);
    EXPECT_EQ(render::format_of("bild.bld"), OutputFormat::picture_file);
    EXPECT_FALSE(render::format_of("b.gif"));
    // A bare "png" has no dot and so no extension.
    EXPECT_FALSE(render::format_of("png"));
}

TEST(WriteScene, ScalesEvenlyAndCentresInTheBackground) {
    render::Scene scene;
    scene.width = 40;
    scene.height = 30;
    scene.palette[0] = 0x000000;
    scene.palette[4] = 0xAA0000;
    scene.palette[9] = 0x5555FF;
    scene.background = 0x102030;
    scene.items.emplace_back(render::FilledBox{0, 0, 20, 30, 4});
    // The right half, with two columns and one row of colours, so each colour covers 10 x 30
    // units.
    render::Image image{20, 0, 20, 30, 2, 1, {9, 0}};
    scene.items.emplace_back(image);

    test_support::TempDirectory directory;
    const std::string path = directory.file("scene.png");
    std::string error;
    // 40 x 30 doubled is 80 x 60, ten rows of background above and below.
    ASSERT_TRUE(
        render::write_scene(scene, path, render::OutputFormat::png, 80, 80, {1, 1, false}, error))
        << error;
    platform::PngPicture picture;
    ASSERT_TRUE(platform::read_png(path, picture, error)) << error;
    ASSERT_EQ(picture.width, 80);
    ASSERT_EQ(picture.height, 80);
    auto at = [&](int x, int y) { return picture.pixels[static_cast<std::size_t>(y * 80 + x)]; };
    EXPECT_EQ(at(20, 5), 0x102030u) << "above";
    EXPECT_EQ(at(20, 40), 0xAA0000u) << "the box";
    // Doubled, the image starts at x 40 and each column is 20 pixels wide: 50 lies in the first,
    // 70 in the second.
    EXPECT_EQ(at(50, 40), 0x5555FFu) << "the image's first column";
    EXPECT_EQ(at(70, 40), 0x000000u) << "its second";
    EXPECT_EQ(at(20, 75), 0x102030u) << "below";
    EXPECT_EQ(picture.pixel_size.x, 1u);
}

}  // namespace
