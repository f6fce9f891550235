// The headless front-end: script events one at a time at the program's waits, polls at the counted
// key tests, snapshots at the next wait, and the end of the script.
#include "frontends/headless.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "platform/graphics_library.h"
#include "platform/keyboard.h"
#include "platform/mouse.h"
#include "platform/snapshot.h"
#include "platform/text_screen.h"
#include "tests/support/pc_fixture.h"

namespace platform {
namespace {

// Drives the headless front-end with short key scripts and checks what its waits and key tests
// leave in the keyboard buffer, the mouse driver and the snapshot files. The fixture resets those
// globals and gives the snapshots a temporary directory. transcript turns a run into one line of
// text, so that the order of events can be compared as a string, while lines_of and file_lines
// split snapshots into rows. The last test lets a script run out in a child process, because that
// ends the program.
std::vector<std::string> lines_of(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// A file that cannot be opened reads as no lines, so the size assertions fail before a row is
// indexed.
std::vector<std::string> file_lines(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return lines_of({std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()});
}

class HeadlessTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // A directory of its own, so that runs side by side (two builds, two checkouts) never meet.
        directory_ = temporary_.path();
        set_snapshot_directory(directory_.string());
        graph::reset_graphics_library();
        reset_text_screen();
        keyboard_buffer.bytes.clear();
        mouse_driver = MouseDriver{};
    }
    void TearDown() override {
        set_frontend(nullptr);
        // The snapshot directory is global, so it is pointed elsewhere before the temporary one is
        // deleted.
        set_snapshot_directory(".");
        keyboard_buffer.bytes.clear();
        std::filesystem::remove_all(directory_);
    }

    // Runs the steps ('w' a wait for input, 't' a key test) and tells what each one brought:
    // "w[13] t t[27]", "w!" where the script was used up.
    static std::string transcript(const std::string& script, const std::string& steps) {
        use_key_script(script);
        std::ostringstream out;
        for (char step : steps) {
            // The step letter is written before the call, so that a ! or the key names land right
            // behind it. tellp is 0 only at the first step, which gets no space.
            out << (out.tellp() > 0 ? " " : "") << step;
            try {
                if (step == 'w')
                    frontend().wait_for_input();
                else
                    frontend().key_test();
            } catch (const ScriptExhausted&) {
                out << '!';
                break;
            }
            if (keyboard_buffer.bytes.empty()) continue;
            std::vector<std::uint8_t> bytes(keyboard_buffer.bytes.begin(),
                                            keyboard_buffer.bytes.end());
            out << '[' << key_names(bytes) << ']';
            keyboard_buffer.bytes.clear();
        }
        return out.str();
    }

