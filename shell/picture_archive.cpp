// The questions after a picture, the picture directory and, later, the picture files.
#include "shell/picture_archive.h"

#if __has_include("graphics/hardcopy.h")
#include "graphics/hardcopy.h"
#define ORBITA_HAS_HARDCOPY 1
#endif
#include "graphics/region_store.h"
#include "graphics/world.h"
#include "input/taste.h"
#include "masks/mask_run.h"

namespace shell {

namespace {

// The question box over the picture, in base coordinates.
constexpr double box_left = 400, box_top = 150, box_right = 560, box_bottom = 170;
constexpr std::int16_t box_colour = 14;

char upper_case(std::uint8_t c) { return static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c); }

// Draws the box with its text and waits for J or N, ignoring keys typed before it appeared.
bool answer_in_box(const std::string& question, double text_x) {
    graphics::fill_bar(box_left, box_top, box_right, box_bottom, 0);
    graphics::draw_rectangle(box_left, box_top, box_right, box_bottom, box_colour);
    graphics::draw_text(text_x, 165, question, box_colour);
    input::discard_waiting_keys();
    char answer = 0;
    do {
        input::read_taste();
        answer = upper_case(input::last_taste().character);
    } while (answer != 'J' && answer != 'N');
    return answer == 'J';
}

// The area under the box, kept while a question is up.
graphics::RegionStore box_store;

bool ask_in_box(const std::string& question, double text_x) {
    graphics::store_region(box_store, box_left, box_top, 600, box_bottom);
    return answer_in_box(question, text_x);
}

void remove_box() {
    graphics::restore_region(box_store, box_left, box_bottom);
    graphics::free_region(box_store);
}

// The list of files in the framed list picker; the picker itself comes with the picture files.
void list_pictures(const std::string& /*title*/, const std::string& /*pattern*/) {}

}  // namespace

void ask_print(bool three_dimensional) {
    if (ask_in_box("drucken J/N", 425)) {
        const bool laser = answer_in_box("Laserdrucker J/N", 410);
        remove_box();
#ifdef ORBITA_HAS_HARDCOPY
        graphics::solid_print = three_dimensional;
        graphics::print_hardcopy(!laser);
#else
        (void)laser;
        (void)three_dimensional;
#endif
    } else {
        remove_box();
    }
}

void offer_save(const std::string& /*extension*/) {
    const bool save = ask_in_box("speichern J/N", 425);
    remove_box();
    if (!save) return;
    // Writing the Bilddatei follows here once the picture files and the list picker exist.
}

void picture_directory() {
    masks::run_state.exit_field_number = 0;
    masks::run_mask("verzeichnis");
    if (masks::run_state.exit_field_number == 0) {
        list_pictures("   Verzeichnis der 2-dim Bilder", "*.bld");
    } else {
        list_pictures("   Verzeichnis der 3-dim Bilder", "*.qua");
    }
}

}  // namespace shell
