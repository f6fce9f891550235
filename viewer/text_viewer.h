// The text viewer: a text file read whole into memory and scrolled in a window of the text screen;
// the main menu's information screen.
#pragma once

#include <cstdint>
#include <string>

namespace viewer {

void view_text_file(std::uint16_t first_line, std::uint16_t last_line, int left, int top, int right,
                    int bottom, int text_colour, int background_colour,
                    const std::string& file_name);
void information_screen();

}  // namespace viewer
