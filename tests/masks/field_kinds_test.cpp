// The table of field kinds: pairs behave alike, numbers no kind has are plain text that the scan
// of a run passes by, and date and keyed text fields show a fixed width.
#include "masks/field_kinds.h"

#include <gtest/gtest.h>

namespace {

using masks::FieldKind;

TEST(FieldKinds, EachNumberHasItsKindAndShownWidth) {
    struct Case {
        int number;
        FieldKind kind;
        bool listed;      // a number some kind has
        int shown_width;  // of a field 5 cells wide
    };
    const Case cases[] = {
        {0, FieldKind::plain, true, 5},        {2, FieldKind::text, true, 5},
        {4, FieldKind::integer, true, 5},      {6, FieldKind::real, true, 5},
        {8, FieldKind::boolean, true, 5},      {9, FieldKind::selection, true, 5},
        {10, FieldKind::plain, false, 5},      {11, FieldKind::date, true, 8},
        {12, FieldKind::date, true, 8},        {13, FieldKind::keyed_text, true, 20},
        {14, FieldKind::keyed_text, true, 20}, {15, FieldKind::plain, false, 5},
        {-1, FieldKind::plain, false, 5},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(masks::field_kind(c.number), c.kind) << "kind " << c.number;
        EXPECT_EQ(masks::find_field_kind(c.number) != nullptr, c.listed) << "kind " << c.number;
        EXPECT_EQ(masks::shown_width(c.number, 5), c.shown_width) << "kind " << c.number;
    }
}

TEST(FieldKinds, EveryKindHasOneEntryNamedByItsFirstNumber) {
    for (const masks::FieldKindEntry& entry : masks::field_kinds) {
        EXPECT_EQ(&masks::field_kind_entry(entry.kind), &entry) << entry.source_name;
        EXPECT_EQ(masks::find_field_kind(entry.first_number), &entry) << entry.source_name;
        EXPECT_EQ(masks::find_field_kind(entry.last_number), &entry) << entry.source_name;
    }
}

}  // namespace
