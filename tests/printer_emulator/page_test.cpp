// The ink on a sheet: the laser fills its grid cell, a needle leaves a round dot 1/72 inch across.
#include "printer_emulator/page.h"

#include <gtest/gtest.h>

namespace {

using printer_emulator::InkPage;
using printer_emulator::Page;
using printer_emulator::Paper;
using printer_emulator::Printer;

long long ink_count(const InkPage& ink, int x0, int y0, int x1, int y1) {
    long long count = 0;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) count += ink.ink(x, y);
    return count;
}

TEST(Ink, ALaserDotIsItsCellAndANeedleDotARoundDotOneSeventySecondInchAcross) {
    Page laser(Printer::laser, Paper::a4);
    laser.set_dot(100, 200);
    laser.set_dot(laser.width() - 1, laser.height() - 1);
    const InkPage laser_ink = ink_of(laser);
    EXPECT_EQ(laser_ink.dpi, 300);
    EXPECT_EQ(laser_ink.width, laser.width());
    EXPECT_EQ(ink_count(laser_ink, 0, 0, laser_ink.width - 1, laser_ink.height - 1), 2);
    EXPECT_TRUE(laser_ink.ink(100, 200));
    EXPECT_TRUE(laser_ink.ink(laser.width() - 1, laser.height() - 1));

    // Needle dots on each of the three line phases: 10 pixels across at 720 dpi, centred on the
    // dot's grid cell, about π·5² pixels of ink.
    for (int gy : {300, 301, 302}) {
        Page needles(Printer::dot_matrix, Paper::a4);
        needles.set_dot(400, gy);
        const InkPage ink = ink_of(needles);
        EXPECT_EQ(ink.dpi, 720);
        const int cx = 3 * 400 + 1, cy = (10 * gy + 5) / 3;
        const long long all = ink_count(ink, 0, 0, ink.width - 1, ink.height - 1);
        EXPECT_EQ(ink_count(ink, cx - 6, cy - 6, cx + 6, cy + 6), all) << "row " << gy;
        EXPECT_NEAR(static_cast<double>(all), 78.5, 8) << "row " << gy;
        EXPECT_TRUE(ink.ink(cx, cy) && ink.ink(cx - 4, cy) && ink.ink(cx + 4, cy)) << "row " << gy;
        EXPECT_TRUE(ink.ink(cx, cy - 4) && ink.ink(cx, cy + 4)) << "row " << gy;
        EXPECT_FALSE(ink.ink(cx - 4, cy - 4) || ink.ink(cx + 4, cy + 4)) << "round, row " << gy;
    }
}

TEST(Ink, DotsOffTheSheetAreLost) {
    Page page(Printer::dot_matrix, Paper::letter);
    for (long long x : {-1LL, static_cast<long long>(page.width()), 1LL << 40}) page.set_dot(x, 10);
    page.set_dot(10, page.height());
    EXPECT_FALSE(page.inked());
    EXPECT_EQ(page.dot_count(), 0);
}

}  // namespace
