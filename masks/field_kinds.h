// The kinds of mask fields: the numbers the Maskendatei gives them, their names in the readable
// mask source, and what each kind shows and edits.
#pragma once

#include <string_view>

namespace masks {

enum class FieldKind { plain, text, integer, real, boolean, selection, date, keyed_text };

struct FieldKindEntry {
    FieldKind kind = FieldKind::plain;
    // A kind has one number or a pair that behaves alike; the mask source names the first and
    // writes the second as its number.
    int first_number = 0;
    int last_number = 0;
    std::string_view source_name;
    int shown_width = 0;  // the cells a field of the kind shows; 0: the field's own width
    bool edited = false;  // has an editor; plain text and selection fields have none
};

constexpr FieldKindEntry field_kinds[] = {
    {FieldKind::plain, 0, 0, "plain", 0, false}, {FieldKind::text, 1, 2, "text", 0, true},
    {FieldKind::integer, 3, 4, "int", 0, true},  {FieldKind::real, 5, 6, "real", 0, true},
    {FieldKind::boolean, 7, 8, "bool", 0, true}, {FieldKind::selection, 9, 9, "select", 0, false},
    {FieldKind::date, 11, 12, "date", 8, true},  {FieldKind::keyed_text, 13, 14, "keyed", 20, true},
};

// The entry of a kind number, or null for a number no kind has.
constexpr const FieldKindEntry* find_field_kind(int number) {
    for (const FieldKindEntry& entry : field_kinds)
        if (entry.first_number <= number && number <= entry.last_number) return &entry;
    return nullptr;
}

constexpr const FieldKindEntry& field_kind_entry(FieldKind kind) {
    for (const FieldKindEntry& entry : field_kinds)
        if (entry.kind == kind) return entry;
    return field_kinds[0];
}

// A number no kind has behaves as plain text.
constexpr FieldKind field_kind(int number) {
    const FieldKindEntry* entry = find_field_kind(number);
    return entry ? entry->kind : FieldKind::plain;
}

// The number the mask source and the menus give a kind: the first of its pair.
constexpr int field_kind_number(FieldKind kind) {
    return field_kind_entry(kind).first_number;
}

// The cells a field of this kind number and width takes on the screen.
constexpr int shown_width(int number, int width) {
    const FieldKindEntry* entry = find_field_kind(number);
    return entry && entry->shown_width != 0 ? entry->shown_width : width;
}

}  // namespace masks
