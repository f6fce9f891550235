// The message box, the waiting message and the yes/no question.
#include "masks/messages.h"

#include "input/taste.h"
#include "masks/screen.h"
#include "platform/texts.h"

namespace masks {

// Draws a 76-column, three-row box over the saved screen and waits in it for input. Each dialog
// gets one push_screen through the box function and does its own pop_screen after the wait, so the
// save stack stays balanced.
void show_message_box(const std::string& cp437_text) {
    push_screen();
    platform::console_set_colours(15, 4);
    const std::string line(74, '\xCD'), blank(74, ' ');
    const std::string rows[3] = {"\xC9" + line + "\xBB", "\xBA" + blank + "\xBA",
                                 "\xC8" + line + "\xBC"};
    for (int i = 0; i < 3; ++i) {
        platform::console_goto(3, 11 + i);
        platform::console_write(rows[i]);
    }
    platform::console_goto(5, 12);
    platform::console_write(cp437_text);
    set_colours(screen_state.text_foreground, screen_state.text_background);
}

void show_message(const std::string& cp437_text) {
    show_message_box(cp437_text);
    wait_taste_at(68, 12);
    pop_screen();
}

bool ask_yes_no(const std::string& cp437_question) {
    show_message_box(cp437_question + platform::tr(" ? j/n :"));
    char answer = 0;
    do {
        wait_taste_at(76, 12);
        char c = static_cast<char>(input::last_taste().character);
        // Only a to z are folded to capitals, so the loop ends only if the platform's answer
        // letters are capitals too; other input just waits again.
        answer = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    } while (answer != platform::yes_letter() && answer != platform::no_letter());
    pop_screen();
    return answer == platform::yes_letter();
}

}  // namespace masks
