// Figures: texts as wide in a PNG as on a PDF page, the layouts' shapes, the backgrounds, the
// physical size, the legend's numbers and the sheet's labels.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/png.h"
#include "render/scene_output.h"
#include "tests/support/pc_fixture.h"

namespace {

// The columns between the first and the last with a pixel brighter than half.
int inked_width(const platform::PngPicture& picture) {
    int first = picture.width, last = -1;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            if ((picture.pixels[static_cast<std::size_t>(y * picture.width + x)] >> 8 & 0xFF) >
                128) {
                first = std::min(first, x);
                last = std::max(last, x);
            }
    return last - first + 1;
}

platform::PngPicture read(const std::string& path) {
    platform::PngPicture picture;
    std::string error;
    EXPECT_TRUE(platform::read_png(path, picture, error, 4096)) << path << ": " << error;
    return picture;
}

TEST(FigureText, IsAsWideInAPngAsOnAPdfPage) {
    render::Scene scene;
    scene.width = 1280;
    scene.height = 700;
    scene.palette[15] = 0xFFFFFF;
    scene.items.emplace_back(render::Text{100, 100, 16, 16, "-0.0093923", 15});
    test_support::TempDirectory directory;
    std::string error;
    ASSERT_TRUE(render::write_scene(scene, directory.file("t.png"), render::OutputFormat::png, 1280,
                                    700, {}, error))
        << error;
    ASSERT_TRUE(render::write_scene(scene, directory.file("t.pdf"), render::OutputFormat::pdf, 1280,
                                    700, {}, error))
        << error;
    // The page is 1280 x 700 pixels of 1/96 inch.
    ASSERT_EQ(std::system(("pdftoppm -r 96 -singlefile -png '" + directory.file("t.pdf") + "' '" +
                           directory.file("page") + "'")
                              .c_str()),
              0);
    const int png_width = inked_width(read(directory.file("t.png")));
    const int pdf_width = inked_width(read(directory.file("page.png")));
    EXPECT_GT(png_width, 10 * 16 * 0.8);
    EXPECT_NEAR(png_width, pdf_width, 2);
}

}  // namespace
