// What the shell does with finished pictures and picture files: the print and save questions over
// a picture, loading and showing a Bilddatei, the picture directory, and paging through pictures.
#pragma once

#include <string>

namespace shell {

// "drucken J/N" over the picture; on J "Laserdrucker J/N" and a hardcopy. Returns a German
// message when the printer failed during it, for the caller to show back in text mode.
std::string ask_print(bool three_dimensional);
// "speichern J/N" over the picture; on J the save dialogue and the Bilddatei. Returns a German
// message when the file could not be written, for the caller to show back in text mode.
std::string offer_save(const std::string& extension);
// Replaces the name's own extension by the given one (at most 5 characters).
void complete_file_name(std::string& name, const std::string& extension);
// Shows the Bilddatei named in picture_file_name until a key, then may ask to print it.
void show_picture_file(bool ask_print_flag, bool three_dimensional);
// Main-menu fields 3 and 4.
void load_picture(const std::string& extension, bool three_dimensional);
// Main-menu field 5: the choice of the mask "verzeichnis", then the list of that kind's pictures.
void picture_directory();
// Main-menu fields 6 and 7: every picture matching the pattern, one after another.
void browse_pictures(const std::string& pattern, bool three_dimensional);

}  // namespace shell