    test_support::TempDirectory temporary_;
    std::filesystem::path directory_;
};

TEST_F(HeadlessTest, PollsArriveAtTheirCountedTestOrAtTheNextWait) {
    struct Case {
        const char* what;
        const char* script;
        const char* steps;
        const char* expected;
    };
    // Counts run side by side from the wait that passed the poll lines: with poll 4 F1 and poll 2
    // Esc, Esc comes at the second key test and F1 at the fourth, not at the sixth. Polls whose
    // count was not reached come one to each following wait, in script order.
    const Case cases[] = {
        {"one event a wait, key tests see nothing", "Enter\n\"ab\"\n", "wttwww",
         "w[Enter] t t w[\"a\"] w[\"b\"] w!"},
        {"at the counted test", "poll 3 Esc\nEnter\n", "wtttw", "w[Enter] t t t[Esc] w!"},
        {"not reached: at the next wait, before later lines", "poll 9 Esc\nEnter\n\"x\"\n", "wttww",
         "w[Enter] t t w[Esc] w[\"x\"]"},
        {"at the end of the script: still arrives", "Enter\npoll 5 Esc\n", "www",
         "w[Enter] w[Esc] w!"},
        {"two at once, each counting from its line", "poll 4 F1\npoll 2 Esc\nEnter\n", "wttttw",
         "w[Enter] t t[Esc] t t[F1] w!"},
        {"two not reached: one a wait", "poll 7 Esc\npoll 7 Tab\nEnter\n", "wtwww",
         "w[Enter] t w[Esc] w[Tab] w!"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(transcript(c.script, c.steps), c.expected) << c.what << ": " << c.script;
}

TEST_F(HeadlessTest, PolledMouseEventsReachTheDriver) {
    // The wait passes both poll lines and delivers Enter; the first key test then brings the click
    // and the second the motion.
    use_key_script("poll 1 click right\npoll 2 mouse 3 -4\nEnter\n");
    frontend().wait_for_input();
    frontend().key_test();
    EXPECT_EQ(mouse_button_presses(1), 1);
    frontend().key_test();
    std::int16_t dx = 0, dy = 0;
    mouse_read_motion(dx, dy);
    EXPECT_EQ(dx, 3);
    EXPECT_EQ(dy, -4);
}

TEST_F(HeadlessTest, ASnapIsTakenAtTheNextWaitAsTheScreenIsThen) {
    use_key_script("\"a\"\nsnap menu\nEsc\n");
    // Delivers only the a. The snap line stays pending until the next wait, so the X written below
    // is still in the picture.
    frontend().wait_for_input();
    write_cell(1, 1, {'X', 0x1E});
    EXPECT_FALSE(std::filesystem::exists(directory_ / "menu.txt"));
    keyboard_buffer.bytes.clear();
    frontend().wait_for_input();
    EXPECT_EQ(keyboard_buffer.bytes, (std::deque<std::uint8_t>{control::esc}));
    std::vector<std::string> lines = file_lines(directory_ / "menu.txt");
    ASSERT_EQ(lines.size(), 52u);
    EXPECT_EQ(lines[0].substr(0, 2), "X ");
    EXPECT_EQ(lines[26].substr(0, 4), "1E07");
    EXPECT_TRUE(std::filesystem::exists(directory_ / "menu.png"));
}

TEST_F(HeadlessTest, TheTextSnapshotHasCharactersAttributesAndCursor) {
    write_cell(1, 1, {0x00, 0x8E});
    write_cell(2, 1, {0x81, 0x07});  // ü
    write_cell(80, 25, {0xDB, 0x4F});
    set_cursor_position(5, 7);
    set_cursor_shape(CursorShape::block);
    std::vector<std::string> lines = lines_of(text_snapshot());
    // 25 rows of characters, an empty line, 25 rows of attributes and the cursor line make 52.
    ASSERT_EQ(lines.size(), 52u);
    EXPECT_EQ(lines[0], " \xC3\xBC" + std::string(78, ' ')) << "00h is a blank, 81h is ü";
    EXPECT_EQ(lines[24], std::string(79, ' ') + "\xE2\x96\x88");
    EXPECT_EQ(lines[25], "");
    // Each of the 80 columns takes two hex digits. Columns 79 and 80 therefore start at offset
    // 156, where 074F is an untouched 07 and the 4F of the last cell.
    EXPECT_EQ(lines[26].size(), 160u);
    EXPECT_EQ(lines[26].substr(0, 6), "8E0707");
    EXPECT_EQ(lines[50].substr(156), "074F");
    EXPECT_EQ(lines[51], "cursor 5 7 block");
}

// The program's own end: the snapshot "end", the message, status 3.
void run_out_of_script(const std::string& script) {
    KeyScriptParse parsed = parse_key_script(script, "t.keys");
    set_frontend(make_headless_frontend(std::move(parsed.events)));
    // Left only through the exit inside wait_for_input once the script is used up.
    for (;;) {
        keyboard_buffer.bytes.clear();
        frontend().wait_for_input();
    }
}

TEST_F(HeadlessTest, AUsedUpScriptWritesTheEndSnapshotAndExitsWithStatus3) {
    write_cell(1, 1, {'E', 0x07});
    // The child process has its own memory, but the files it writes stay on disk for the checks
    // below.
    EXPECT_EXIT(run_out_of_script("Enter\npoll 4 Esc\n"), ::testing::ExitedWithCode(3),
                "^key script exhausted\n$");
    std::vector<std::string> lines = file_lines(directory_ / "end.txt");
    ASSERT_EQ(lines.size(), 52u);
    EXPECT_EQ(lines[0].substr(0, 2), "E ");
    EXPECT_TRUE(std::filesystem::exists(directory_ / "end.png"));
}

}  // namespace
}  // namespace platform
