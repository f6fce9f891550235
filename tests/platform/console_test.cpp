// Console output in the text window: wrapping, scrolling, line insert and delete, the bell.
#include <gtest/gtest.h>

#include "platform/text_screen.h"
#include "tests/support/pc_fixture.h"

namespace {

using platform::read_cell;

TEST(Console, WritesWrapAtTheWindowEdgeAndScrollInsideIt) {
    test_support::fresh_platform();
    platform::write_cell(1, 1, {'#', 0x07});  // outside the window: never touched
    // Five columns by two rows: thirteen characters need three rows, which forces one scroll.
    // Column 11 is index 10 in the row strings below.
    platform::console_set_window(11, 3, 15, 4);
    platform::console_set_colours(14, 1);
    platform::console_write("abcdefghijklm");
    // abcde / fghij, then klm scrolls the window: fghij / klm
    EXPECT_EQ(test_support::screen_row(3).substr(10, 5), "fghij");
    EXPECT_EQ(test_support::screen_row(4).substr(10, 5), "klm  ");
    // Background 1 in the high four bits and foreground 14 in the low four give 0x1E.
    EXPECT_EQ(read_cell(11, 3).attribute, 0x1E);
    EXPECT_EQ(read_cell(1, 1).character, '#');
    // The cursor is counted from the window's corner: column 4, row 2 here is screen column 14,
    // row 4.
    EXPECT_EQ(platform::console_column(), 4);
    EXPECT_EQ(platform::console_row(), 2);
}

TEST(Console, LastCellOfTheScreenScrollsTheScreen) {
    test_support::fresh_platform();
    platform::console_goto(80, 25);
    platform::console_write("xy");
    // The x fills the last cell, and moving on from there scrolls it up to row 24 before y lands
    // in column 1.
    EXPECT_EQ(read_cell(80, 24).character, 'x');
    EXPECT_EQ(read_cell(1, 25).character, 'y');
}

TEST(Console, InsertAndDeleteLineMoveTheRowsBelowTheCursor) {
    test_support::fresh_platform();
    platform::console_set_window(1, 1, 80, 3);
    platform::console_write("1\r\n2\r\n3");
    platform::console_goto(1, 2);
    platform::console_insert_line();
    EXPECT_EQ(test_support::screen_row(2)[0], ' ');
    // The insertion pushes 3 out of the three-row window, so the later deletion brings up a blank
    // row 3.
    EXPECT_EQ(test_support::screen_row(3)[0], '2');
    platform::console_goto(1, 1);
    platform::console_delete_line();
    EXPECT_EQ(test_support::screen_row(1)[0], ' ');
    EXPECT_EQ(test_support::screen_row(2)[0], '2');
    EXPECT_EQ(test_support::screen_row(3)[0], ' ');
}

TEST(Console, TheBellTakesNoCell) {
    test_support::fresh_platform();
    // The literal is split because a hex escape takes every hex digit after it: joined, \x07b
    // would be one character.
    platform::console_write(
        "a\x07"
        "b");
    EXPECT_EQ(test_support::screen_row(1).substr(0, 3), "ab ");
}

TEST(Console, ColoursAboveFifteenBlink) {
    test_support::fresh_platform();
    platform::console_set_colours(16 + 4, 1);
    // Colour 20 sets the blink bit: 0x80 + 1 * 16 + 4 = 0x94.
    EXPECT_EQ(platform::text_screen.text_attribute, 0x94);
}

}  // namespace
