// The menus' field tables against the Maskendatei the build compiles from the mask sources, and
// the variables the tables bind.
#include "shell/menu_fields.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <set>
#include <string>
#include <variant>

#include "masks/registry.h"
#include "tests/support/mask_fixture.h"

namespace masks {

void PrintTo(FieldKind kind, std::ostream* out) {
    constexpr const char* names[] = {"plain",   "text",      "integer", "real",
                                     "boolean", "selection", "date",    "keyed_text"};
    *out << names[static_cast<int>(kind)];
}

}  // namespace masks

namespace {

using shell::Menu;
using shell::MenuField;

constexpr Menu all_menus[] = {shell::menus::hauptmenue,    shell::menus::verzeichnis,
                              shell::menus::two_dim_menue, shell::menus::three_dim_menue,
                              shell::menus::one_dim_menue, shell::menus::u_menue};

std::string describe(const Menu& menu, const MenuField& field) {
    return std::string(menu.mask) + " field " + std::to_string(field.number);
}

const masks::Maske* find_mask(const std::string& name) {
    for (const auto& mask : masks::mask_registry.masks) {
        if (mask->name == name) return mask.get();
    }
    return nullptr;
}

const masks::Feld* find_feld(const masks::Maske& mask, int number) {
    for (const auto& field : mask.fields) {
        if (field->number == number) return field.get();
    }
    return nullptr;
}

TEST(MenuFields, EveryFieldIsInTheBuiltMaskendateiWithItsKindAndGetsBound) {
    const char* build = std::getenv("ORBITA_BUILD_DIR");
    ASSERT_NE(build, nullptr) << "ctest gives the build directory, where orbita.poy is compiled";
    test_support::fresh_pc();
    masks::load_maskendatei(std::string(build) + "/orbita");
    for (const Menu& menu : all_menus) {
        const masks::Maske* mask = find_mask(menu.mask);
        ASSERT_NE(mask, nullptr) << menu.mask;
        for (const MenuField& field : menu.fields) {
            const masks::Feld* feld = find_feld(*mask, field.number);
            ASSERT_NE(feld, nullptr) << describe(menu, field) << " is not in the mask";
            EXPECT_EQ(masks::field_kind(feld->kind), field.kind)
                << describe(menu, field) << " has kind " << feld->kind << " in the mask";
        }
        shell::bind_menu(menu);
        for (const MenuField& field : menu.fields) {
            EXPECT_TRUE(find_feld(*mask, field.number)->binding == shell::bound_variable(field))
                << describe(menu, field) << " is not bound to its variable";
        }
    }
}

// The kind a field must have to show and edit a variable of the binding's type.
masks::FieldKind kind_of(const masks::Binding& binding) {
    using masks::FieldKind;
    constexpr FieldKind kinds[] = {FieldKind::selection, FieldKind::text,    FieldKind::integer,
                                   FieldKind::real,      FieldKind::boolean, FieldKind::date,
                                   FieldKind::keyed_text};
    static_assert(std::size(kinds) == std::variant_size_v<masks::Binding>);
    return kinds[binding.index()];
}

TEST(MenuFields, EachFieldIsListedOnceAndBindsAVariableOfItsKindNoOtherFieldBinds) {
    for (const Menu& menu : all_menus) {
        std::set<int> numbers;
        std::set<masks::Binding> variables;
        for (const MenuField& field : menu.fields) {
            EXPECT_TRUE(numbers.insert(field.number).second) << describe(menu, field) << " twice";
            const masks::Binding binding = shell::bound_variable(field);
            EXPECT_EQ(kind_of(binding), field.kind) << describe(menu, field);
            if (field.kind != masks::FieldKind::selection) {
                EXPECT_TRUE(variables.insert(binding).second)
                    << describe(menu, field) << " binds the variable of another field";
            }
        }
    }
}

}  // namespace
