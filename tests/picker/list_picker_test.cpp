// The list picker driven by key scripts over temporary drives: paging, the highlight's limits,
// drives, subdirectories, a typed name, the window's look, and the extension split.
#include "picker/list_picker.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "input/taste.h"
#include "masks/screen.h"
#include "platform/dos_files.h"
#include "platform/text_screen.h"
#include "tests/support/mask_fixture.h"

namespace {

namespace fs = std::filesystem;
namespace dos = platform::dos;

// Drives C: and D: over temporary directories; A:, B: and E: to G: have no disk.
class PickerTest : public ::testing::Test {
  protected:
    // The picker state is global. Without the reset, a last good directory left by one test would
    // become the fallback in the next.
    void SetUp() override {
        picker::picker_state = picker::PickerState{};
        // The map is indexed by letter, A being 0, so C: is entry 2 and D: entry 3. The entries
        // left empty are the drives without a disk.
        dos::DriveMap map{};
        map['C' - 'A'] = c_.path();
        map['D' - 'A'] = d_.path();
        dos::configure_dos_files(map);
    }
    // Runs before the temporary directories are destroyed, so no drive is left pointing at a
    // deleted directory.
    void TearDown() override { dos::configure_dos_files(dos::DriveMap{}); }

    // The files are empty because only their names matter here. An existing directory is accepted,
    // which lets this fill the drive roots as well.
    static void make_files(const std::string& directory, const std::vector<std::string>& names) {
        fs::create_directories(directory);
        for (const std::string& name : names) test_support::write_file(directory + "/" + name, "");
    }
    // The usual tree: C:\BILDER\ with two pictures, a picture and a text in C:\, one on D:\.
    void make_tree() {
        make_files(c_.file("BILDER"), {"B1.BLD", "B2.BLD"});
        make_files(c_.path(), {"ROOT.BLD", "NOTE.TXT"});
        make_files(d_.path(), {"D1.BLD"});
    }
    // Runs one pick from a fresh machine and key script. The result starts as "unchanged", so a
    // pick that never writes it can be told from one that ends with an empty name.
    static std::string pick(const std::string& script, const std::string& start = "",
                            const std::string& pattern = "*.BLD") {
        test_support::fresh_pc(script);
        std::string result = "unchanged";
        picker::pick_file("Titel", start, pattern, result);
        return result;
    }

