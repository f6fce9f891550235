// The variables behind the menu fields, and binding a menu's fields to them.
#include "shell/menu_fields.h"

#include <variant>

#include "masks/fields.h"
#include "shell/picture_menus.h"
#include "shell/shared_state.h"

namespace shell {

namespace {

// Binds one field to the variable a binding points to, by the variable's type.
struct BindField {
    // Carried in the object because std::visit passes only the variable's pointer to the call.
    int number = 0;
    // Selection fields arrive here and stay unbound.
    void operator()(std::monostate) const {}
    void operator()(std::string* text) const { masks::bind_text_field(number, *text); }
    // The pointer's type alone picks the overload, since pointers to different types do not
    // convert into each other. A new alternative in masks::Binding needs an overload here, or
    // std::visit does not compile.
    void operator()(std::int16_t* value) const { masks::bind_integer_field(number, *value); }
    void operator()(double* value) const { masks::bind_real_field(number, *value); }
    void operator()(bool* value) const { masks::bind_boolean_field(number, *value); }
    void operator()(masks::DateValue* date) const { masks::bind_date_field(number, *date); }
    void operator()(masks::KeyedText* text) const { masks::bind_keyed_text_field(number, *text); }
};

}  // namespace

// Hands out the address of the live variable, not a copy, so menus that list the same item share
// it: n of term 1 is one variable in the plane, curve and superposition menus.
masks::Binding bound_variable(const MenuField& field) {
    SharedState& s = shared_state;
    switch (field.item) {
        case MenuItem::radius:
            return &s.radius;
        case MenuItem::term_count:
            return &s.zustandsliste.count;
        case MenuItem::curve_count:
            return &menu_values.curve_count;
        case MenuItem::coefficient:
            // Only the coefficient and the quantum numbers use field.term, which must be 1 to 5
            // for them; their table rows have to set it, as its default is 0.
            return &s.zustandsliste.term(field.term).coefficient;
        case MenuItem::n:
            return &s.zustandsliste.term(field.term).n;
        case MenuItem::l:
            return &s.zustandsliste.term(field.term).l;
        case MenuItem::m:
            return &s.zustandsliste.term(field.term).m;
        case MenuItem::fmin:
            return &s.fmin;
        case MenuItem::fmax:
            return &s.fmax;
        case MenuItem::auto_wertebereich:
            return &s.auto_wertebereich;
        case MenuItem::surface_lines:
            return &menu_values.surface_lines;
        case MenuItem::darstellung_name:
            return &s.darstellung_name;
        case MenuItem::save_picture:
            return &s.save_picture;
        default:
            return std::monostate{};
    }
}

// The mask is selected first because the bind calls name a field by its number alone, and the same
// numbers occur in several masks.
void bind_menu(const Menu& menu) {
    masks::select_mask(menu.mask);
    for (const MenuField& field : menu.fields) {
        // Goes by the variable's type, not by field.kind, so the table's kind has to agree with
        // it.
        std::visit(BindField{field.number}, bound_variable(field));
    }
}

}  // namespace shell
