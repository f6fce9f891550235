// The ".poy" reader: well-formed files, number syntax, and the content it refuses.
#include "masks/poy_file.h"

#include <gtest/gtest.h>

namespace {

// Two masks in the loader's layout: the worked example of a 40 x 5 form and a one-cell mask.
const std::string two_masks =
    "form\r\n"
    "2 20 10 40 5 0 1\r\n"
    "_1 2 2 1 1 2 5 2 10 0 3 0 100 15 1\r\n"
    " 2 2 1 2 2 1 20 4 6 0 9 0 0 0 7\r\n"
    "tiny\r\n"
    "0 0 0 1 1 4 0\r\n";

TEST(ParsePoy, ReadsTheWorkedExample) {
    masks::PoyParse parsed = masks::parse_poy(two_masks, "x.poy");
    ASSERT_FALSE(parsed.error) << parsed.error->message;
    ASSERT_EQ(parsed.masks.size(), 2u);
    const masks::MaskDefinition& form = parsed.masks[0];
    EXPECT_EQ(form.name, "form");
    // The line below a name gives field count, column, row, width, height, first image record and
    // the resident flag, here 2 20 10 40 5 0 1.
    EXPECT_EQ(form.column, 20);
    EXPECT_EQ(form.row, 10);
    EXPECT_EQ(form.width, 40);
    EXPECT_TRUE(form.image_resident);
    ASSERT_EQ(form.fields.size(), 2u);
    // The fill character is the very first one of a field line, so a line that starts with a blank
    // has a blank as its fill.
    EXPECT_EQ(form.fields[0].fill, '_');
    EXPECT_EQ(form.fields[0].kind, 3);
    EXPECT_EQ(form.fields[0].maximum, 100);
    EXPECT_EQ(form.fields[1].fill, ' ');
    // Behind the field's number come five links, the last of them for Enter: 2, then 2 1 2 2 1.
    EXPECT_EQ(form.fields[1].link_enter, 1);
    EXPECT_FALSE(parsed.masks[1].image_resident);
    // Writing the parsed masks must give back the same text, byte for byte, with its blanks and
    // line ends.
    EXPECT_EQ(masks::format_poy(parsed.masks), two_masks);
}

TEST(ParsePoy, NamesKeepTwentyCharactersAndTheirBlanks) {
    masks::PoyParse parsed = masks::parse_poy(
        "a mask name of more than twenty\r\n0 0 0 1 1 0 1\r\n"
        "titel \r\n0 0 0 1 1 0 1\r\n",
        "x.poy");
    ASSERT_FALSE(parsed.error);
    // Exactly twenty characters, the last of them the blank before "than".
    EXPECT_EQ(parsed.masks[0].name, "a mask name of more ");
    EXPECT_EQ(parsed.masks[1].name, "titel ");
}

TEST(ParsePoy, NumbersMayStandOnTheNextLineAndAMissingLastNumberIsZero) {
    masks::PoyParse parsed = masks::parse_poy("m\r\n0 1 2\r\n3 4 5\r\n", "x.poy");
    ASSERT_FALSE(parsed.error) << parsed.error->message;
    // The numbers are taken in order across the line break: no fields, column 1, row 2, width 3,
    // height 4, record 5. The seventh, the resident flag, is missing and counts as 0.
    EXPECT_EQ(parsed.masks[0].width, 3);
    EXPECT_EQ(parsed.masks[0].image_record, 5);
    EXPECT_FALSE(parsed.masks[0].image_resident);
}

TEST(ParsePoy, AnEndOfFileMarkEndsTheText) {
    // 0x1A is the DOS end-of-file character. It must not be taken for the name of a second mask.
    masks::PoyParse parsed = masks::parse_poy("m\r\n0 0 0 1 1 0 1\r\n\x1A", "x.poy");
    ASSERT_FALSE(parsed.error);
    EXPECT_EQ(parsed.masks.size(), 1u);
}

struct BadCase {
    // Printed when a check fails, to tell which case it was.
    const char* what;
    std::string text;
    int code;
    const char* message_part;
};

TEST(ParsePoy, RefusesBadContentNamingMaskAndLine) {
    // A field line holds its number, five links, column, row and width; the eleventh number is the
    // kind, followed by minimum, maximum, foreground and background. A field at column 8 with
    // width 3 ends in column 8 + 3 - 1 = 10 and so leaves a window 9 wide. A date field needs 8
    // cells whatever width it states, so a window 7 wide is too narrow.
    const BadCase cases[] = {
        {"letter in a number", "m\r\n0 0 0 1x 1 0 1\r\n", 106, "line 2: invalid number \"1x\""},
        {"real with a bad exponent", "m\r\n1 0 0 9 1 0 1\r\n 1 1 1 1 1 1 1 1 1 0 3 0 1E 7 0\r\n",
         106, "invalid number \"1E\""},
        {"field number over 400",
         "m\r\n1 0 0 9 1 0 1\r\n 401 401 401 401 401 401 1 1 1 0 0 0 0 7 0\r\n", 106,
         "line 3: field number 401 outside 0 to 400"},
        {"link to a missing field", "m\r\n1 0 0 9 1 0 1\r\n 1 2 1 1 1 1 1 1 1 0 0 0 0 7 0\r\n", 106,
         "mask \"m\", line 3: a link to field 2, which the mask lacks"},
        {"two fields with one number",
         "m\r\n2 0 0 9 1 0 1\r\n 1 1 1 1 1 1 1 1 1 0 0 0 0 7 0\r\n 1 1 1 1 1 1 1 1 1 0 0 0 0 7 "
         "0\r\n",
         106, "line 4: a second field with the number 1"},
        {"field count too small",
         "m\r\n1 0 0 9 1 0 1\r\n 1 1 1 1 1 1 1 1 1 0 0 0 0 7 0\r\n 2 2 2 2 2 2 1 1 1 0 0 0 0 7 "
         "0\r\n",
         106, "line 4: a field line where a mask name is expected"},
        {"field count too large",
         "m\r\n2 0 0 9 1 0 1\r\n 1 1 1 1 1 1 1 1 1 0 0 0 0 7 0\r\nnext\r\n0 0 0 1 1 0 1\r\n", 106,
         "does the field count 2 match the field lines?"},
        {"window past the right edge", "m\r\n0 50 0 40 1 0 1\r\n", 106,
         "window column offset 50 leaves the screen"},
        {"no mask at all", "", 106, "no mask in the file"},
        {"only empty lines", "\r\n  \r\n", 106, "no mask in the file"},
        // What the mask compiler refuses, the loader refuses too.
        {"window width 0", "m\r\n0 0 0 0 1 0 1\r\n", 106, "line 2: window width 0 outside 1 to 80"},
        {"field of width 0", "m\r\n1 0 0 9 1 0 1\r\n 1 1 1 1 1 1 1 1 0 0 3 0 0 7 0\r\n", 106,
         "line 3: field 1: width 0 outside 1 to 80"},
        {"minimum above maximum", "m\r\n1 0 0 9 1 0 1\r\n 1 1 1 1 1 1 1 1 3 0 5 2 1 7 0\r\n", 106,
         "line 3: field 1: the minimum is above the maximum"},
        {"integer bounds beyond 16 bits",
         "m\r\n1 0 0 9 1 0 1\r\n 1 1 1 1 1 1 1 1 3 0 3 0 40000 7 0\r\n", 106,
         "line 3: field 1: the bounds of an integer field"},
        {"field past the window's right edge",
         "m\r\n1 0 0 9 2 0 1\r\n 1 1 1 1 1 1 8 1 3 0 0 0 0 7 0\r\n", 106,
         "line 3: field 1 reaches outside the 9 x 2 window"},
        {"field below the window", "m\r\n1 0 0 9 2 0 1\r\n 1 1 1 1 1 1 1 3 3 0 0 0 0 7 0\r\n", 106,
         "field 1 reaches outside"},
        {"field in column 0", "m\r\n1 0 0 9 2 0 1\r\n 1 1 1 1 1 1 0 1 3 0 0 0 0 7 0\r\n", 106,
         "field 1 reaches outside"},
        {"date field shown in 8 cells", "m\r\n1 0 0 7 1 0 1\r\n 1 1 1 1 1 1 1 1 1 0 11 0 0 7 0\r\n",
         106, "field 1 reaches outside the 7 x 1 window"},
        {"background colour with the blink bit",
         "m\r\n1 0 0 9 1 0 1\r\n 1 1 1 1 1 1 1 1 1 0 0 0 0 7 8\r\n", 106,
         "line 3: field 1: background colour 8 outside 0 to 7"},
        {"two masks of one name", "m\r\n0 0 0 1 1 0 1\r\nm\r\n0 0 0 1 1 0 1\r\n", 106,
         "mask \"m\", line 3: a second mask of this name (the first in line 1)"},
        {"an empty name", "m\r\n0 0 0 1 1 0 1\r\n\r\n0 0 0 1 1 0 1\r\n", 106,
         "line 3: an empty mask name"},
        {"cut off inside a field line",
         "m\r\n2 0 0 9 1 0 1\r\n 1 1 1 1 1 1 1 1 1 0 0 0 0 7 0\r\n 2 2 2 2 2 2 1 1", 106,
         "line 4: the file ends inside field line 2 of 2"},
    };
    for (const BadCase& c : cases) {
        masks::PoyParse parsed = masks::parse_poy(c.text, "orbita.poy");
        // ends the test at the first text that is accepted, since the next lines read the error
        // through the optional.
        ASSERT_TRUE(parsed.error) << c.what;
        EXPECT_EQ(parsed.error->code, c.code) << c.what;
        EXPECT_NE(parsed.error->message.find(c.message_part), std::string::npos)
            << c.what << ": " << parsed.error->message;
    }
}

TEST(ParsePoy, EmptyLinesBehindTheLastMaskEndTheFile) {
    // Blank lines, lines of spaces and a bare line feed before the end-of-file mark must all be
    // skipped, not read as an empty mask name, which is an error between two masks.
    for (const char* end : {"\r\n", "\r\n\r\n  \r\n", "\n\x1A"}) {
        masks::PoyParse parsed =
            masks::parse_poy(std::string("m\r\n0 0 0 1 1 0 1\r\n") + end, "x.poy");
        ASSERT_FALSE(parsed.error) << parsed.error->message;
        EXPECT_EQ(parsed.masks.size(), 1u);
    }
}

TEST(ImageRecordCount, WholeRecordsOf128Bytes) {
    // A cell takes two bytes, so 80 * 25 * 2 = 4000 bytes, or 31.25 records, rounded up to 32.
    EXPECT_EQ(masks::image_record_count(80, 25), 32);
    EXPECT_EQ(masks::image_record_count(1, 1), 1);
    EXPECT_EQ(masks::image_record_count(40, 5), 4);
    // 64 cells are exactly 128 bytes and fill one record; one cell more makes 130 bytes and starts
    // a second.
    EXPECT_EQ(masks::image_record_count(64, 1), 1);
    EXPECT_EQ(masks::image_record_count(65, 1), 2);
}

}  // namespace
