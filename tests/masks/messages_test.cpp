// The message box, the waiting message and the j/n question.
#include "masks/messages.h"

#include <gtest/gtest.h>

#include "masks/screen.h"
#include "platform/text_screen.h"
#include "tests/support/mask_fixture.h"

namespace {

// The last case sends keys, clicks and a wrong letter first; the question has to pass over them
// all and wait for the j.
TEST(AskYesNo, OnlyJAndNAnswer) {
    const struct {
        const char* keys;
        bool answer;
    } cases[] = {
        {"\"j\"", true},
        {"\"J\"", true},
        {"\"n\"", false},
        {"\"N\"", false},
        {"Enter\nEsc\nclick left\nclick right\n\"x\"\nF1\n\"j\"", true},
    };
    for (const auto& c : cases) {
        test_support::fresh_pc(c.keys);
        EXPECT_EQ(masks::ask_yes_no("Programm wirklich beenden"), c.answer) << c.keys;
        // The question must take its own saved screen off the stack again.
        EXPECT_TRUE(masks::screen_state.screen_stack.empty());
    }
}

TEST(MessageBox, RedFramedBoxAcrossTheMiddle) {
    test_support::fresh_pc();
    masks::show_message_box("Hallo");
    // substr counts from 0, so the frame runs from column 3 to 78: two corners and 74 double
    // lines.
    EXPECT_EQ(test_support::screen_row(11).substr(2, 76),
              "\xC9" + std::string(74, '\xCD') + "\xBB");
    EXPECT_EQ(test_support::screen_row(12).substr(2, 10), "\xBA Hallo   ");
    EXPECT_EQ(test_support::screen_row(13).substr(2, 1), "\xC8");
    // Bright white on red.
    EXPECT_EQ(platform::read_cell(5, 12).attribute, 0x4F);
    EXPECT_EQ(platform::text_screen.text_attribute, 0x07);  // back to the remembered colours
    // The box stays up until the caller removes it.
    masks::pop_screen();
    EXPECT_EQ(test_support::screen_row(12), std::string(80, ' '));
}

TEST(MessageBox, LongTextsRunOnIntoTheNextRow) {
    test_support::fresh_pc();
    masks::show_message_box(std::string(80, 'x'));
    // The text starts in column 5, so 76 of its 80 characters reach the right edge and the other 4
    // open the next row.
    EXPECT_EQ(test_support::screen_row(12).substr(4), std::string(76, 'x'));
    EXPECT_EQ(test_support::screen_row(13).substr(0, 4), "xxxx");
}

TEST(ShowMessage, WaitsForAnyKeyAndRestoresTheScreen) {
    test_support::fresh_pc("click left");
    // A marked cell beneath the box; both its character and its colour have to survive.
    platform::write_cell(40, 12, platform::Cell{'#', 0x1E});
    masks::show_message("Datei X nicht gefunden !\x07");
    EXPECT_EQ(platform::read_cell(40, 12), (platform::Cell{'#', 0x1E}));
}

}  // namespace
