// The picture menus and their dialogues.
#include "shell/picture_menus.h"

#include "graphics/graphics_mode.h"
#include "masks/fields.h"
#include "masks/mask_run.h"
#include "masks/messages.h"
#include "masks/registry.h"
#include "platform/text_screen.h"
#include "shell/pipelines.h"
#include "shell/shared_state.h"

namespace shell {

MenuValues menu_values;

namespace {

const char* const invalid_term_message = "Fehlerhafte Quantenzahlenkombination.";

// Field numbers the dialogues act on, as the Maskendatei fixes them.
struct MenuFields {
    int compute;
    int back;
    int next_darstellung;  // -1: the menu has none
};
constexpr MenuFields plane_menu_fields{11, 12, 8};
constexpr MenuFields one_dim_fields{13, 14, -1};
constexpr MenuFields superposition_fields{20, 21, 22};

numerics::Zustandsliste& terms() {
    return shared_state.zustandsliste;
}

void step_darstellung() {
    shared_state.darstellung = static_cast<std::int8_t>((shared_state.darstellung + 1) % 4);
    shared_state.darstellung_name = current_darstellung_name();
}

// Terms 1 to count pass the check; the first failure shows the message.
bool terms_are_valid(int count) {
    for (int k = 1; k <= count; ++k) {
        if (!numerics::zustand_is_valid(terms(), k)) {
            masks::show_message(invalid_term_message);
            return false;
        }
    }
    return true;
}

void leave_menu() {
    platform::console_set_background(0);
    graphics::clear_screen();
}

// The dialogue of a menu shown once and run until compute (with valid terms) or back; returns the
// field it ended on. Only the exit field counts, so Esc on one of the three fields acts as choosing
// it. A negative number of terms to check means the list's own count.
int menu_dialogue(const char* mask, const MenuFields& fields, int checked_terms) {
    masks::show_mask(mask);
    int exit_field = 0;
    for (;;) {
        exit_field = masks::run_mask(mask).exit_field_number;
        if (exit_field == fields.next_darstellung) step_darstellung();
        bool valid = terms_are_valid(checked_terms < 0 ? terms().count : checked_terms);
        if ((valid && exit_field == fields.compute) || exit_field == fields.back) break;
    }
    leave_menu();
    return exit_field;
}

void bind_plane_menu(const char* mask, bool three_dimensional) {
    masks::select_mask(mask);
    SharedState& s = shared_state;
    masks::bind_real_field(0, s.radius);
    masks::bind_integer_field(1, terms().term(1).n);
    masks::bind_integer_field(2, terms().term(1).l);
    masks::bind_integer_field(3, terms().term(1).m);
    masks::bind_real_field(4, s.fmin);
    masks::bind_real_field(5, s.fmax);
    if (three_dimensional) masks::bind_integer_field(6, menu_values.surface_lines);
    masks::bind_boolean_field(7, s.auto_wertebereich);
    masks::bind_text_field(9, s.darstellung_name);
    masks::bind_boolean_field(10, s.save_picture);

    terms().count = 1;
    terms().term(1) = numerics::Zustand{1.0, 4, 2, 0};
    s.radius = 50.0;
    s.fmin = three_dimensional ? -0.02 : -0.05;
    s.fmax = three_dimensional ? 0.1 : 0.05;
    if (three_dimensional) menu_values.surface_lines = 76;
    s.darstellung_name = current_darstellung_name();
}

void plane_menu(const char* mask, PictureKind kind) {
    bind_plane_menu(mask, kind == PictureKind::surface);
    int exit_field = 0;
    do {
        exit_field = menu_dialogue(mask, plane_menu_fields, 1);
        if (exit_field == plane_menu_fields.compute) run_picture(kind);
    } while (exit_field == plane_menu_fields.compute);
}

}  // namespace

void two_dim_menu() {
    plane_menu("2-dim_menue", PictureKind::density);
}

void three_dim_menu() {
    plane_menu("3-dim_menue", PictureKind::surface);
}

void one_dim_menu() {
    SharedState& s = shared_state;
    for (int k = 1; k <= numerics::zustand_slots; ++k) {
        numerics::Zustand& term = terms().term(k);
        term.n = static_cast<std::int16_t>(k);
        term.l = 0;
        term.m = 0;
    }
    menu_values.curve_count = 5;
    s.radius = 50.0;
    s.fmax = 1.8;
    const char* mask = "1-dim_menue";
    masks::select_mask(mask);
    masks::bind_integer_field(0, menu_values.curve_count);
    masks::bind_real_field(1, s.radius);
    for (int k = 1; k <= numerics::zustand_slots; ++k) {
        masks::bind_integer_field(2 * k, terms().term(k).n);
        masks::bind_integer_field(2 * k + 1, terms().term(k).l);
    }
    masks::bind_real_field(12, s.fmax);
    for (;;) {
        const int exit_field = masks::run_mask(mask).exit_field_number;
        bool valid = terms_are_valid(menu_values.curve_count);
        if (valid && exit_field == one_dim_fields.compute) {
            run_picture(PictureKind::radial_plots);
        } else if (exit_field == one_dim_fields.back) {
            return;
        }
    }
}

void superposition_menu() {
    SharedState& s = shared_state;
    terms().count = 1;
    s.radius = 10.0;
    s.fmax = 1.0;
    s.fmin = 0.0;
    const char* mask = "u_menue";
    masks::select_mask(mask);
    masks::bind_real_field(0, s.radius);
    masks::bind_integer_field(1, terms().count);
    masks::bind_real_field(2, s.fmax);
    masks::bind_boolean_field(3, s.auto_wertebereich);
    for (int k = 1; k <= 4; ++k) {
        masks::bind_real_field(4 * k, terms().term(k).coefficient);
        masks::bind_integer_field(4 * k + 1, terms().term(k).n);
        masks::bind_integer_field(4 * k + 2, terms().term(k).l);
        masks::bind_integer_field(4 * k + 3, terms().term(k).m);
    }
    masks::bind_text_field(23, s.darstellung_name);
    for (numerics::Zustand& term : terms().terms) term = numerics::Zustand{};
    s.darstellung_name = current_darstellung_name();
    int exit_field = 0;
    do {
        exit_field = menu_dialogue(mask, superposition_fields, -1);
        if (exit_field == superposition_fields.compute) run_picture(PictureKind::superposition);
    } while (exit_field != superposition_fields.back);
}

}  // namespace shell
