// The list picker: a framed text-mode file chooser with pages of names, the drive letters A to G,
// subdirectories and a typed new name; and the split of a file name into name and extension.
#pragma once

#include <string>

namespace picker {

// What outlives one call of pick_file: the directory text last entered successfully ("C:\BILDER\",
// empty when the program starts), the fallback when a directory cannot be entered.
struct PickerState {
    std::string last_good_directory;
};

extern PickerState picker_state;

// Lets the user choose among the subdirectories and the files matching pattern in start_directory
// (empty: the current directory). result is the picked or typed name in upper case with its full
// path, or empty after Esc. The screen, the text attribute and the process's current drive and
// directories are as they were when it returns; a typed name leaves white on black as the
// current colours.
void pick_file(const std::string& title, const std::string& start_directory,
               const std::string& pattern, std::string& result);

// Splits off the text after the last "." that follows the last "\" or ":", cut to 3 characters;
// name loses the "." and the extension. Without such a ".", extension is empty and name stays.
void split_extension(std::string& name, std::string& extension);

}  // namespace picker
