// The questions after a picture, the save dialogue, loading, the directory and the print run.
#include "shell/picture_archive.h"

#include "graphics/bilddatei.h"
#include "graphics/graphics_mode.h"
#include "graphics/hardcopy.h"
#include "graphics/region_store.h"
#include "graphics/world.h"
#include "input/taste.h"
#include "masks/mask_run.h"
#include "masks/messages.h"
#include "picker/list_picker.h"
#include "platform/dos_files.h"
#include "platform/graphics_library.h"
#include "platform/texts.h"
#include "shell/graphics_screen.h"
#include "shell/menu_fields.h"
#include "shell/shared_state.h"

namespace shell {

namespace {

// The question box over the picture, in base coordinates.
constexpr double box_left = 400, box_top = 150, box_right = 560, box_bottom = 170;
constexpr std::int16_t box_colour = 14;
// A picture always covers the whole base area.
constexpr double picture_right = 639, picture_bottom = 349;

char upper_case(std::uint8_t c) {
    return static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
}

// Draws the box with its text and waits for the yes or the no letter, ignoring keys typed before
// it appeared.
bool answer_in_box(const std::string& question, double text_x) {
    graphics::fill_bar(box_left, box_top, box_right, box_bottom, 0);
    graphics::draw_rectangle(box_left, box_top, box_right, box_bottom, box_colour);
    graphics::draw_text(text_x, 165, question, box_colour);
    input::discard_waiting_keys();
    char answer = 0;
    do {
        input::read_taste();
        answer = upper_case(input::last_taste().character);
    } while (answer != platform::yes_letter() && answer != platform::no_letter());
    return answer == platform::yes_letter();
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

std::string& file_name() {
    return shared_state.picture_file_name;
}

// Picture files carry no mode, but their rows tell it: 350 from 640 x 350, 480 from 640 x 480.
// A file from the other mode is shown as it was saved where the adapter has that mode, and the
// first such file of the session says so; elsewhere it is refused with the reason (false).
bool open_in_saved_mode(std::string& note) {
    namespace graph = platform::graph;
    const int screen_rows = graph::get_max_y() + 1;
    const int saved_rows = graphics::bilddatei_rows(0, picture_right, file_name());
    if (saved_rows == screen_rows || (saved_rows != 350 && saved_rows != 480)) return true;
    // The name is cut so that the note fits the message box.
    const std::string file = file_name().substr(0, 24);
    const std::string rows = std::to_string(saved_rows);
    if (graphics::graphics_state.graph_driver != graph::vga) {
        note = platform::tr("Datei %1: 640 x %2, hier nicht darstellbar !", {file, rows});
        return false;
    }
    note = platform::tr("Datei %1: gespeichert mit 640 x %2 Punkten", {file, rows});
    graphics::close_graphics();
    graphics::graphics_state.graph_mode =
        static_cast<std::int16_t>(saved_rows == 480 ? graph::vga_hi : graph::vga_med);
    open_graphics_screen(saved_rows == 480);
    if (graphics::graphics_state.text_mode) {
        note.clear();  // the failed start has said why
        return false;
    }
    note = shared_state.told_other_mode ? "" : note + " !";
    shared_state.told_other_mode = true;
    return true;
}

}  // namespace

std::string ask_print(bool three_dimensional) {
    if (ask_in_box(platform::tr("drucken J/N"), 425)) {
        const bool laser = answer_in_box(platform::tr("Laserdrucker J/N"), 410);
        remove_box();
        graphics::solid_print = three_dimensional;
        return graphics::hardcopy_message(graphics::print_hardcopy(!laser));
    }
    remove_box();
    return {};
}

std::string offer_save(const std::string& extension) {
    const bool save = ask_in_box(platform::tr("speichern J/N"), 425);
    remove_box();
    if (!save) return {};
    graphics::RegionStore picture;
    graphics::store_region(picture, 0, 0, picture_right, picture_bottom);
    graphics::close_graphics();
    // A typed name that DOS would not take, or that leaves the drive, is refused here in text mode
    // and asked for again; the picture waits in its store until a name is taken or Esc is pressed.
    for (;;) {
        picker::pick_file(platform::tr("Abspeichern mit <N> "), "", "*" + extension, file_name());
        complete_file_name(file_name(), extension);
        if (file_name().front() == '.' || platform::dos::is_valid_dos_path(file_name())) break;
        masks::show_message(platform::tr("Dateiname %1 ist unzul\x84ssig !\x07", {file_name()}));
    }
    open_graphics_screen(shared_state.vga_argument);
    if (graphics::graphics_state.text_mode) return {};  // the failed start has said why
    graphics::load_picture_palette();
    graphics::restore_region(picture, 0, picture_bottom);
    graphics::free_region(picture);
    if (file_name().front() == '.') return {};
    graphics::BilddateiResult written =
        graphics::write_bilddatei(0, 0, picture_right, picture_bottom, file_name());
    return graphics::bilddatei_message(written, file_name());
}

void complete_file_name(std::string& name, const std::string& extension) {
    std::string dropped;
    picker::split_extension(name, dropped);
    name += extension.substr(0, 5);
    if (name.size() > 255) name.resize(255);
}

void show_picture_file(bool ask_print_flag, bool three_dimensional) {
    if (!platform::dos::file_exists(file_name())) {
        masks::show_message(platform::tr("Datei %1 nicht gefunden !\x07", {file_name()}));
        return;
    }
    open_graphics_screen(shared_state.vga_argument);
    if (graphics::graphics_state.text_mode) return;  // the failed start has said why
    // The mode of the program's own pictures, for the next start after one in the saved mode.
    const std::int16_t mode_before = graphics::graphics_state.graph_mode;
    std::string mode_note;
    if (!open_in_saved_mode(mode_note)) {
        if (!graphics::graphics_state.text_mode) graphics::close_graphics();
        graphics::graphics_state.graph_mode = mode_before;
        if (!mode_note.empty()) masks::show_message(mode_note + "\x07");
        return;
    }
    graphics::load_picture_palette();
    const graphics::BilddateiResult read =
        graphics::read_bilddatei(0, 0, picture_right, picture_bottom, file_name());
    input::discard_waiting_keys();
    input::read_taste();
    const std::string print_problem = ask_print_flag ? ask_print(three_dimensional) : "";
    graphics::close_graphics();
    graphics::graphics_state.graph_mode = mode_before;
    // A damaged or short file was drawn as far as it goes; say so back on the text screen.
    if (std::string message = graphics::bilddatei_message(read, file_name()); !message.empty()) {
        masks::show_message(message + "\x07");
    }
    if (!mode_note.empty()) masks::show_message(mode_note);
    if (!print_problem.empty()) masks::show_message(print_problem + "\x07");
}

void load_picture(const std::string& extension, bool three_dimensional) {
    picker::pick_file(platform::tr("Einladen eines Bildes von Datei : "), "", "*" + extension,
                      file_name());
    complete_file_name(file_name(), extension);
    show_picture_file(true, three_dimensional);
}

void picture_directory() {
    const Menu& menu = menus::verzeichnis;
    const int exit_field = masks::run_mask(menu.mask).exit_field_number;
    if (exit_field == field_number(menu, MenuItem::list_pictures)) {
        picker::pick_file(platform::tr("   Verzeichnis der 2-dim Bilder"), "", "*.bld",
                          file_name());
    } else {
        picker::pick_file(platform::tr("   Verzeichnis der 3-dim Bilder"), "", "*.qua",
                          file_name());
    }
}

void browse_pictures(const std::string& pattern_in, bool three_dimensional) {
    const std::string pattern = pattern_in.substr(0, 5);
    const bool printing =
        masks::ask_yes_no(platform::tr("Sollen Bilder \x81"
                                       "ber den Drucker ausgegeben werden"));
    bool stop = false;
    platform::dos::SearchRec search;
    bool found = platform::dos::find_first(pattern, 0, search) == platform::dos::DosError::none;
    while (found && !stop) {
        file_name() = search.name;
        show_picture_file(printing, three_dimensional);
        input::discard_waiting_keys();
        found = platform::dos::find_next(search) == platform::dos::DosError::none;
        if (found) stop = masks::ask_yes_no(platform::tr("Durchbl\x84ttern abbrechen"));
    }
    graphics::close_graphics();
}

}  // namespace shell
