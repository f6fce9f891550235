// The information text converter: code page 437 with CR LF, and the viewer's limits.
#include <gtest/gtest.h>

#include "tools/detail/mask_compiler.h"

namespace {

using tools::convert_information_text;

TEST(InformationText, BecomesCodePage437WithCrLfAfterEveryLine) {
    // ö 94h, ß E1h, ä 84h, ² FDh; tabs stay; CR LF input reads like LF input; the last line gets
    // its line end, so that the viewer does not lose its last character.
    tools::TextResult lf = convert_information_text("Größe\tä\n\nr²\nEnde", "i.txt");
    ASSERT_EQ(lf.error, "");
    // The literal is split after \xE1 because a hex escape takes in every hex digit that follows,
    // and the "e" of "Größe" is one.
    EXPECT_EQ(lf.text,
              "Gr\x94\xE1"
              "e\t\x84\r\n\r\nr\xFD\r\nEnde\r\n");
    // The same text with a byte order mark and CR LF ends must give the same bytes: the mark
    // vanishes, no CR is doubled, and the final line end adds no empty line.
    tools::TextResult crlf =
        convert_information_text("\xEF\xBB\xBFGröße\tä\r\n\r\nr²\r\nEnde\r\n", "i.txt");
    EXPECT_EQ(crlf.text, lf.text);
}

TEST(InformationText, LimitsOfTheViewerAreErrorsNamingTheLine) {
    struct Case {
        const char* what;
        std::string text;
        std::string expected_error;  // empty: accepted
    };
    // Each line takes length + 1 bytes here and length + 2 once converted, since LF becomes CR LF.
    auto lines = [](int count, int length) {
        std::string out;
        for (int i = 0; i < count; ++i)
            out += std::string(static_cast<std::size_t>(length), 'x') + "\n";
        return out;
    };
    const Case cases[] = {
        {"a line of 79 characters", lines(1, 79), ""},
        {"a line of 80 characters", "kurz\n" + lines(1, 80), "i.txt:2: a line of 80 characters"},
        {"tabs count as one character", std::string(79, '\t') + "\n", ""},
        {"a character without code page 437 form", "eins\nzwei €\n",
         "i.txt:2: the character U+20AC"},
        {"a control character", "eins\x0C\n", "i.txt:1: the character U+000C"},
        {"a glyph whose code is the tab", "○ eins\n",
         "i.txt:1: the character U+25CB \"○\" would read as a tab"},
        {"a glyph whose code is the line end", "eins\nzwei ♪\n",
         "i.txt:2: the character U+266A \"♪\" would read as a line end"},
        {"glyphs of other codes below 20h stay", "§ ¶ ☺ ►\n", ""},
        {"bytes that are not UTF-8", "a\nb\xFF\n", "i.txt:2: bytes that are not UTF-8"},
        {"exactly 64000 bytes", lines(800, 78), ""},
        {"64001 bytes", "y" + lines(800, 78), "i.txt: the converted text has 64001 bytes"},
        {"31999 lines", lines(31999, 0), ""},
        {"32000 lines fill the viewer's line table", lines(32000, 0),
         "i.txt:32000: more than 31999 lines"},
        {"an empty text", "", "i.txt: an empty text"},
    };
    for (const Case& c : cases) {
        tools::TextResult result = convert_information_text(c.text, "i.txt");
        if (c.expected_error.empty()) {
            EXPECT_EQ(result.error, "") << c.what;
        } else {
            // The expected text need only occur in the message, so the cases can leave out its
            // tail.
            EXPECT_NE(result.error.find(c.expected_error), std::string::npos)
                << c.what << "\n  expected: " << c.expected_error
                << "\n  actual:   " << result.error;
            // An error in a later line must also discard the lines converted before it.
            EXPECT_EQ(result.text, "") << c.what;
        }
    }
}

}  // namespace
