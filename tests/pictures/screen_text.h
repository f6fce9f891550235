// A check that the graphics screen shows a given text at a given place, in colour 15, and nothing
// else in its character row and one cell to either side.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/graphics_library.h"

namespace test_support {

// (x, y) is the pixel the text starts and stands on (justification 0, 0); the text is CP437.
inline ::testing::AssertionResult shows_text(int x, int y, const std::string& text) {
    namespace graph = platform::graph;
    const std::vector<std::uint8_t> screen = graph::framebuffer();
    graph::clear_device();
    graph::set_color(15);
    graph::set_text_justify(0, 0);
    graph::set_text_style(0, 0, 1);
    graph::out_text_xy(x, y, text);
    const std::vector<std::uint8_t> expected = graph::framebuffer();
    graph::graphics_library.framebuffer = screen;

    const int width = graph::screen_width_px(), height = graph::screen_height_px();
    const int left = std::max(0, x - 8),
              right = std::min(width - 1, x + 8 * static_cast<int>(text.size()) + 7);
    for (int row = std::max(0, y - 7); row <= std::min(height - 1, y); ++row) {
        for (int column = left; column <= right; ++column) {
            const std::size_t at = static_cast<std::size_t>(row) * static_cast<std::size_t>(width) +
                                   static_cast<std::size_t>(column);
            if (screen[at] != expected[at]) {
                return ::testing::AssertionFailure()
                       << "text \"" << text << "\" at (" << x << ", " << y << "): pixel (" << column
                       << ", " << row << ") is " << int{screen[at]} << ", expected "
                       << int{expected[at]};
            }
        }
    }
    return ::testing::AssertionSuccess();
}

}  // namespace test_support
