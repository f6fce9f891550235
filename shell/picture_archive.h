// What the shell does with finished pictures and picture files: the print and save questions over
// a picture, and the picture directory.
#pragma once

#include <string>

namespace shell {

// "drucken J/N" over the picture; on J "Laserdrucker J/N" and a hardcopy.
void ask_print(bool three_dimensional);
// "speichern J/N" over the picture; on J the save dialogue.
void offer_save(const std::string& extension);
// Main-menu field 5: the choice of the mask "verzeichnis", then the list of that kind's pictures.
void picture_directory();

}  // namespace shell