    test_support::TempDirectory c_;
    test_support::TempDirectory d_;
};

// The name shown in a slot of the page, without the leading blank.
std::string slot_name(int slot) {
    // Slots fill downwards, seven to a column, with columns 15 cells apart; the 7 added to both
    // values is the window's offset on the screen. Slot 27 is in column 3, row 6, so its text
    // starts at index 3 * 15 + 13 = 58 of screen row 6 + 11 = 17.
    const int column = (slot / 7) * 15 + 6 + 7;
    const int row = slot % 7 + 4 + 7;
    std::string text = test_support::screen_row(row).substr(static_cast<std::size_t>(column), 13);
    // In an empty slot the search finds nothing and returns npos; adding 1 wraps to 0, which gives
    // an empty string.
    return text.substr(0, text.find_last_not_of(' ') + 1);
}

// The zero-padded number makes alphabetical order the same as numerical order for 0 to 39, so a
// test can tell a file's place in the list from its name.
std::string numbered(int i) {
    char name[16];
    std::snprintf(name, sizeof name, "N%02d.BLD", i);
    return name;
}

// A page has 28 slots, so with 40 files the last page starts at 40 - 28 = 12 and shows N12 to N39,
// repeating part of the first. A further PgDn stays there, and PgUp from 12 stops at 0 instead of
// going negative.
TEST_F(PickerTest, PagesOverlapAtTheEndOfTheList) {
    std::vector<std::string> names;
    for (int i = 0; i < 40; ++i) names.push_back(numbered(i));
    make_files(c_.path(), names);

    std::vector<std::pair<std::string, std::string>> pages;  // slot 0 and slot 27 at each wait
    // The observer runs at each wait for a key, before that key takes effect. Five keys therefore
    // give five pairs, the first being the page as it opened.
    test_support::fresh_pc_observed("PgDn\nPgDn\nPgUp\nPgUp\nEsc",
                                    [&] { pages.emplace_back(slot_name(0), slot_name(27)); });
    std::string result;
    picker::pick_file("Titel", "", "*.BLD", result);

    const std::vector<std::pair<std::string, std::string>> expected = {
        {numbered(0), numbered(27)}, {numbered(12), numbered(39)}, {numbered(12), numbered(39)},
        {numbered(0), numbered(27)}, {numbered(0), numbered(27)},
    };
    EXPECT_EQ(pages, expected);
    EXPECT_EQ(result, "");
}

// Five files fill slots 0 to 4 of the first column. A move past either end lands on the nearest
// used slot: Left from slot 2 would be -5 and goes to 0. The last case shows that keys without a
// meaning here leave the highlight on slot 2.
TEST_F(PickerTest, HighlightStaysOnUsableSlots) {
    make_files(c_.path(), {"A.BLD", "B.BLD", "C.BLD", "D.BLD", "E.BLD"});
    const struct {
        const char* keys;
        const char* picked;
    } cases[] = {
        {"Down\nDown\nDown\nDown\nDown\nEnter", "C:\\E.BLD"},  // Down from slot 4 stays
        {"Right\nEnter", "C:\\E.BLD"},                         // Right from slot 0 goes to 4
        {"Right\nUp\nEnter", "C:\\D.BLD"},
        {"Up\nEnter", "C:\\A.BLD"},
        {"Down\nDown\nLeft\nEnter", "C:\\A.BLD"},
        {"PgDn\nDown\nPgUp\nEnter", "C:\\A.BLD"},  // one page only; paging goes back to slot 0
        {"Down\nDown\n\"x\"\nF1\nTab\nEnter", "C:\\C.BLD"},
    };
    for (const auto& c : cases) EXPECT_EQ(pick(c.keys), c.picked) << c.keys;
}

TEST_F(PickerTest, SubdirectoriesComeFirstAndDotDotLeadsUp) {
    make_tree();
    // An empty start means the current directory, so the picker opens in BILDER.
    ASSERT_EQ(dos::change_dir("C:\\BILDER"), dos::DosError::none);

    std::vector<std::string> first_page;
    test_support::fresh_pc_observed("Down\nEnter\nDown\nEnter", [&] {
        if (first_page.empty()) {
            for (int slot = 0; slot < 5; ++slot) first_page.push_back(slot_name(slot));
        }
    });
    std::string result;
    // The lower-case pattern has to match the upper-case names.
    picker::pick_file("Titel", "", "*.bld", result);

    EXPECT_EQ(first_page, (std::vector<std::string>{".\\", "..\\", "B1.BLD", "B2.BLD", ""}));
    EXPECT_EQ(result, "C:\\ROOT.BLD");
    // The directory is remembered with its trailing backslash, and it is the one the file was
    // picked from, not the one the picker started in.
    EXPECT_EQ(picker::picker_state.last_good_directory, "C:\\");
    std::string directory;
    // Drive 0 stands for the current drive.
    dos::get_dir(0, directory);
    EXPECT_EQ(directory, "C:\\BILDER");  // the process stayed where it was
}

TEST_F(PickerTest, DriveLettersInEitherCaseAndFallbackToTheLastGoodDirectory) {
    make_tree();
    const struct {
        const char* keys;
        const char* start;
        const char* last_good;
        const char* picked;
    } cases[] = {
        {"\"d\"\nEnter", "", "", "D:\\D1.BLD"},
        {"\"D\"\nEnter", "", "", "D:\\D1.BLD"},
        {"\"d\"\n\"c\"\nDown\nEnter", "", "", "C:\\ROOT.BLD"},
        // No disk in E: or A:: the directory shown before comes back.
        {"\"e\"\nDown\nDown\nEnter", "C:\\BILDER", "", "C:\\BILDER\\B1.BLD"},
        {"\"A\"\nDown\nEnter", "", "", "C:\\ROOT.BLD"},
        // A start directory that cannot be entered: the last good one, or else the current one.
        {"Down\nDown\nEnter", "X:\\", "C:\\BILDER\\", "C:\\BILDER\\B1.BLD"},
        {"Down\nEnter", "C:\\NOWHERE", "", "C:\\ROOT.BLD"},
    };
    for (const auto& c : cases) {
        // Set afresh for each case, because a successful pick overwrites it and would change the
        // next case's fallback.
        picker::picker_state.last_good_directory = c.last_good;
        EXPECT_EQ(pick(c.keys, c.start), c.picked) << c.keys;
        // The current drive has to be C again even after a pick from D:.
        EXPECT_EQ(dos::current_drive(), 'C') << c.keys;
    }
}

TEST_F(PickerTest, FileOnAnotherDriveLeavesTheProcessWhereItWas) {
    make_tree();
    make_files(d_.file("SUB"), {"S.BLD"});
    ASSERT_EQ(dos::change_dir("C:\\BILDER"), dos::DosError::none);

    // D:\ lists SUB\ before D1.BLD; enter it and pick S.BLD after ".\" and "..\".
    EXPECT_EQ(pick("\"d\"\nEnter\nDown\nDown\nEnter"), "D:\\SUB\\S.BLD");
    // DOS keeps a current directory for each drive, so both are checked: browsing into D:\SUB must
    // not leave D: there, even though C: is current again.
    std::string c_directory, d_directory;
    dos::get_dir('C', c_directory);
    dos::get_dir('D', d_directory);
    EXPECT_EQ(dos::current_drive(), 'C');
    EXPECT_EQ(c_directory, "C:\\BILDER");
    EXPECT_EQ(d_directory, "D:\\");
}

TEST_F(PickerTest, NewNameStartsFromTheDirectoryText) {
    make_tree();
    const struct {
        const char* keys;
        const char* start;
        const char* result;
    } cases[] = {
        {"\"n\"\nEnter", "c:\\bilder\\", "C:\\BILDER\\"},
        {"\"N\"\n\"bild1\"\nEnter", "C:\\BILDER", "C:\\BILDER\\BILD1"},
        {"\"n\"\nBackspace\nBackspace\nBackspace\n\"neu.bld\"\nEsc", "C:\\BILDER",
         "C:\\BILDNEU.BLD"},
        {"\"n\"\n\"x  \"\nEnter", "", "C:\\X"},  // trailing blanks are dropped
    };
    for (const auto& c : cases) EXPECT_EQ(pick(c.keys, c.start), c.result) << c.keys;
}

// The typed name's editor runs in white on black; the caller gets its attribute back, but the
// current colours that later editors and messages return to stay white on black.
TEST_F(PickerTest, NewNameRestoresTheAttributeButNotTheCurrentColours) {
    make_tree();
    test_support::fresh_pc("\"n\"\nEnter");
    // Foreground 14 on background 1 makes the attribute 1 * 16 + 14 = 0x1E, the value expected
    // back below.
    masks::set_colours(14, 1);
    std::string result;
    picker::pick_file("Titel", "", "*.BLD", result);

    EXPECT_EQ(result, "C:\\");
    EXPECT_EQ(platform::text_screen.text_attribute, 0x1E);
    EXPECT_EQ(masks::screen_state.text_foreground, 15);
    EXPECT_EQ(masks::screen_state.text_background, 0);
}

TEST_F(PickerTest, EscGivesNothingAndRestoresTheCallersScreen) {
    make_tree();
    test_support::fresh_pc("Down\nEsc");
    masks::set_colours(14, 1);
    // The window, cursor and colours get unusual values, so that a picker which merely reset them
    // to defaults would fail.
    platform::console_set_window(2, 3, 40, 10);
    platform::set_cursor_position(5, 6);
    // A copy, not a reference; otherwise the comparison below would set the screen against itself.
    const auto cells = platform::text_screen.cells;

    std::string result = "old";
    picker::pick_file("Titel", "", "*.BLD", result);

    EXPECT_EQ(result, "");
    EXPECT_TRUE(platform::text_screen.cells == cells);
    // The screen saved on opening must also be taken off the stack, or each cancelled pick would
    // leave one behind.
    EXPECT_TRUE(masks::screen_state.screen_stack.empty());
    EXPECT_EQ(input::last_taste(), (input::Taste{input::special_character, 0}));
    const platform::TextScreen& s = platform::text_screen;
    EXPECT_EQ(s.text_attribute, 0x1E);
    // Without the name editor the current colours come back too, in contrast to the test above.
    EXPECT_EQ(masks::screen_state.text_foreground, 14);
    EXPECT_EQ(masks::screen_state.text_background, 1);
    EXPECT_EQ((std::vector<int>{s.window_left, s.window_top, s.window_right, s.window_bottom}),
              (std::vector<int>{2, 3, 40, 10}));
    EXPECT_EQ(s.cursor_column, 5);
    EXPECT_EQ(s.cursor_row, 6);
    EXPECT_EQ(s.cursor_shape, platform::CursorShape::underline);
}

TEST_F(PickerTest, EmptyPageWhenEvenTheLastGoodDirectoryIsGone) {
    make_tree();
    picker::picker_state.last_good_directory = "C:\\BILDER\\";
    // With the directory behind C: gone, the start, the last good directory and the current one
    // all fail, which leaves the picker nothing to list.
    fs::remove_all(c_.path());

    std::vector<std::string> first_slots;
    std::vector<std::pair<int, int>> cursors;  // the highlight stays on slot 0 of the empty page
    // Enter on an empty slot picks nothing and the picker goes on waiting. That gives four waits
    // on the empty page, and a fifth after "d" has brought up D:\.
    test_support::fresh_pc_observed("Enter\nDown\nUp\n\"d\"\nEnter", [&] {
        first_slots.push_back(slot_name(0));
        cursors.emplace_back(platform::text_screen.cursor_column, platform::text_screen.cursor_row);
    });
    std::string result;
    picker::pick_file("Titel", "C:\\NOWHERE", "*.BLD", result);

    EXPECT_EQ(first_slots, (std::vector<std::string>{"", "", "", "", "D1.BLD"}));
    // Column 6 + 7 = 13 and row 4 + 7 = 11 are the screen position of slot 0.
    EXPECT_EQ(cursors, (std::vector<std::pair<int, int>>(5, {13, 11})));
    EXPECT_EQ(result, "D:\\D1.BLD");
    EXPECT_EQ(dos::current_drive(), 'C');
}

TEST_F(PickerTest, WindowFrameTitleHintAndColours) {
    make_tree();
    // Keeps the checks to the first wait. The final expectation on it makes the test fail if the
    // observer never ran, when the checks inside would have been skipped silently.
    bool seen = false;
    test_support::fresh_pc_observed("Esc", [&] {
        if (seen) return;
        seen = true;
        // Turns a window row into its 65 characters. Window column 1 is screen column 8, which is
        // index 7 in the row's text.
        auto row = [](int y) { return test_support::screen_row(y + 7).substr(7, 65); };
        const std::string h14(14, '\xC4');
        EXPECT_EQ(row(1), "\xC9" + std::string(63, '\xCD') + "\xBB");
        EXPECT_EQ(row(2), "\xBA Titel" + std::string(57, ' ') + "\xBA");
        // The top rule's branches line up with the column separators: three cells for the drives,
        // then four name columns of 14, the width of h14 and b14.
        EXPECT_EQ(row(3), "\xC7\xC4\xC4\xC4\xC2" + h14 + "\xC2" + h14 + "\xC2" + h14 + "\xC2" +
                              h14 + "\xB6");
        const std::string b14(14, ' ');
        EXPECT_EQ(row(4),
                  "\xBA A \xB3 BILDER\\      \xB3" + b14 + "\xB3" + b14 + "\xB3" + b14 + "\xBA");
        EXPECT_EQ(row(5),
                  "\xBA B \xB3 ROOT.BLD     \xB3" + b14 + "\xB3" + b14 + "\xB3" + b14 + "\xBA");
        // Angle brackets mark the drive being shown; the others have blanks in their place.
        EXPECT_EQ(row(6).substr(0, 5), "\xBA<C>\xB3");
        EXPECT_EQ(row(11), "\xC7\xC4\xC4\xC4\xC1" + h14 + "\xC1" + h14 + "\xC1" + h14 + "\xC1" +
                               h14 + "\xB6");
        // The FILE line shows the full path of the highlighted entry, here the subdirectory in
        // slot 0.
        EXPECT_EQ(row(12), "\xBA FILE    C:\\BILDER\\" + std::string(44, ' ') + "\xBA");
        EXPECT_EQ(row(13), "\xC8" + std::string(15, '\xCD') + " PgUp, PgDn, A..G, N(New), Esc " +
                               std::string(17, '\xCD') + "\xBC");

        // The high digit of an attribute is the background and the low digit the foreground. Cells
        // are chosen in pairs on both sides of a colour change. The highlight, for example, covers
        // columns 6 to 13, the leading blank and the seven characters of BILDER\, and column 14 is
        // back to 0x47.
        const struct {
            int x, y;
            std::uint8_t attribute;
        } cells[] = {
            {1, 1, 0x47},   {2, 2, 0x47},   {3, 2, 0x4F},   {7, 2, 0x4F},   {8, 2, 0x47},
            {2, 5, 0x47},   {2, 6, 0xCE},   {4, 6, 0xCE},   {6, 4, 0x70},   {13, 4, 0x70},
            {14, 4, 0x47},  {6, 5, 0x47},   {7, 5, 0x47},   {10, 12, 0x47}, {11, 12, 0x4E},
            {20, 12, 0x4E}, {21, 12, 0x47}, {16, 13, 0x47}, {17, 13, 0x70}, {47, 13, 0x70},
            {48, 13, 0x47},
        };
        for (const auto& c : cells) {
            EXPECT_EQ(platform::read_cell(c.x + 7, c.y + 7).attribute, c.attribute)
                << "window column " << c.x << ", row " << c.y;
        }
        // The cursor is hidden but still placed on the highlighted slot, which is how the
        // empty-page test can follow the highlight.
        EXPECT_EQ(platform::text_screen.cursor_column, 13);
        EXPECT_EQ(platform::text_screen.cursor_row, 11);
        EXPECT_EQ(platform::text_screen.cursor_shape, platform::CursorShape::hidden);
    });
    std::string result;
    picker::pick_file("Titel", "", "*.BLD", result);
    EXPECT_TRUE(seen);
}

// A dot counts only after the last backslash or colon, so MY.DIR gives no extension. The dot
// itself is dropped, and an extension is cut to three characters: A.LONGEXT becomes A and LON, and
// the rest is lost.
TEST(SplitExtension, TakesTheTextAfterTheLastDotOfTheLastName) {
    const struct {
        const char* name;
        const char* rest;
        const char* extension;
    } cases[] = {
        {"BILD1.BLD", "BILD1", "BLD"},
        {"C:\\MY.DIR\\BILD1", "C:\\MY.DIR\\BILD1", ""},
        {"A.LONGEXT", "A", "LON"},
        {"BILD1", "BILD1", ""},
        {"", "", ""},
        {"BILD1.", "BILD1", ""},
        {"A:.X", "A:", "X"},
        {"C:\\X.Y\\B.C.D", "C:\\X.Y\\B.C", "D"},
    };
    for (const auto& c : cases) {
        // The name is shortened in place. The extension starts as "old" so that a name without one
        // must clear it, not just leave it alone.
        std::string name = c.name, extension = "old";
        picker::split_extension(name, extension);
        EXPECT_EQ(name, c.rest) << '"' << c.name << '"';
        EXPECT_EQ(extension, c.extension) << '"' << c.name << '"';
    }
}

}  // namespace
