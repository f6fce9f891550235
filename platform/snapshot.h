// Snapshots of the screen for tests: NAME.png as the window shows it and, in text mode, NAME.txt
// with the characters, the attributes and the cursor.
#pragma once

#include <string>

namespace platform {

// The directory snapshots go to: ORBITA_SNAPSHOTS, or the current directory.
void set_snapshot_directory(const std::string& directory);
void take_snapshot(const std::string& name);
// The text part of a snapshot: 25 lines of characters, an empty line, 25 lines of attributes,
// cursor.
std::string text_snapshot();

}  // namespace platform
