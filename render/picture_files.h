// Picture files (.bld, .qua) read and written as the program does, from any host path.
#pragma once

#include <optional>
#include <string>

#include "graphics/bilddatei.h"
#include "render/screen_setup.h"

namespace render {

struct LoadedPicture {
    graphics::BilddateiResult result = graphics::BilddateiResult::not_readable;
    Adapter adapter = Adapter::ega;  // the screen the file was drawn on
    int rows = 0;                    // the whole rows the file holds
    bool rows_decide = false;        // the rows fill an EGA or VGA screen whole, which chose it
};

// Opens the program's screen with the picture palette and draws the file on it as the program
// loads it, read in place with the program's bounds. The file holds no height: 480 rows when it
// fills a VGA screen whole, else 350 when it fills an EGA screen whole, else the given adapter's
// screen with what is complete.
LoadedPicture load_picture_file(const std::string& path, Adapter fallback);

// Writes the whole open screen as the program saves a picture; the file appears once it is whole.
// False with the reason.
bool save_picture_file(const std::string& path, std::string& error);

// What is wrong with a loaded file, in a line naming it; empty for ok.
std::string picture_file_message(const LoadedPicture& loaded, const std::string& path);

}  // namespace render
