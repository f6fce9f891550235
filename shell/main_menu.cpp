// Start-up, the main menu and shutdown.
#include "shell/main_menu.h"

#include <cstring>

#include "input/taste.h"
#include "masks/mask_run.h"
#include "masks/messages.h"
#include "masks/registry.h"
#include "masks/screen.h"
#include "platform/printer_port.h"
#include "platform/process.h"
#include "platform/text_screen.h"
#include "platform/texts.h"
#include "shell/menu_fields.h"
#include "shell/picture_archive.h"
#include "shell/picture_menus.h"
#include "shell/shared_state.h"
#include "viewer/text_viewer.h"

namespace shell {

namespace {

// The quit question, in the program's language.
std::string end_question() {
    return platform::tr("Programm wirklich beenden");
}

[[noreturn]] void shut_down();

// The close question is set first, so that it is in place while the title waits for its key. The
// mask file has to be loaded before the title mask can be shown from it.
void start_up(int argc, char** argv) {
    input::set_close_question(ask_to_end_after_close_click);
    platform::reset_text_screen();
    input::detect_mouse();
    platform::open_printer_stream();
    masks::load_maskendatei(platform::language_file("orbita"));
    masks::show_mask("titel");
    // The comparison is exact and looks at the first argument only: "vga" in small letters leaves
    // the flag false.
    shared_state.vga_argument = argc > 1 && std::strcmp(argv[1], "VGA") == 0;
    shared_state.zustandsliste.count = 1;
    shared_state.darstellung = 0;
    // Looked up from darstellung, so it has to follow the line that sets it.
    shared_state.darstellung_name = current_darstellung_name();
    shared_state.save_picture = true;
    shared_state.auto_wertebereich = true;
    // The title takes no input, only a key to go on: no cursor blinks on it.
    masks::set_cursor_shape(masks::Cursor::hidden);
    input::read_taste();
    masks::set_cursor_shape(masks::Cursor::underline);
    platform::console_clear();
}

[[noreturn]] void shut_down() {
    masks::set_colours(7, 0);
    platform::console_clear();
    platform::terminate(0);
}

}  // namespace

// The question of the main menu's last field, over whatever text screen is up: its box is laid
// out on the whole screen, and the cursor and console are as they were when the answer is no.
void ask_to_end_after_close_click() {
    // Keeps the state by value, since the question changes the live one.
    const platform::TextScreen saved = platform::text_screen;
    platform::console_set_window(1, 1, platform::screen_columns, platform::screen_rows);
    // shut_down does not return, so everything below runs only after a no.
    if (masks::ask_yes_no(end_question())) shut_down();
    platform::console_set_window(saved.window_left, saved.window_top, saved.window_right,
                                 saved.window_bottom);
    platform::console_set_attribute(saved.text_attribute);
    platform::set_cursor_shape(saved.cursor_shape);
    // The position is set last, so that none of the settings before it can move the cursor away
    // again.
    platform::set_cursor_position(saved.cursor_column, saved.cursor_row);
}

// The number is looked up in the hauptmenue table and the switch works on what the field stands
// for, so renumbering a field needs a change in the table only: 8 finds superposition. A number
// the table lacks does nothing and keeps the menu running.
bool run_main_menu_action(int number) {
    const MenuField* field = find_menu_field(menus::hauptmenue, number);
    if (!field) return true;
    switch (field->item) {
        case MenuItem::one_dimensional:
            one_dim_menu();
            break;
        case MenuItem::two_dimensional:
            two_dim_menu();
            break;
        case MenuItem::three_dimensional:
            three_dim_menu();
            break;
        case MenuItem::load_picture:
            load_picture(".bld", false);
            break;
        case MenuItem::load_surface:
            load_picture(".qua", true);
            break;
        case MenuItem::directory:
            picture_directory();
            break;
        case MenuItem::browse_pictures:
            browse_pictures("*.bld", false);
            break;
        case MenuItem::browse_surfaces:
            browse_pictures("*.qua", true);
            break;
        case MenuItem::superposition:
            superposition_menu();
            break;
        case MenuItem::information:
            viewer::information_screen();
            break;
        case MenuItem::end:
            // Negated, because a yes to the question must give false, which ends the loop in
            // run_program.
            return !masks::ask_yes_no(end_question());
        // MenuItem also covers the fields of the other masks, which have no action here.
        default:
            break;
    }
    return true;
}

void run_program(int argc, char** argv) {
    start_up(argc, argv);
    bool running = true;
    while (running) {
        const masks::RunResult result = masks::run_mask("hauptmenue");
        // The field number is used only when a selection ended the mask; after any other end the
        // menu is simply run again.
        if (result.ended_by_selection) running = run_main_menu_action(result.exit_field_number);
    }
    // Reached once the end is confirmed; as shut_down ends the process, the promise not to return
    // holds.
    shut_down();
}

}  // namespace shell
