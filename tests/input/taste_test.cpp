// read_taste: keys and mouse merged into one Taste stream.
#include "input/taste.h"

#include <gtest/gtest.h>

#include "platform/graphics_library.h"
#include "platform/keyboard.h"
#include "platform/mouse.h"
#include "platform/process.h"
#include "tests/support/input_fixture.h"

namespace {

using input::Taste;
namespace code = input::code;
// A Taste is a character and a code. A plain character has code 0; a named key has this value, 27,
// as its character and is told apart by its code, so Esc is {27, 27} and Enter {27, 13}.
constexpr std::uint8_t special = input::special_character;

struct KeyCase {
    const char* script;
    Taste expected;
};

TEST(ReadTaste, KeysAndButtonsBecomeTheirTaste) {
    // The codes as the keyboard service delivers them, written out: the table must agree.
    const KeyCase cases[] = {
        {"F10", {27, 68}},           {"\"a\"", {'a', 0}},      {"Tab", {27, 9}},
        {"Enter", {27, 13}},         {"click left", {27, 13}}, {"click right", {27, 27}},
        {"Esc", {27, 27}},           {"Backspace", {27, 8}},   {"Ctrl+PgUp", {27, 132}},
        {"\"\xC3\xA4\"", {0x84, 0}},  // ä in code page 437
    };
    for (const KeyCase& c : cases) {
        // Each case starts from fresh input, so nothing left over from one script can reach the
        // next; read_taste takes one event and last_taste hands it out.
        test_support::fresh_input(c.script);
        input::read_taste();
        EXPECT_EQ(input::last_taste(), c.expected) << c.script;
    }
}

TEST(ReadTaste, EveryNamedKeyArrivesAsItsCodeAndPrintsAsItsName) {
    for (const platform::NamedKey& key : platform::named_keys) {
        // The key's name itself serves as the script, so only keys that scripts can name take
        // part.
        if (!key.in_scripts) continue;
        test_support::fresh_input(std::string(key.name));
        input::read_taste();
        EXPECT_EQ(input::last_taste(), (Taste{special, key.code})) << key.name;
        EXPECT_EQ(::testing::PrintToString(input::last_taste()), key.name);
    }
    // A character prints in quotes and as UTF-8, the same form a script uses for it.
    EXPECT_EQ(::testing::PrintToString(Taste{0x84, 0}), "\"\xC3\xA4\"");
    // No key has code 0 together with character 27, so the printer falls back to the bare numbers.
    EXPECT_EQ(::testing::PrintToString(Taste{special, 0}), "{character 27, code 0}");
}

struct MotionCase {
    const char* script;
    std::vector<Taste> arrows;  // in order, before the final Esc
};

// The threshold is 60 on each axis. Two motions of 40 show the sum being kept: the first leaves 40
// and gives nothing, the second makes 80 and gives one Right. In the last case -100 gives a single
// Left, and the 30 on the other axis stays below the threshold.
TEST(ReadTaste, MouseMotionBecomesArrowsPastTheThreshold) {
    const Taste right{special, code::right}, left{special, code::left}, up{special, code::up},
        down{special, code::down};
    const MotionCase cases[] = {
        {"mouse 60 0\nEsc", {}},       // exactly the threshold gives nothing
        {"mouse 61 0\nEsc", {right}},  // one more gives Right
        {"mouse 0 -65\nEsc", {up}},    // upward motion counts negative
        {"mouse 70 70\nEsc",
         {down, right}},  // a tie goes to the vertical axis, the other sum stays
        {"mouse 40 0\nmouse 40 0\nEsc", {right}},  // slow motion adds up across calls
        {"mouse -100 30\nEsc", {left}},
    };
    for (const MotionCase& c : cases) {
        test_support::fresh_input(c.script);
        std::vector<Taste> arrows;
        // Esc is the only way out of this loop, so every script in the table has to end with it.
        for (;;) {
            input::read_taste();
            if (input::last_taste().code == code::esc) break;
            arrows.push_back(input::last_taste());
        }
        EXPECT_EQ(arrows, c.arrows) << c.script;
    }
}

TEST(ReadTaste, WithoutAMouseOnlyKeysArrive) {
    test_support::fresh_input("mouse 100 0\nclick left\n\"x\"");
    // The flag is cleared after fresh_input and before detect_mouse, which has to run again for
    // the change to count. The motion of 100 would otherwise give Right before the x.
    platform::mouse_driver.installed = false;
    input::detect_mouse();
    input::read_taste();
    EXPECT_EQ(input::last_taste(), (Taste{'x', 0}));
}

TEST(ReadTaste, BothButtonsPressedGiveLeftThenRight) {
    test_support::fresh_input();
    // The right button is pressed first, yet Enter, the left button's Taste, is read first: the
    // order is fixed and does not follow the presses.
    platform::mouse_add_press(1);
    platform::mouse_add_press(0);
    input::read_taste();
    EXPECT_EQ(input::last_taste().code, code::enter);
    input::read_taste();
    EXPECT_EQ(input::last_taste().code, code::esc);
}

// The close button's first click is asked about where the program would wait in text mode; a
// waiting key goes first, and a graphics screen keeps the click for the next wait in text mode.
TEST(ReadTaste, AClickOfTheCloseButtonIsAskedAtTheNextWaitInTextMode) {
    // Static, because a lambda without captures can still reach it; it is set to 0 separately
    // since a static keeps its value if the test is repeated in one process.
    static int asked = 0;
    asked = 0;
    input::set_close_question([] {
        ++asked;
        EXPECT_EQ(platform::close_request, platform::CloseRequest::asking);
    });
    test_support::fresh_input("\"x\"\n\"y\"\n\"z\"");
    // This key is already waiting, while x, y and z come from the script only when a read has to
    // wait, one for each of the three later reads.
    platform::keyboard_push_character('a');
    platform::close_button_clicked();
    input::read_taste();
    EXPECT_EQ(input::last_taste(), (Taste{'a', 0}));
    EXPECT_EQ(asked, 0) << "a waiting key is no wait";

    int driver = platform::graph::detect, mode = 0;
    platform::graph::init_graph(driver, mode, "");
    input::read_taste();
    EXPECT_EQ(input::last_taste(), (Taste{'x', 0}));
    EXPECT_EQ(asked, 0) << "no question over a graphics screen";
    EXPECT_EQ(platform::close_request, platform::CloseRequest::pending);
    // With the graphics screen gone, the click still pending is asked about in the next read,
    // which then delivers y as well.
    platform::graph::reset_graphics_library();

    input::read_taste();
    EXPECT_EQ(input::last_taste(), (Taste{'y', 0}));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(platform::close_request, platform::CloseRequest::none);
    input::read_taste();
    EXPECT_EQ(asked, 1) << "one click, one question";
    // The question outlives the test unless it is taken away, and would then count clicks made in
    // later tests.
    input::set_close_question(nullptr);
}

TEST(KeyWaiting, DiscardDropsWaitingKeysOnly) {
    test_support::fresh_input("\"z\"");
    // Both kinds of key, character and extended, go into the waiting queue; the scripted z is not
    // in it yet and so survives the discard.
    platform::keyboard_push_character('a');
    platform::keyboard_push_extended(platform::scan::up);
    EXPECT_TRUE(input::key_waiting());
    input::discard_waiting_keys();
    EXPECT_FALSE(input::key_waiting());
    input::read_taste();
    EXPECT_EQ(input::last_taste(), (Taste{'z', 0}));
}

TEST(KeyWaiting, APolledEventArrivesAtTheCountedTest) {
    test_support::fresh_input("poll 3 Esc\n\"q\"");
    input::read_taste();  // arms the poll, then delivers q
    EXPECT_EQ(input::last_taste(), (Taste{'q', 0}));
    // Each call of key_waiting counts as one test: the first two find nothing, and the third
    // brings the Esc that the next read takes.
    EXPECT_FALSE(input::key_waiting());
    EXPECT_FALSE(input::key_waiting());
    EXPECT_TRUE(input::key_waiting());
    input::read_taste();
    EXPECT_EQ(input::last_taste(), (Taste{special, code::esc}));
}

TEST(MouseRange, OnlyOrderedNonNegativeRangesReachTheDriver) {
    test_support::fresh_input();
    input::mouse_set_x_range(0, 639);
    // Minimum above maximum here and a negative minimum in the next call: both are refused whole,
    // so the vertical range stays at 0 to 199.
    input::mouse_set_y_range(10, 5);
    input::mouse_set_y_range(-1, 5);
    EXPECT_EQ(platform::mouse_driver.range_x_max, 639);
    EXPECT_EQ(platform::mouse_driver.range_y_min, 0);
    EXPECT_EQ(platform::mouse_driver.range_y_max, 199);
}

}  // namespace
