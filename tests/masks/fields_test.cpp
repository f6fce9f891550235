// Field display and the editors, driven through a mask run as the user drives them.
#include "masks/fields.h"

#include <gtest/gtest.h>

#include "masks/mask_run.h"
#include "masks/registry.h"
#include "tests/support/mask_fixture.h"

namespace {

using test_support::make_field;
using test_support::make_mask;

// One editable field 1 of the kind at window column 3, row 2, and a selection field 2 below it.
class EditorTest : public ::testing::Test {
  protected:
    void load_form(int kind, int width, double minimum = 0, double maximum = 0, int decimals = 0) {
        masks::FieldDefinition field = make_field(1, kind, 3, 2, width, 1, 1, 1, 2, 2);
        field.minimum = minimum;
        field.maximum = maximum;
        field.decimals = decimals;
        field.fill = '_';
        test_support::write_maskendatei(
            dir.file("orbita"),
            {make_mask("form", 10, 5, 30, 5, {field, make_field(2, 9, 3, 4, 6, 2, 2, 1, 2, 2)})});
        masks::load_maskendatei(dir.file("orbita"));
        masks::select_mask("form");
    }
    test_support::TempDirectory dir;
};

struct TextCase {
    const char* keys;
    const char* before;
    const char* after;
};

TEST_F(EditorTest, TextEditorKeys) {
    const TextCase cases[] = {
        {"\"x\"\nEsc", "abc", "xabc"},                     // a character inserts at the start
        {"Del\n\"new\"\nEsc", "abc", "new"},               // Del first clears the field
        {"Ins\n\"XY\"\nEsc", "abcd", "XYcd"},              // Ins starts in overwrite mode
        {"Enter\nRight\nEnd\n\"z\"\nEsc", "abc", "zabc"},  // End ends the edit; z starts a new one
        {"Enter\nRight\nRight\nBackspace\nEsc", "abc", "ac"},
        {"Enter\nBackspace\nEsc", "abc", "abc"},     // Backspace at position 0 does nothing
        {"Enter\nRight\nDel\nEsc", "abc", "ac"},     // Del deletes under the cursor
        {"Enter\nTab\n\"q\"\nEsc", "abc", "qabc"},   // Tab inside an editor does nothing
        {"\"ab  \"\nEsc", "", "ab"},                 // trailing blanks are not stored
        {"\"  ab\"\nEsc", "", "  ab"},               // leading ones are
        {"\"abcdefg\"\nEsc", "", "abcdg"},           // in a full field the last cell takes the next
        {"\"q\"\nEnter\nEsc", "abcdefgh", "qabcd"},  // a longer variable is cut to the width
    };
    for (const TextCase& c : cases) {
        test_support::fresh_pc(c.keys);
        load_form(1, 5);
        std::string text = c.before;
        masks::bind_text_field(1, text);
        masks::run_mask("form");
        EXPECT_EQ(text, c.after) << c.keys;
    }
}

TEST_F(EditorTest, LeftAtTheStartEndsTheEditAndMovesAlongTheLink) {
    test_support::fresh_pc("Enter\nLeft\nEnter");
    load_form(1, 5);
    masks::Feld* field = masks::mask_registry.current_field;
    field->link_left = field->next;  // Left leads to the selection field
    std::string text = "abc";
    masks::bind_text_field(1, text);
    const masks::RunResult result = masks::run_mask("form");
    EXPECT_EQ(result.exit_field_number, 2);
    EXPECT_TRUE(result.ended_by_selection);
}

struct IntegerCase {
    const char* keys;
    std::int16_t expected;
};

TEST_F(EditorTest, IntegerEditorReopensOnInvalidEntries) {
    const IntegerCase cases[] = {
        {"\"12\"\nEnter\nEsc", 12},
        {"\"70\"\nEnter\nEnter\nEsc", 7},     // out of range: reopened with the old text
        {"\"40000\"\nEnter\nEnter\nEsc", 7},  // beyond 16 bits counts as outside
        {"Del\nEnter\nEnter\nEsc", 7},        // empty is invalid
        {"\"1-2\"\nEnter\nEnter\nEsc", 7},
        {"\"-0\"\nEnter\nDel\n\"50\"\nEnter\nEsc", 50},  // -0 is 0, below the range
    };
    for (const IntegerCase& c : cases) {
        test_support::fresh_pc(c.keys);
        load_form(3, 5, 1, 50);
        std::int16_t value = 7;
        masks::bind_integer_field(1, value);
        masks::run_mask("form");
        EXPECT_EQ(value, c.expected) << c.keys;
    }
}

TEST_F(EditorTest, RealEditorAcceptsExponentsAndRefusesGarbage) {
    const struct {
        const char* keys;
        double expected;
    } cases[] = {
        {"\"2.5E1\"\nEnter\nEsc", 25},     {"\"1e\"\nEnter\nEnter\nEsc", 3},
        {"\"-\"\nEnter\nEnter\nEsc", 3},   {"\".5\"\nEnter\nEsc", 0.5},
        {"\"200\"\nEnter\nEnter\nEsc", 3},
    };
    for (const auto& c : cases) {
        test_support::fresh_pc(c.keys);
        load_form(5, 8, 0.1, 100, 2);
        double value = 3;
        masks::bind_real_field(1, value);
        masks::run_mask("form");
        EXPECT_EQ(value, c.expected) << c.keys;
    }
}

// A field of no cells takes no entry; with the bound value outside the bounds, waiting for a
// valid one would never end.
TEST_F(EditorTest, NumberFieldsOfNoCellsLeaveTheirVariableAndTheRunGoesOn) {
    for (int kind : {3, 5}) {
        test_support::fresh_pc("Enter\nEnter");
        load_form(kind, 5, 1, 50);
        masks::mask_registry.current_field->width = 0;
        std::int16_t integer = 70;
        double real = 70;
        if (kind == 3)
            masks::bind_integer_field(1, integer);
        else
            masks::bind_real_field(1, real);
        const masks::RunResult result = masks::run_mask("form");
        EXPECT_EQ(integer, 70) << "kind " << kind;
        EXPECT_EQ(real, 70) << "kind " << kind;
        EXPECT_EQ(result.exit_field_number, 2) << "Enter went on along the link";
        EXPECT_TRUE(result.ended_by_selection);
    }
}

TEST_F(EditorTest, EscInATextFieldKeepsTheTextAndEndsTheRun) {
    test_support::fresh_pc("\"ab\"\nEsc");
    load_form(1, 8);
    std::string text;
    masks::bind_text_field(1, text);
    const masks::RunResult result = masks::run_mask("form");
    EXPECT_EQ(text, "ab");
    EXPECT_FALSE(result.ended_by_selection);
    EXPECT_EQ(result.exit_field_number, 1);
}

TEST_F(EditorTest, DateEditorChecksRangesNotMonths) {
    const struct {
        const char* keys;
        int day, month, year;
    } cases[] = {
        {"\"31 2 95\"\nEnter\nEsc", 31, 2, 95},
        {"\"32 1 95\"\nEnter\n\"1 13 95\"\nEnter\n\"257 1 1\"\nEnter\n\"5 6 7\"\nEnter\nEsc", 5, 6,
         7},
    };
    for (const auto& c : cases) {
        test_support::fresh_pc(c.keys);
        load_form(11, 8);
        masks::DateValue date{1, 1, 90};
        masks::bind_date_field(1, date);
        masks::run_mask("form");
        EXPECT_EQ(date.day, c.day) << c.keys;
        EXPECT_EQ(date.month, c.month) << c.keys;
        EXPECT_EQ(date.year, c.year) << c.keys;
    }
}

TEST_F(EditorTest, KeyedTextKeyCombinesTheFirstTwoGroups) {
    const struct {
        const char* text;
        std::int32_t key;
    } cases[] = {{"1234 Meier 56", 123456}, {"7 x 3", 700003}, {"Meier", 0}};
    for (const auto& c : cases) {
        test_support::fresh_pc(std::string("Del\n\"") + c.text + "\"\nEnter\nEsc");
        load_form(13, 20);
        masks::KeyedText keyed;
        masks::bind_keyed_text_field(1, keyed);
        masks::run_mask("form");
        EXPECT_EQ(keyed.text, c.text);
        EXPECT_EQ(keyed.key, c.key) << c.text;
    }
}

TEST_F(EditorTest, MissingFieldIsReportedAndNothingIsBound) {
    bool message_seen = false;
    test_support::fresh_pc_observed("Enter", [&] {
        message_seen = test_support::screen_row(12).find(
                           "Feld Nr. 7 in Maske \"form\" nicht enthalten") != std::string::npos;
    });
    load_form(1, 5);
    masks::Feld* second = masks::mask_registry.current_field->next;
    masks::mask_registry.current_field = second;
    std::string text;
    masks::bind_text_field(7, text);
    EXPECT_TRUE(message_seen);
    for (const auto& field : masks::mask_registry.masks[0]->fields) {
        EXPECT_TRUE(std::holds_alternative<std::monostate>(field->binding));
    }
    // The failed search went once round the circle and back to where it began.
    EXPECT_EQ(masks::mask_registry.current_field, second);
    // From there the field before it is still found.
    masks::bind_text_field(1, text);
    EXPECT_TRUE(
        std::holds_alternative<std::string*>(masks::mask_registry.masks[0]->fields[0]->binding));
}

TEST(FormatReal, FixedPointUntilTheDigitsDoNotFit) {
    const struct {
        double value;
        int width, decimals;
        const char* expected;
    } cases[] = {
        {250.5, 6, 2, "250.50"},
        {12.5, 6, 2, " 12.50"},
        {5, 6, 0, "5.00E0"},
        {-5, 6, 0, "-5.0E0"},
        {123456789, 6, 2, "1.23E8"},
        {1000, 6, 2, "1000.0"},
        {0.001, 8, 3, "   0.001"},
        {1e-5, 8, 0, "1.000E-5"},
        {9.996, 5, 2, "10.00"},
        {99.996, 5, 2, "100.0"},
        {0, 6, 0, "0.00E0"},
        {-0.5, 6, 2, " -0.50"},
        {3, 2, 0, "3."},
        {3, 1, 0, "3"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(masks::format_real(c.value, c.width, c.decimals), c.expected)
            << c.value << " in " << c.width << " with " << c.decimals;
    }
}

TEST(NextNumber, GroupsOfAtMostFourDigits) {
    const struct {
        const char* text;
        std::int16_t start;
        int value;
        std::int16_t after;
    } cases[] = {
        {"12 5 95", 1, 12, 3}, {"12 5 95", 3, 5, 5}, {"123456", 1, 1234, 5}, {"abc", 1, 0, 3},
        {"", 1, 0, 1},         {"7", 0, 7, 2},       {"12", 5, 0, 5},
    };
    for (const auto& c : cases) {
        std::int16_t position = c.start;
        EXPECT_EQ(masks::next_number(c.text, position), c.value)
            << '"' << c.text << "\" from " << c.start;
        EXPECT_EQ(position, c.after) << '"' << c.text << "\" from " << c.start;
    }
}

TEST(FormatDate, BlankPaddedTwoDigitGroups) {
    EXPECT_EQ(masks::format_date({5, 6, 7}), " 5. 6. 7");
    EXPECT_EQ(masks::format_date({31, 12, 99}), "31.12.99");
}

}  // namespace
