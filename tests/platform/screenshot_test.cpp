// Where PrtSc files go: ORBITA_SCREENSHOTS, taken as it stood at the start, or screenshots/ of the
// start directory; and the pHYs ratio of each screen size.
#include "platform/screenshot.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

namespace fs = std::filesystem;

TEST(ScreenshotFolder, TheChosenFolderOrScreenshotsOfTheStartDirectory) {
    unsetenv("ORBITA_SCREENSHOTS");
    EXPECT_EQ(platform::screenshot_folder(), fs::current_path() / "screenshots");
    setenv("ORBITA_SCREENSHOTS", "shots/today", 1);
    EXPECT_EQ(platform::screenshot_folder(), fs::current_path() / "shots/today")
        << "a relative folder is fixed at the start";
    setenv("ORBITA_SCREENSHOTS", "/tmp/orbita shots", 1);
    EXPECT_EQ(platform::screenshot_folder(), fs::path("/tmp/orbita shots"));
    unsetenv("ORBITA_SCREENSHOTS");
}

TEST(FourByThreePixelSize, EveryModeFillsA4To3Screen) {
    struct Case {
        int width_px, height_px;
        std::uint32_t x, y;
    };
    for (const Case c : {Case{640, 350, 48, 35}, Case{640, 480, 1, 1}, Case{640, 200, 12, 5},
                         Case{720, 400, 27, 20}, Case{1440, 1080, 1, 1}, Case{0, 0, 0, 0}}) {
        const platform::PngPixelSize size =
            platform::four_by_three_pixel_size(c.width_px, c.height_px);
        EXPECT_EQ(size.x, c.x) << c.width_px << " x " << c.height_px;
        EXPECT_EQ(size.y, c.y) << c.width_px << " x " << c.height_px;
        EXPECT_FALSE(size.per_metre);
    }
}

}  // namespace
