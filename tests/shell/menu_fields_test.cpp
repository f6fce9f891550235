// The menus' field tables against the Maskendatei the build compiles from the mask sources, and
// the variables the tables bind.
#include "shell/menu_fields.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <tuple>
#include <variant>

#include "masks/poy_file.h"
#include "masks/registry.h"
#include "tests/support/mask_fixture.h"

namespace masks {

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// FieldKind. A failed comparison of two kinds then prints the name used in the mask sources.
void PrintTo(FieldKind kind, std::ostream* out) {
    *out << field_kind_entry(kind).source_name;
}

}  // namespace masks

namespace {

using shell::Menu;
using shell::MenuField;

// Both MenuFields tests loop over this list, so a new menu goes unchecked by them until it is
// added here. The ShippedMasks test keeps a list of its own.
constexpr Menu all_menus[] = {shell::menus::hauptmenue,    shell::menus::verzeichnis,
                              shell::menus::two_dim_menue, shell::menus::three_dim_menue,
                              shell::menus::one_dim_menue, shell::menus::u_menue};

std::string describe(const Menu& menu, const MenuField& field) {
    return std::string(menu.mask) + " field " + std::to_string(field.number);
}

// The first mask of that name wins. The registry keeps ownership of the result, so the pointer is
// good only while the registry holds that mask; null means there is none.
const masks::Maske* find_mask(const std::string& name) {
    for (const auto& mask : masks::mask_registry.masks) {
        if (mask->name == name) return mask.get();
    }
    return nullptr;
}

// Like find_mask, this returns a pointer the mask still owns, or null when no field has the
// number.
const masks::Feld* find_feld(const masks::Maske& mask, int number) {
    for (const auto& field : mask.fields) {
        if (field->number == number) return field.get();
    }
    return nullptr;
}

TEST(MenuFields, EveryFieldIsInTheBuiltMaskendateiWithItsKindAndGetsBound) {
    // A missing variable gives null, from which no std::string may be built; the ASSERT leaves the
    // test before that happens.
    const char* build = std::getenv("ORBITA_BUILD_DIR");
    ASSERT_NE(build, nullptr) << "ctest gives the build directory, where orbita.poy is compiled";
    test_support::fresh_pc();
    masks::load_maskendatei(std::string(build) + "/orbita");
    for (const Menu& menu : all_menus) {
        const masks::Maske* mask = find_mask(menu.mask);
        ASSERT_NE(mask, nullptr) << menu.mask;
        // This pass runs before bind_menu and stops at the first missing field. The pass after the
        // binding can therefore dereference find_feld's result without a check of its own.
        for (const MenuField& field : menu.fields) {
            const masks::Feld* feld = find_feld(*mask, field.number);
            ASSERT_NE(feld, nullptr) << describe(menu, field) << " is not in the mask";
            // The mask stores its kind as a raw value, which field_kind turns into the enum for
            // the comparison; the message shows the raw one.
            EXPECT_EQ(masks::field_kind(feld->kind), field.kind)
                << describe(menu, field) << " has kind " << feld->kind << " in the mask";
        }
        shell::bind_menu(menu);
        for (const MenuField& field : menu.fields) {
            // Two bindings are equal only if they hold the same alternative of the variant and
            // equal values in it, so a variable of the wrong type fails too.
            EXPECT_TRUE(find_feld(*mask, field.number)->binding == shell::bound_variable(field))
                << describe(menu, field) << " is not bound to its variable";
        }
    }
}

// The kind a field must have to show and edit a variable of the binding's type.
masks::FieldKind kind_of(const masks::Binding& binding) {
    using masks::FieldKind;
    // The position in this array is the index of the alternative in masks::Binding: a binding with
    // index 2 gives integer. The static_assert checks the count only, so a reordered variant needs
    // the same reordering here.
    constexpr FieldKind kinds[] = {FieldKind::selection, FieldKind::text,    FieldKind::integer,
                                   FieldKind::real,      FieldKind::boolean, FieldKind::date,
                                   FieldKind::keyed_text};
    static_assert(std::size(kinds) == std::variant_size_v<masks::Binding>);
    return kinds[binding.index()];
}

TEST(MenuFields, EachFieldIsListedOnceAndBindsAVariableOfItsKindNoOtherFieldBinds) {
    for (const Menu& menu : all_menus) {
        // Both sets start empty for each menu: a number or a variable may recur in another menu,
        // but not within one.
        std::set<int> numbers;
        std::set<masks::Binding> variables;
        for (const MenuField& field : menu.fields) {
            EXPECT_TRUE(numbers.insert(field.number).second) << describe(menu, field) << " twice";
            const masks::Binding binding = shell::bound_variable(field);
            EXPECT_EQ(kind_of(binding), field.kind) << describe(menu, field);
            // Selection fields skip the uniqueness check, so several of them in one menu may have
            // equal bindings. Their kind has still been checked above.
            if (field.kind != masks::FieldKind::selection) {
                EXPECT_TRUE(variables.insert(binding).second)
                    << describe(menu, field) << " binds the variable of another field";
            }
        }
    }
}

TEST(ShippedMasks, HoldTheFieldsTheProgramBindsAndChooses) {
    const char* build = std::getenv("ORBITA_BUILD_DIR");
    ASSERT_NE(build, nullptr) << "ctest gives the build directory, where orbita.poy is compiled";
    std::ifstream file(std::string(build) + "/orbita.poy", std::ios::binary);
    ASSERT_TRUE(file) << "orbita.poy is not built";
    // The braces keep this from being parsed as a function declaration.
    const std::string poy{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    masks::PoyParse parse = masks::parse_poy(poy, "orbita.poy");
    ASSERT_FALSE(parse.error);
    std::map<std::string, const masks::MaskDefinition*> by_name;
    // The map points into parse.masks, so that container must neither change nor go away while
    // by_name is in use.
    for (const auto& m : parse.masks) by_name[m.name] = &m;

    const int text = masks::field_kind_number(masks::FieldKind::text);
    // The bounds of the values the program relies on; a row without a mask is for every menu.
    using shell::MenuItem;
    // The first matching row counts, so a row for one mask must stand before the general row of
    // the same item. For n, u_menue gets 0 to 50 from its own row, and any other menu gets 1 to
    // 50.
    const struct {
        const char* mask;
        MenuItem item;
        double minimum, maximum;
    } bounds[] = {
        {"u_menue", MenuItem::n, 0, 50},  // n = 0 marks an unused term
        {nullptr, MenuItem::radius, 0.1, 10000},
        {nullptr, MenuItem::n, 1, 50},
        {nullptr, MenuItem::l, 0, 49},
        {nullptr, MenuItem::m, -49, 49},
        {nullptr, MenuItem::surface_lines, 2, 400},
        {nullptr, MenuItem::curve_count, 0, 5},
        {nullptr, MenuItem::term_count, 0, 4},
    };
    struct Want {
        std::string mask;
        int number;
        int kind;
        double minimum = 0, maximum = 0;  // checked when they differ
    };
    std::vector<Want> wants;
    for (const shell::Menu& menu :
         {shell::menus::hauptmenue, shell::menus::verzeichnis, shell::menus::two_dim_menue,
          shell::menus::three_dim_menue, shell::menus::one_dim_menue, shell::menus::u_menue}) {
        for (const shell::MenuField& field : menu.fields) {
            // Both bounds stay 0 unless a row below matches. Equal bounds mean "not checked",
            // which is why a row must have a minimum that differs from its maximum.
            Want want{menu.mask, field.number, masks::field_kind_number(field.kind)};
            for (const auto& b : bounds) {
                if (b.item == field.item && (!b.mask || want.mask == b.mask)) {
                    want.minimum = b.minimum;
                    want.maximum = b.maximum;
                    break;
                }
            }
            wants.push_back(want);
        }
    }

    for (const Want& w : wants) {
        // The count comes first because operator[] would insert a null pointer for an unknown
        // name, and the next line dereferences it.
        ASSERT_TRUE(by_name.count(w.mask)) << w.mask;
        const auto& fields = by_name[w.mask]->fields;
        auto f = std::find_if(fields.begin(), fields.end(),
                              [&](const auto& d) { return d.number == w.number; });
        ASSERT_NE(f, fields.end()) << w.mask << " field " << w.number;
        EXPECT_EQ(f->kind, w.kind) << w.mask << " field " << w.number;
        if (w.minimum != w.maximum) {
            // The comparison is exact, so a bound of 0.1 in the mask has to parse to the same
            // double as the literal in the table.
            EXPECT_EQ(f->minimum, w.minimum) << w.mask << " field " << w.number;
            EXPECT_EQ(f->maximum, w.maximum) << w.mask << " field " << w.number;
        }
        // The names of the Darstellung have up to 7 characters; a text field cuts its text.
        if (w.kind == text) {
            EXPECT_GE(f->width, 7) << w.mask << " field " << w.number;
        }
    }
    // Every field the program does not bind is a selection field (or plain text).
    for (const auto& entry : by_name) {
        const std::string& name = entry.first;
        for (const auto& f : entry.second->fields) {
            // With the loop above, this makes the match two-way: a field in any mask of the file
            // fails the test unless a menu's table lists its number for that mask.
            bool wanted = std::any_of(wants.begin(), wants.end(), [&](const Want& w) {
                return w.mask == name && w.number == f.number;
            });
            EXPECT_TRUE(wanted) << name << " has an unexpected field " << f.number;
        }
    }
    for (const char* menu :
         {"hauptmenue", "1-dim_menue", "2-dim_menue", "3-dim_menue", "u_menue", "verzeichnis"}) {
        // front() is the first field in the order of the file, so a field 0 further down would not
        // do.
        EXPECT_EQ(by_name[menu]->fields.front().number, 0)
            << menu << " starts its first run on field 0";
    }
    EXPECT_TRUE(by_name["titel"]->fields.empty());
    const masks::MaskDefinition& info = *by_name["info"];
    EXPECT_TRUE(info.fields.empty());
    EXPECT_EQ(std::make_tuple(info.column, info.row, info.width, info.height),
              std::make_tuple(0, 0, 80, 25));
}

// An unset variable and a file that cannot be opened both give an empty string, so a caller has to
// test for emptiness where that matters.
std::string built_file(const std::string& name) {
    const char* build = std::getenv("ORBITA_BUILD_DIR");
    if (!build) return {};
    std::ifstream file(std::string(build) + "/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Cells of each mask's image: its outer frame columns, row by row.
std::vector<std::vector<platform::Cell>> frame_columns(const std::string& base_name) {
    test_support::fresh_pc();
    masks::load_maskendatei(std::string(std::getenv("ORBITA_BUILD_DIR")) + "/" + base_name);
    std::vector<std::vector<platform::Cell>> columns;
    for (const auto& mask : masks::mask_registry.masks) {
        const masks::MaskImage image = masks::read_mask_image(*mask);
        std::vector<platform::Cell> cells;
        for (int row = 0; row < mask->height; ++row) {
            // The image is stored row by row. With a width of 80, row 2 has its left edge at 160
            // and its right edge at 239. Pushing left, then right puts the edges of a row at 2·row
            // and 2·row + 1, which the test's messages decode: i = 5 is row 2, right.
            cells.push_back(image[static_cast<std::size_t>(row * mask->width)]);
            cells.push_back(image[static_cast<std::size_t>(row * mask->width + mask->width - 1)]);
        }
        columns.push_back(cells);
    }
    return columns;
}

// The definitions must agree byte for byte, but the images only in file size and in their outer
// columns, so the text inside the frames may differ between the languages.
TEST(ShippedMasks, EnglishOnesHaveTheGermanWindowsFieldsAndFrames) {
    ASSERT_NE(std::getenv("ORBITA_BUILD_DIR"), nullptr);
    const std::string german = built_file("orbita.poy"), english = built_file("en/orbita.poy");
    ASSERT_FALSE(german.empty());
    // The definition file holds every window, field, bound and link, and the image records.
    EXPECT_EQ(english, german) << "en/orbita.poy differs from orbita.poy";
    EXPECT_EQ(built_file("en/orbita.msk").size(), built_file("orbita.msk").size());
    // Each call loads its masks into the same registry. The cells are copied out, so the German
    // ones outlast the English load.
    const auto german_frames = frame_columns("orbita");
    const auto english_frames = frame_columns("en/orbita");
    ASSERT_EQ(english_frames.size(), german_frames.size());
    for (std::size_t m = 0; m < german_frames.size(); ++m) {
        // The sizes are asserted before the loop because it indexes both lists with the German
        // length.
        ASSERT_EQ(english_frames[m].size(), german_frames[m].size());
        for (std::size_t i = 0; i < german_frames[m].size(); ++i) {
            EXPECT_EQ(english_frames[m][i].character, german_frames[m][i].character)
                << "mask " << m << ", row " << i / 2 << (i % 2 ? " right" : " left") << " edge";
            EXPECT_EQ(english_frames[m][i].attribute, german_frames[m][i].attribute)
                << "mask " << m << ", row " << i / 2;
        }
    }
}

}  // namespace
