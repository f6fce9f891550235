// The fields of every mask the shell runs, one table a mask: each field's number, its kind and
// what it stands for. The binders, the dialogues and the tests all read these tables.
#pragma once

#include <cstdint>
#include <span>

#include "masks/registry.h"

namespace shell {

// What a field stands for: a value it shows and edits, or what choosing it does.
enum class MenuItem : std::uint8_t {
    // Values of the picture menus.
    radius,
    term_count,
    curve_count,
    coefficient,  // the coefficient and the quantum numbers of one term
    n,
    l,
    m,
    fmin,
    fmax,
    auto_wertebereich,
    surface_lines,
    darstellung_name,
    save_picture,
    // Selections of the picture menus.
    next_darstellung,
    compute,
    back,
    // Selections of the main menu.
    one_dimensional,
    two_dimensional,
    three_dimensional,
    load_picture,
    load_surface,
    directory,
    browse_pictures,
    browse_surfaces,
    superposition,
    information,
    end,
    // Selections of the picture directory.
    list_pictures,
    list_surfaces,
};

// One field of a mask: its number there, its kind, and what it stands for.
struct MenuField {
    std::int16_t number = 0;
    masks::FieldKind kind = masks::FieldKind::plain;
    MenuItem item = MenuItem::back;
    std::int8_t term = 0;  // 1 to 5 for a term's coefficient and quantum numbers, else 0
};

// A mask and its fields, in the order they are bound.
struct Menu {
    const char* mask = "";
    std::span<const MenuField> fields;
};

// The field with this number, or nullptr when the menu has none.
constexpr const MenuField* find_menu_field(const Menu& menu, int number) {
    for (const MenuField& field : menu.fields) {
        if (field.number == number) return &field;
    }
    return nullptr;
}

// The number of the field standing for item, or -1 when the menu has none.
constexpr int field_number(const Menu& menu, MenuItem item) {
    for (const MenuField& field : menu.fields) {
        if (field.item == item) return field.number;
    }
    return -1;
}

// The variable a value field shows and edits; nothing for a selection field.
masks::Binding bound_variable(const MenuField& field);

// Selects the menu's mask and binds each of its value fields to its variable.
void bind_menu(const Menu& menu);

namespace menus {

using enum masks::FieldKind;
using enum MenuItem;

inline constexpr MenuField hauptmenue_fields[] = {
    {0, selection, one_dimensional},
    {1, selection, two_dimensional},
    {2, selection, three_dimensional},
    {3, selection, load_picture},
    {4, selection, load_surface},
    {5, selection, directory},
    {6, selection, browse_pictures},
    {7, selection, browse_surfaces},
    {8, selection, superposition},
    {9, selection, information},
    {10, selection, end},
};
inline constexpr Menu hauptmenue{"hauptmenue", hauptmenue_fields};

inline constexpr MenuField verzeichnis_fields[] = {
    {0, selection, list_pictures},
    {1, selection, list_surfaces},
};
inline constexpr Menu verzeichnis{"verzeichnis", verzeichnis_fields};

// The two plane menus differ only in field 6, the number of profile lines of the surface.
inline constexpr MenuField two_dim_fields[] = {
    {0, real, radius},
    {1, integer, n, 1},
    {2, integer, l, 1},
    {3, integer, m, 1},
    {4, real, fmin},
    {5, real, fmax},
    {7, boolean, auto_wertebereich},
    {8, selection, next_darstellung},
    {9, text, darstellung_name},
    {10, boolean, save_picture},
    {11, selection, compute},
    {12, selection, back},
};
inline constexpr Menu two_dim_menue{"2-dim_menue", two_dim_fields};

inline constexpr MenuField three_dim_fields[] = {
    {0, real, radius},
    {1, integer, n, 1},
    {2, integer, l, 1},
    {3, integer, m, 1},
    {4, real, fmin},
    {5, real, fmax},
    {6, integer, surface_lines},
    {7, boolean, auto_wertebereich},
    {8, selection, next_darstellung},
    {9, text, darstellung_name},
    {10, boolean, save_picture},
    {11, selection, compute},
    {12, selection, back},
};
inline constexpr Menu three_dim_menue{"3-dim_menue", three_dim_fields};

// A curve of the one-dimensional plot is one term's n and l; one line a curve.
// clang-format off
inline constexpr MenuField one_dim_fields[] = {
    {0, integer, curve_count},
    {1, real, radius},
    {2, integer, n, 1},  {3, integer, l, 1},
    {4, integer, n, 2},  {5, integer, l, 2},
    {6, integer, n, 3},  {7, integer, l, 3},
    {8, integer, n, 4},  {9, integer, l, 4},
    {10, integer, n, 5}, {11, integer, l, 5},
    {12, real, fmax},
    {13, selection, compute},
    {14, selection, back},
};
inline constexpr Menu one_dim_menue{"1-dim_menue", one_dim_fields};

// A term of the superposition is a coefficient and three quantum numbers; one line a term.
inline constexpr MenuField u_fields[] = {
    {0, real, radius},
    {1, integer, term_count},
    {2, real, fmax},
    {3, boolean, auto_wertebereich},
    {4, real, coefficient, 1},  {5, integer, n, 1},  {6, integer, l, 1},  {7, integer, m, 1},
    {8, real, coefficient, 2},  {9, integer, n, 2},  {10, integer, l, 2}, {11, integer, m, 2},
    {12, real, coefficient, 3}, {13, integer, n, 3}, {14, integer, l, 3}, {15, integer, m, 3},
    {16, real, coefficient, 4}, {17, integer, n, 4}, {18, integer, l, 4}, {19, integer, m, 4},
    {20, selection, compute},
    {21, selection, back},
    {22, selection, next_darstellung},
    {23, text, darstellung_name},
};
// clang-format on
inline constexpr Menu u_menue{"u_menue", u_fields};

}  // namespace menus

}  // namespace shell
