// Loading, selecting, showing and running masks.
#include "masks/mask_run.h"

#include <gtest/gtest.h>

#include <functional>

#include "input/taste.h"
#include "masks/fields.h"
#include "masks/registry.h"
#include "masks/screen.h"
#include "platform/frontend.h"
#include "platform/keyboard.h"
#include "tests/support/mask_fixture.h"

namespace {

using test_support::make_field;
using test_support::make_mask;

// Records the screen after every pass of an opening or closing effect.
struct PassRecorder : platform::Frontend {
    // Whole-screen copies, oldest first, each indexed from zero as row * 80 + column. front() is
    // the screen after the first pass and back() the screen after the last.
    std::vector<decltype(platform::text_screen.cells)> passes;
    void effect_pass() override { passes.push_back(platform::text_screen.cells); }
};

// Calls a check at every wait for input, then delivers the next key bytes.
struct CheckingFrontend : platform::Frontend {
    // May stay empty; wait_for_input then goes straight to the keys.
    std::function<void()> check;
    // One inner vector is delivered per wait. A special key takes two bytes, 0 and its scan code,
    // which belong in the same entry so that they arrive together.
    std::vector<std::vector<std::uint8_t>> keys;
    std::size_t next = 0;
    // The check runs before the bytes are queued, so it sees the screen exactly as the code under
    // test left it when it began to wait. When the entries run out the call throws, so a run that
    // waits more often than planned ends in an exception instead of waiting forever.
    void wait_for_input() override {
        if (check) check();
        if (next >= keys.size()) throw std::runtime_error("no more keys");
        for (std::uint8_t b : keys[next++]) platform::keyboard_buffer.bytes.push_back(b);
    }
};

// Compares only the character and ignores the attribute. The tests count 'A', which fills the
// images of make_mask, to see how much of a mask is on the screen.
int count_cells(const decltype(platform::text_screen.cells)& cells, std::uint8_t character) {
    int n = 0;
    for (const platform::Cell& c : cells) n += c.character == character;
    return n;
}

class MaskTest : public ::testing::Test {
  protected:
    // Goes through real files, so each test runs on masks that the loader itself has read. In the
    // registry they stand in the order of the definitions.
    void load(std::vector<masks::MaskDefinition> definitions) {
        test_support::write_maskendatei(dir.file("orbita"), std::move(definitions));
        masks::load_maskendatei(dir.file("orbita"));
    }
    // GoogleTest builds a new fixture object for each test, so no test meets the files of another.
    test_support::TempDirectory dir;
};

// A menu of three selection fields in a column; Up and Down wrap.
masks::MaskDefinition menu(const std::string& name, int column = 10, int row = 5) {
    // Kind 9 is the selection field. The last five numbers of a field are its links: the third is
    // Up, the fourth Down and the fifth Enter. Field 0 has Up 2 and Down 1, field 2 has Up 1 and
    // Down 0, which closes the ring; the other links name the field itself.
    return make_mask(
        name, column, row, 20, 6,
        {make_field(0, 9, 2, 2, 10, 0, 0, 2, 1, 0), make_field(1, 9, 2, 3, 10, 1, 1, 0, 2, 1),
         make_field(2, 9, 2, 4, 10, 2, 2, 1, 0, 2)});
}

TEST_F(MaskTest, SelectMaskMatchesNamesExactly) {
    test_support::fresh_pc("Enter\nEnter");
    load({make_mask("titel", 0, 0, 5, 5), make_mask("Titel", 0, 0, 5, 5),
          make_mask("menu", 0, 0, 5, 5)});
    EXPECT_EQ(masks::mask_registry.current_mask->name, "menu");  // the last mask after loading
    masks::select_mask("titel");
    // Compares addresses, not names: selecting must yield the registry's own object, here the
    // first one loaded.
    EXPECT_EQ(masks::mask_registry.current_mask, masks::mask_registry.masks[0].get());
    masks::select_mask("Titel");
    EXPECT_EQ(masks::mask_registry.current_mask->name, "Titel");
    // A missing name shows the message, waits for a key, and leaves the previous mask selected.
    bool message_seen = false;
    // The message is on the screen only while select_mask waits for the key, so it has to be
    // looked for from inside the wait.
    auto checking = std::make_unique<CheckingFrontend>();
    checking->check = [&] {
        message_seen = test_support::screen_row(12).find(
                           "Programmfehler, Maske \"titel \" nicht vorhanden") != std::string::npos;
    };
    // Just one key: a second wait would throw.
    checking->keys = {{platform::control::enter}};
    platform::set_frontend(std::move(checking));
    // The trailing blank counts, so this name matches neither "titel" nor "Titel".
    masks::select_mask("titel ");
    EXPECT_TRUE(message_seen);
    EXPECT_EQ(masks::mask_registry.current_mask->name, "Titel");
}

TEST_F(MaskTest, OpeningEffectGrowsFromTheCentre) {
    test_support::fresh_pc();
    load({make_mask("full", 0, 0, 80, 25), make_mask("one", 40, 12, 1, 1)});
    auto recorder = std::make_unique<PassRecorder>();
    // Ownership passes to set_frontend below, so this plain pointer is the way back to the
    // recordings. It is valid only while that frontend stays installed.
    PassRecorder* passes = recorder.get();
    platform::set_frontend(std::move(recorder));
    masks::show_mask("one");
    ASSERT_EQ(passes->passes.size(), 1u);  // a 1 x 1 mask in one pass
    // Drops the pass of "one", so that index 0 is the first pass of "full". The 'A' which "one"
    // left on the screen is at 12 * 80 + 40 = 1000, the very cell where "full" starts, so it does
    // not disturb the counts below.
    passes->passes.clear();
    masks::show_mask("full");
    // Column 41 has 40 columns to its left, and each pass uncovers one more of them.
    ASSERT_GE(passes->passes.size(), 40u);
    EXPECT_EQ(count_cells(passes->passes[0], 'A'), 1);
    EXPECT_EQ(passes->passes[0][12 * 80 + 40].character, 'A');  // column 41, row 13
    // Columns widen by one on each side per pass; rows follow in the ratio 25 to 80.
    EXPECT_EQ(count_cells(passes->passes[1], 'A'), 3 * 3);
    // Two columns a side correspond to 2 * 25 / 80 = 0.625 rows a side, which still shows as one
    // whole row, so the height stays at 3.
    EXPECT_EQ(count_cells(passes->passes[2], 'A'), 5 * 3);
    EXPECT_EQ(count_cells(passes->passes.back(), 'A'), 80 * 25);
}

TEST_F(MaskTest, ClosingEffectBringsBackTheSavedScreen) {
    test_support::fresh_pc();
    load({make_mask("full", 0, 0, 80, 25)});
    // The blank screen must be saved before the mask is shown, since it is what pop_screen brings
    // back.
    masks::push_screen();
    masks::show_mask("full");
    masks::mask_registry.current_mask =
        nullptr;  // no mask: the effect closes towards column 41, row 12
    auto recorder = std::make_unique<PassRecorder>();
    PassRecorder* passes = recorder.get();
    platform::set_frontend(std::move(recorder));
    masks::pop_screen();
    EXPECT_EQ(count_cells(platform::text_screen.cells, 'A'), 0);
    // With at least two passes, the first recorded one is an intermediate state and not yet the
    // finished screen.
    ASSERT_GE(passes->passes.size(), 2u);
    EXPECT_EQ(passes->passes.front()[0].character, ' ');  // the edges come back first
    EXPECT_EQ(passes->passes.front()[11 * 80 + 40].character, 'A');
    EXPECT_TRUE(masks::screen_state.screen_stack.empty());
    masks::pop_screen();  // an empty stack does nothing
}

struct RunCase {
    // The input script for fresh_pc, one key or mouse action per line; text in double quotes is
    // typed as characters.
    const char* keys;
    int exit_field;
    bool by_selection;
};

TEST_F(MaskTest, RunNavigatesAlongLinksAndEndsOnSelectionOrEsc) {
    const RunCase cases[] = {
        {"Down\nDown\nEnter", 2, true},
        {"Up\nEnter", 2, true},     // Up on the first field wraps to the last
        {"Down\nEsc", 1, false},    // Esc reports the field under the cursor
        {"click right", 0, false},  // the right button is Esc
        {"mouse 0 61\nclick left", 1, true},
        {"Down\n\"x\"", 1, true},  // on a selection field a character chooses it
        {"Down\nF1", 1, true},     // and so does any other special key
        {"Tab\nEsc", 0, false},
    };
    for (const RunCase& c : cases) {
        // A mask remembers the field where its last run ended, so each case loads it anew to start
        // on field 0. Otherwise the second case would start on field 2, where the first one ended,
        // and Up would lead to field 1 instead of 2.
        test_support::fresh_pc(c.keys);
        load({menu("menu")});
        const masks::RunResult result = masks::run_mask("menu");
        EXPECT_EQ(result.exit_field_number, c.exit_field) << c.keys;
        EXPECT_EQ(result.ended_by_selection, c.by_selection) << c.keys;
        EXPECT_EQ(count_cells(platform::text_screen.cells, 'A'), 0)
            << c.keys << ": the screen is restored";
    }
}

TEST_F(MaskTest, SecondRunStartsWhereTheFirstEnded) {
    // One script serves both runs: the first takes Down and Esc, the second only Enter. Had the
    // second run started on field 0, Enter would have chosen 0 instead of 1.
    test_support::fresh_pc("Down\nEsc\nEnter");
    load({menu("menu")});
    const masks::RunResult first = masks::run_mask("menu");
    EXPECT_EQ(first.exit_field_number, 1);
    EXPECT_FALSE(first.ended_by_selection);
    const masks::RunResult second = masks::run_mask("menu");
    EXPECT_EQ(second.exit_field_number, 1);
    EXPECT_TRUE(second.ended_by_selection);
}

TEST_F(MaskTest, ARunWithoutFieldsReportsFieldZeroWhateverTheRunBeforeIt) {
    // The final "x" is for "bild", which has no fields to choose from, so the key merely ends the
    // run.
    test_support::fresh_pc("Down\nDown\nEnter\n\"x\"");
    load({menu("menu"), make_mask("bild", 0, 0, 5, 5)});
    const masks::RunResult chosen = masks::run_mask("menu");
    EXPECT_EQ(chosen.exit_field_number, 2);
    // Field 2 from the run before must not show through in this result.
    const masks::RunResult looked_at = masks::run_mask("bild");
    EXPECT_EQ(looked_at.exit_field_number, 0);
    EXPECT_FALSE(looked_at.ended_by_selection);

    // With an empty registry there is no mask to show, and the script holds no further key for
    // this call.
    masks::reset_mask_registry();
    const masks::RunResult nothing_loaded = masks::run_mask("menu");
    EXPECT_EQ(nothing_loaded.exit_field_number, 0);
    EXPECT_FALSE(nothing_loaded.ended_by_selection);
}

TEST_F(MaskTest, SelectionFieldIsHighlightedWithTheCursorHidden) {
    test_support::fresh_pc();
    load({menu("menu")});
    auto checking = std::make_unique<CheckingFrontend>();
    // Both variables start with values that differ from the expected ones, so the test fails if
    // the check is never called.
    std::uint8_t attribute = 0;
    platform::CursorShape shape = platform::CursorShape::underline;
    checking->check = [&] {
        // Window offsets count from 0 while read_cell counts from 1: 10 + 2 = 12 and 5 + 2 = 7.
        attribute = platform::read_cell(12, 7).attribute;  // field 0 at window column 2, row 2
        shape = platform::text_screen.cursor_shape;
    };
    checking->keys = {{platform::control::esc}};
    platform::set_frontend(std::move(checking));
    masks::run_mask("menu");
    // Black on light grey, the reverse of the usual 0x07.
    EXPECT_EQ(attribute, 0x70);
    EXPECT_EQ(shape, platform::CursorShape::hidden);
    EXPECT_EQ(platform::text_screen.cursor_shape, platform::CursorShape::underline);
}

TEST_F(MaskTest, AfterARunTheFormerMaskAndFieldAreCurrentAgain) {
    test_support::fresh_pc("Down\nEnter");
    load({menu("menu"), menu("other")});
    // Makes a mask other than the one to be run current, so there is something to come back to.
    masks::select_mask("other");
    masks::Maske* before = masks::mask_registry.current_mask;
    // The two masks have identical fields, so only the address tells a field of "other" from its
    // twin in "menu".
    masks::Feld* field = masks::mask_registry.current_field;
    masks::run_mask("menu");
    EXPECT_EQ(masks::mask_registry.current_mask, before);
    EXPECT_EQ(masks::mask_registry.current_field, field);
}

TEST_F(MaskTest, TabMovesTheWindowUpToTheScreenEdge) {
    // After Tab the arrow keys move the window instead of the cursor, and Esc ends the whole run.
    test_support::fresh_pc("Tab\nRight\nRight\nDown\nEsc");
    load({menu("menu", 58, 18)});  // 20 wide, 6 high: one column and one row from the edges
    masks::run_mask("menu");
    const masks::Maske& m = *masks::mask_registry.masks[0];
    // Two Rights lead from 58 to 60 = 80 - 20, and one Down from 18 to 19 = 25 - 6, the largest
    // offsets at which the window still fits. The new position stays in the mask after the run.
    EXPECT_EQ(m.column, 60);
    EXPECT_EQ(m.row, 19);
    // The saved screen must come back complete, with nothing left at the old or the new place of
    // the window.
    EXPECT_EQ(count_cells(platform::text_screen.cells, 'A'), 0);
}

TEST_F(MaskTest, TheMoveMarkerBlinksInTheCornerWhileMoving) {
    test_support::fresh_pc();
    load({menu("menu")});
    auto checking = std::make_unique<CheckingFrontend>();
    std::vector<platform::Cell> corners;
    checking->check = [&] {
        // The position is read afresh at every wait because Down changes it. Adding 1 turns the
        // window's zero-based offset into the one-based place of its top left cell.
        const masks::Maske& m = *masks::mask_registry.masks[0];
        corners.push_back(platform::read_cell(m.column + 1, m.row + 1));
    };
    // Three entries for three waits: the check sees the window before Tab, after Tab, and after
    // Down has moved it.
    checking->keys = {
        {platform::control::tab}, {0, platform::scan::down}, {platform::control::esc}};
    platform::set_frontend(std::move(checking));
    masks::run_mask("menu");
    ASSERT_EQ(corners.size(), 3u);
    EXPECT_EQ(corners[0].character, 'A');
    // In the attribute 0x84 the top bit is blinking and the low digit 4 is red, on a black
    // background.
    EXPECT_EQ(corners[1], (platform::Cell{0x17, 0x84}));
    EXPECT_EQ(corners[2], (platform::Cell{0x17, 0x84}));  // moved down with the window
    EXPECT_EQ(masks::mask_registry.masks[0]->row, 6);
}

TEST_F(MaskTest, BooleanFieldSwitchesOnEnterAndMovesOnBlankStays) {
    // Field 1 boolean (kind 7) with Enter to field 2; field 2 selection.
    test_support::fresh_pc("Enter\n\" \"\n\" \"\nEsc");
    // Both fields are of kind 7. The last number of each is its Enter link: 2 for field 1 and 1
    // for field 2.
    load({make_mask(
        "form", 0, 0, 30, 5,
        {make_field(1, 7, 2, 2, 5, 1, 1, 1, 2, 2), make_field(2, 7, 2, 3, 5, 2, 2, 1, 2, 1)})});
    bool first = false, second = true;
    // The bind calls name a field by its number alone, so its mask has to be selected first.
    masks::select_mask("form");
    masks::bind_boolean_field(1, first);
    masks::bind_boolean_field(2, second);
    const masks::RunResult result = masks::run_mask("form");
    EXPECT_TRUE(first);   // Enter switched it and moved on to field 2
    // The second variable goes from true to false and back to true. Had a blank followed the Enter
    // link, the second one would have landed on field 1 and switched the first variable off again.
    EXPECT_TRUE(second);  // two blanks switched field 2 twice, staying on it
    EXPECT_EQ(result.exit_field_number, 2);
}

TEST(MaskLoadFailure, EndsWithTheRunTimeErrorCode) {
    test_support::TempDirectory dir;
    test_support::fresh_pc();
    // EXPECT_EXIT runs its statement in a child process, so the loader may end the program there
    // while this test goes on. The exit code and the text on standard error are then compared.
    EXPECT_EXIT(masks::load_maskendatei(dir.file("none")), ::testing::ExitedWithCode(2),
                "none.poy: file not found");
    test_support::write_file(dir.file("bad.poy"), "m\r\n0 0 0 x 1 0 1\r\n");
    // An image file is present, so the bad number in the ".poy" file is what ends the load.
    test_support::write_file(dir.file("bad.msk"), std::string(128, '\0'));
    EXPECT_EXIT(masks::load_maskendatei(dir.file("bad")), ::testing::ExitedWithCode(106),
                "bad.poy, mask \"m\", line 2: invalid number \"x\"");
    // An image whose records lie beyond the end of the ".msk" file is a short read.
    test_support::write_file(dir.file("short.poy"), "m\r\n0 0 0 80 25 0 1\r\n");
    // The 80 x 25 cells take exactly 4000 bytes, but images are counted in whole records: 32 * 128
    // = 4096 bytes, which is more than the file has.
    test_support::write_file(dir.file("short.msk"), std::string(4000, '\0'));
    EXPECT_EXIT(masks::load_maskendatei(dir.file("short")), ::testing::ExitedWithCode(100),
                "beyond the end");
    // This time no ".msk" file is written, so the message has to name that file and not the ".poy"
    // one.
    test_support::write_file(dir.file("nomsk.poy"), "m\r\n0 0 0 1 1 0 1\r\n");
    EXPECT_EXIT(masks::load_maskendatei(dir.file("nomsk")), ::testing::ExitedWithCode(2),
                "nomsk.msk: file not found");
}

TEST(MaskLoadFailure, TheReturningFormGivesTheErrorAndLeavesNoMasks) {
    test_support::TempDirectory dir;
    test_support::fresh_pc();
    test_support::write_maskendatei(dir.file("good"), {make_mask("m", 0, 0, 5, 5)});
    // An empty result means success. This good load comes first so that the failure below has a
    // mask to remove.
    ASSERT_FALSE(masks::try_load_maskendatei(dir.file("good")));
    ASSERT_EQ(masks::mask_registry.mask_count, 1);

    const struct {
        const char* what;
        std::string poy;
        int code;
        // Only a part is compared, because the full message may also hold the path of the
        // temporary directory.
        const char* message_part;
    } cases[] = {
        {"a field beyond its window", "m\r\n1 0 0 5 5 0 1\r\n 1 1 1 1 1 1 5 1 2 0 0 0 0 7 0\r\n",
         106, "bad.poy, mask \"m\", line 3: field 1 reaches outside the 5 x 5 window"},
        // An image read only when shown is checked at load, so that showing cannot fail later.
        {"a non-resident image beyond the end", "m\r\n0 0 0 80 25 0 0\r\n", 100,
         "bad.msk: the image of mask \"m\" (records 0 to 31) lies beyond the end"},
    };
    for (const auto& c : cases) {
        test_support::write_file(dir.file("bad.poy"), c.poy);
        // 4000 bytes hold 31 whole records (3968 bytes) and a piece of record 31. That is enough
        // for the 5 x 5 image of the first case but not for the 80 x 25 image of the second.
        test_support::write_file(dir.file("bad.msk"), std::string(4000, '\0'));
        std::optional<masks::LoadError> error = masks::try_load_maskendatei(dir.file("bad"));
        // Must be an ASSERT, since the lines below read through the optional.
        ASSERT_TRUE(error) << c.what;
        EXPECT_EQ(error->code, c.code) << c.what;
        EXPECT_NE(error->message.find(c.message_part), std::string::npos)
            << c.what << ": " << error->message;
        EXPECT_TRUE(masks::mask_registry.masks.empty()) << c.what;
        EXPECT_EQ(masks::mask_registry.current_mask, nullptr) << c.what;
    }
}

}  // namespace
