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
};

// Opens the program's screen with the picture palette and draws the file on it as the program
// loads it. The file holds no height: 480 rows when it fills a VGA screen whole, else 350 when it
// fills an EGA screen whole, else the given adapter's screen with what is complete.
LoadedPicture load_picture_file(const std::string& path, Adapter fallback);

// Writes the whole open screen as the program saves a picture; the file appears once it is whole.
graphics::BilddateiResult save_picture_file(const std::string& path);

// The program's German message for a failed result, naming the file, in UTF-8; empty for ok.
std::string picture_file_message(graphics::BilddateiResult result, const std::string& path);

}  // namespace render
