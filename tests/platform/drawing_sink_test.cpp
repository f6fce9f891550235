// The screen of any size and the drawing sink: what a renderer asks of the graphics library.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/graphics_library.h"

namespace platform::graph {
namespace {

// Every call as one line of text, in the order they came.
class TranscriptSink : public DrawingSink {
  public:
    std::vector<std::string> calls;
    void line(int x1, int y1, int x2, int y2, int colour) override {
        calls.push_back("line " + numbers({x1, y1, x2, y2, colour}));
    }
    void bar(int left, int top, int right, int bottom, int pattern, int colour) override {
        calls.push_back("bar " + numbers({left, top, right, bottom, pattern, colour}));
    }
    void text(int left, int top, int size, std::string_view cp437_text, int colour) override {
        calls.push_back("text " + numbers({left, top, size, colour}) + std::string(cp437_text));
    }

  private:
    static std::string numbers(std::initializer_list<int> values) {
        std::string text;
        for (int value : values) text += std::to_string(value) + " ";
        return text;
    }
};

class SizedScreenTest : public ::testing::Test {
  protected:
    void SetUp() override { reset_graphics_library(); }
    void TearDown() override { reset_graphics_library(); }
};

// A few operations of each kind, some running off the screen.
void draw_some() {
    set_color(3);
    line(-5, 2, 50, 20);
    rectangle(10, 10, 4, 30);
    set_fill_style(hatch_fill, 5);
    bar(90, 40, 200, -10);
    set_text_justify(0, 0);
    out_text_xy(20, 50, "n =\x81");
    const std::vector<int> xs{7, 8, 8}, ys{90, 95, 95};
    polyline(xs, ys);
}

TEST_F(SizedScreenTest, OpensAnySizeWithTheDefaultsOfAMode) {
    init_graph_sized(1234, 567);
    ASSERT_EQ(graph_result(), gr_ok);
    EXPECT_EQ(get_max_x(), 1233);
    EXPECT_EQ(get_max_y(), 566);
    EXPECT_EQ(get_max_color(), 15);
    EXPECT_EQ(framebuffer().size(), 1234u * 567u);
    EXPECT_EQ(graphics_library.fill_pattern, solid_fill);
}

TEST_F(SizedScreenTest, RefusesSidesOutsideOneTo16384) {
    for (auto [width, height] : {std::pair{0, 10}, {10, 0}, {16385, 10}, {10, -1}}) {
        init_graph_sized(width, height);
        EXPECT_EQ(graph_result(), gr_invalid_mode) << width << " x " << height;
        EXPECT_FALSE(graphics_open());
    }
}

TEST_F(SizedScreenTest, SinkHearsEachOperationAsDrawnAndLeavesThePixelsAlone) {
    init_graph_sized(160, 100);
    draw_some();
    const std::vector<std::uint8_t> without_sink = framebuffer();

    clear_device();
    TranscriptSink sink;
    set_drawing_sink(&sink);
    draw_some();
    set_drawing_sink(nullptr);
    EXPECT_EQ(framebuffer(), without_sink);
    // The rectangle comes as its four sides, the bar clipped to the screen, the polyline as its
    // pieces.
    const std::vector<std::string> expected = {
        "line -5 2 50 20 3 ",     "line 4 10 10 10 3 ", "line 10 10 10 30 3 ",
        "line 10 30 4 30 3 ",     "line 4 30 4 10 3 ",  "bar 90 0 159 40 7 5 ",
        "text 20 43 1 3 n =\x81", "line 7 90 8 95 3 ",  "line 8 95 8 95 3 ",
    };
    EXPECT_EQ(sink.calls, expected);

    line(0, 0, 5, 5);
    EXPECT_EQ(sink.calls.size(), expected.size()) << "a removed sink hears nothing";
}

}  // namespace
}  // namespace platform::graph
