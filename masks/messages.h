// The red message box across the middle of the screen, the waiting message and the j/n question.
#pragma once

#include <string>

namespace masks {

// Saves the screen and leaves the box with the text up; the caller removes it with pop_screen.
void show_message_box(const std::string& cp437_text);
// Shows the text until a key or mouse button, then restores the screen.
void show_message(const std::string& cp437_text);
// Shows the question with " ? j/n :" behind it (" ? y/n :" in English); true for the yes
// letter in either case, false for n or N.
bool ask_yes_no(const std::string& cp437_question);

}  // namespace masks
