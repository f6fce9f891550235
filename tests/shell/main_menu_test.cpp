// The window's close button in the shell: the main menu's quit question over whatever text screen
// is up, which a no leaves as it was and a yes ends the program with exit code 0.
#include "shell/main_menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "input/taste.h"
#include "platform/process.h"
#include "platform/text_screen.h"
#include "tests/support/mask_fixture.h"

namespace {

struct Ended {
    int exit_code = 0;
};

class CloseQuestion : public ::testing::Test {
  protected:
    void TearDown() override {
        input::set_close_question(nullptr);
        platform::set_termination_hook(nullptr);
    }

    // A screen that a mask run might leave: text in a console window, a block cursor.
    static void draw_busy_screen() {
        platform::console_set_window(5, 3, 60, 20);
        platform::console_set_colours(14, 1);
        for (int row = 1; row <= 18; ++row)
            platform::console_write("Zeile " + std::to_string(row) + "\r\n");
        platform::set_cursor_shape(platform::CursorShape::block);
        platform::set_cursor_position(9, 7);
    }

    // The close button was clicked; the program then waits for a key in text mode.
    void click_and_wait(const std::string& key_script) {
        test_support::fresh_pc_observed(key_script, [this] { rows_at_waits_.push_back(row_12()); });
        draw_busy_screen();
        input::set_close_question(shell::ask_to_end_after_close_click);
        platform::close_button_clicked();
        input::read_taste();
    }

    static std::string row_12() { return test_support::screen_row(12); }

    std::vector<std::string> rows_at_waits_;
};

TEST_F(CloseQuestion, NoLeavesScreenCursorAndConsoleAsTheyWere) {
    test_support::fresh_pc();
    draw_busy_screen();
    const platform::TextScreen before = platform::text_screen;
    // q is no answer; n is; then the key the program waited for.
    click_and_wait("\"q\"\n\"n\"\n\"x\"");
    EXPECT_EQ(input::last_taste(), (input::Taste{'x', 0}));
    ASSERT_GE(rows_at_waits_.size(), 3u);
    EXPECT_NE(rows_at_waits_[0].find("Programm wirklich beenden ? j/n :"), std::string::npos)
        << rows_at_waits_[0];
    EXPECT_EQ(rows_at_waits_[0].find("Zeile"), std::string::npos) << "the box covers the row";
    EXPECT_NE(rows_at_waits_[1].find("j/n"), std::string::npos) << "q asks again";
    EXPECT_EQ(rows_at_waits_[2], test_support::screen_row(12)) << "the box is gone at the wait";
    const platform::TextScreen& after = platform::text_screen;
    EXPECT_TRUE(after.cells == before.cells);
    EXPECT_EQ(after.cursor_column, before.cursor_column);
    EXPECT_EQ(after.cursor_row, before.cursor_row);
    EXPECT_EQ(after.cursor_shape, before.cursor_shape);
    EXPECT_EQ(after.window_left, before.window_left);
    EXPECT_EQ(after.window_bottom, before.window_bottom);
    EXPECT_EQ(after.text_attribute, before.text_attribute);
    EXPECT_EQ(platform::close_request, platform::CloseRequest::none);
}

TEST_F(CloseQuestion, YesClearsTheScreenAndEndsWithExitCodeZero) {
    platform::set_termination_hook([](int exit_code) { throw Ended{exit_code}; });
    int exit_code = -1;
    try {
        click_and_wait("\"J\"");
    } catch (const Ended& ended) {
        exit_code = ended.exit_code;
    }
    EXPECT_EQ(exit_code, 0);
    EXPECT_EQ(row_12(), std::string(80, ' '));
    EXPECT_EQ(platform::read_cell(40, 12).attribute, 0x07);
}

}  // namespace
