// Key scripts: every kind of line, comments, and errors naming the line.
#include "frontends/key_script.h"

#include <gtest/gtest.h>

#include "platform/keyboard.h"

namespace {

using Kind = platform::ScriptEvent::Kind;
using platform::key_names;

// Runs script texts through parse_key_script and checks the events or the error that comes back.
// Keys are compared as the bytes the keyboard service delivers and, through key_names, as names,
// so parsing and naming are held to the same table. Bad lines must give an error text that holds
// the expected words, and so must a very long chain of polls.
TEST(KeyScript, EveryNamedKeyDeliversItsBytesAndNamesThemBack) {
    for (const platform::NamedKey& key : platform::named_keys) {
        platform::KeyScriptParse parsed = platform::parse_key_script(std::string(key.name), "t");
        if (!key.in_scripts) {
            EXPECT_TRUE(parsed.error) << key.name << " is a key only a window delivers";
            continue;
        }
        ASSERT_FALSE(parsed.error) << key.name;
        ASSERT_EQ(parsed.events.size(), 1u) << key.name;
        std::vector<std::uint8_t> expected{key.code};
        // An extended key is two bytes, a 0 and then its code; a character key is its code alone.
        if (key.form == platform::KeyForm::extended) expected.insert(expected.begin(), 0);
        EXPECT_EQ(parsed.events[0].keys, expected) << key.name;
        EXPECT_EQ(key_names(parsed.events[0].keys), key.name);
    }
    // The 0 and the 30 are read together as one extended key without a name, while the 3 stands
    // alone as a character without one.
    const std::uint8_t unnamed[] = {0, 30, 3, 'x', 0x81};
    EXPECT_EQ(key_names(unnamed), "scan 30 character 3 \"x\" \"\xC3\xBC\"");
}

TEST(KeyScript, ParsesEveryKindOfLine) {
    platform::KeyScriptParse parsed = platform::parse_key_script(
        "# comment\n\nEnter\nF10  # trailing comment\nCtrl+PgUp\n\"a\xC3\xBC#\"\nmouse -5 "
        "12\nclick right\n"
        "snap menu\npoll 3 Esc\npoll 2 \"#\"  # a polled text keeps its '#'\n",
        "t.keys");
    ASSERT_FALSE(parsed.error) << *parsed.error;
    const auto& e = parsed.events;
    // The nine event lines make eleven events, as the quoted text gives one for each of its three
    // characters.
    ASSERT_EQ(e.size(), 11u);
    EXPECT_EQ(key_names(e[0].keys), "Enter");
    EXPECT_EQ(key_names(e[1].keys), "F10");
    EXPECT_EQ(key_names(e[2].keys), "Ctrl+PgUp");
    EXPECT_EQ(e[3].keys, (std::vector<std::uint8_t>{'a'}));
    EXPECT_EQ(e[4].keys, (std::vector<std::uint8_t>{0x81}));  // ü, one event per character
    EXPECT_EQ(e[5].keys, (std::vector<std::uint8_t>{'#'}));
    EXPECT_EQ(e[6].kind, Kind::mouse_motion);
    EXPECT_EQ(e[6].dx_mickeys, -5);
    EXPECT_EQ(e[6].dy_mickeys, 12);
    EXPECT_EQ(e[7].kind, Kind::click);
    EXPECT_EQ(e[7].button, 1);
    EXPECT_EQ(e[8].snap_name, "menu");
    EXPECT_EQ(e[9].kind, Kind::poll);
    EXPECT_EQ(e[9].poll_count, 3);
    EXPECT_EQ(key_names(e[9].polled->keys), "Esc");
    EXPECT_EQ(e[9].line, 10);
    EXPECT_EQ(e[10].polled->keys, (std::vector<std::uint8_t>{'#'}));
}

TEST(KeyScript, ErrorsNameTheLine) {
    // Each message is only a part of the error text, so some rows check the line number as well
    // and others just the reason.
    const std::pair<const char*, const char*> cases[] = {
        {"Enter\nEnterr\n", "t.keys, line 2: not an event"},
        {"mouse 1\n", "line 1: mouse needs two whole numbers"},
        {"click middle\n", "click needs left or right"},
        {"poll 0 Esc\n", "poll needs a count of 1 or more"},
        {"poll 2 snap x\n", "poll needs one key, mouse or click event"},
        {"poll 2 poll 1 Esc\n", "poll needs one key, mouse or click event"},
        {"\"open\n", "a text must end with a double quote"},
        {"\"\xE2\x82\xAC\"\n", "a character without a code page 437 form"},
        {"snap a/b\n", "snap needs a plain name"},
    };
    for (const auto& [script, message] : cases) {
        platform::KeyScriptParse parsed = platform::parse_key_script(script, "t.keys");
        // Has to stop the test on failure, since the check after it dereferences the optional
        // error.
        ASSERT_TRUE(parsed.error) << script;
        EXPECT_NE(parsed.error->find(message), std::string::npos)
            << script << ": " << *parsed.error;
    }
}

// A poll inside a poll is refused at once: a line of ten thousand of them is an error, not a
// stack overflow.
TEST(KeyScript, ALongChainOfPollsIsRefusedWithoutNesting) {
    std::string line;
    for (int i = 0; i < 10000; ++i) line += "poll 1 ";
    line += "Esc\n";
    platform::KeyScriptParse parsed = platform::parse_key_script(line, "t.keys");
    ASSERT_TRUE(parsed.error);
    EXPECT_NE(parsed.error->find("line 1: poll needs one key, mouse or click event"),
              std::string::npos)
        << *parsed.error;
}

}  // namespace
