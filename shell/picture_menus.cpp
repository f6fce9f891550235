// The picture menus and their dialogues.
#include "shell/picture_menus.h"

#include "graphics/graphics_mode.h"
#include "masks/mask_run.h"
#include "masks/messages.h"
#include "pictures/start_values.h"
#include "platform/text_screen.h"
#include "platform/texts.h"
#include "shell/menu_fields.h"
#include "shell/pipelines.h"
#include "shell/shared_state.h"

namespace shell {

// Sets the start values of the four menus, runs their dialogues and starts the picture that goes
// with each. The plane and superposition menus go through menu_dialogue, which comes back only on
// compute with valid terms or on back; the one-dimensional menu has its own loop and leaves it
// only on back. They all work on the one shared_state, so opening a menu overwrites terms, radius
// and fmax left by another, while coming back from a picture sets no start values again.
MenuValues menu_values;

namespace {

numerics::Zustandsliste& terms() {
    return shared_state.zustandsliste;
}

void step_darstellung() {
    // The modulo wraps the index, so 3 is followed by 0.
    shared_state.darstellung = static_cast<std::int8_t>((shared_state.darstellung + 1) % 4);
    // The name is stored apart from the index and must be fetched again after a step, or it would
    // still be the old one.
    shared_state.darstellung_name = current_darstellung_name();
}

// Terms 1 to count pass the check; the first failure shows the message.
bool terms_are_valid(int count) {
    for (int k = 1; k <= count; ++k) {
        if (!numerics::zustand_is_valid(terms(), k)) {
            masks::show_message(platform::tr("Fehlerhafte Quantenzahlenkombination."));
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
int menu_dialogue(const Menu& menu, int checked_terms) {
    const int compute = field_number(menu, MenuItem::compute);
    const int back = field_number(menu, MenuItem::back);
    const int next_darstellung = field_number(menu, MenuItem::next_darstellung);
    masks::show_mask(menu.mask);
    int exit_field = 0;
    for (;;) {
        exit_field = masks::run_mask(menu.mask).exit_field_number;
        if (exit_field == next_darstellung) step_darstellung();
        // The list's own count is read again on each pass, so a count changed since the last one
        // applies.
        bool valid = terms_are_valid(checked_terms < 0 ? terms().count : checked_terms);
        // Compute with an invalid term stays in the loop and runs the mask again. The callers'
        // loops rely on getting one of these two fields and no other.
        if ((valid && exit_field == compute) || exit_field == back) break;
    }
    leave_menu();
    return exit_field;
}

// Term 1 and the other fields take the menu's start values; terms 2 to 5 stay as they were.
void bind_plane_menu(const Menu& menu, PictureKind kind) {
    bind_menu(menu);
    SharedState& s = shared_state;
    const pictures::StartValues start = pictures::start_values(kind);
    terms().count = start.liste.count;
    terms().term(1) = start.liste.term(1);
    s.radius = start.radius;
    s.fmin = start.range.fmin;
    s.fmax = start.range.fmax;
    if (kind == PictureKind::surface) menu_values.surface_lines = start.lines;
    s.darstellung_name = current_darstellung_name();
}

void plane_menu(const Menu& menu, PictureKind kind) {
    bind_plane_menu(menu, kind);
    const int compute = field_number(menu, MenuItem::compute);
    int exit_field = 0;
    do {
        exit_field = menu_dialogue(menu, 1);
        if (exit_field == compute) run_picture(kind);
    } while (exit_field == compute);
}

}  // namespace

void two_dim_menu() {
    plane_menu(menus::two_dim_menue, PictureKind::density);
}

void three_dim_menu() {
    plane_menu(menus::three_dim_menue, PictureKind::surface);
}

// The curves take their n, l and m from the start values; the coefficients stay as they were.
void one_dim_menu() {
    SharedState& s = shared_state;
    const pictures::StartValues start = pictures::start_values(PictureKind::radial_plots);
    for (int k = 1; k <= numerics::zustand_slots; ++k) {
        numerics::Zustand& term = terms().term(k);
        term.n = start.liste.term(k).n;
        term.l = start.liste.term(k).l;
        term.m = start.liste.term(k).m;
    }
    menu_values.curve_count = start.curves;
    s.radius = start.radius;
    s.fmax = start.range.fmax;
    const Menu& menu = menus::one_dim_menue;
    const int compute = field_number(menu, MenuItem::compute);
    const int back = field_number(menu, MenuItem::back);
    bind_menu(menu);
    for (;;) {
        const int exit_field = masks::run_mask(menu.mask).exit_field_number;
        bool valid = terms_are_valid(menu_values.curve_count);
        if (valid && exit_field == compute) {
            run_picture(PictureKind::radial_plots);
        } else if (exit_field == back) {
            return;
        }
    }
}

void superposition_menu() {
    SharedState& s = shared_state;
    const pictures::StartValues start = pictures::start_values(PictureKind::superposition);
    terms().count = start.liste.count;
    s.radius = start.radius;
    s.fmax = start.range.fmax;
    s.fmin = start.range.fmin;
    const Menu& menu = menus::u_menue;
    const int compute = field_number(menu, MenuItem::compute);
    const int back = field_number(menu, MenuItem::back);
    bind_menu(menu);
    terms().terms = start.liste.terms;  // the menu opens with empty terms
    s.darstellung_name = current_darstellung_name();
    int exit_field = 0;
    do {
        exit_field = menu_dialogue(menu, -1);
        if (exit_field == compute) run_picture(PictureKind::superposition);
    } while (exit_field != back);
}

}  // namespace shell
