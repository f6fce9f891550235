// The computation run behind each picture menu's compute field.
#pragma once

#include "pictures/picture_kind.h"

namespace shell {

using pictures::PictureKind;

// Computes and draws the picture from what the menus hold, asks to print and save, and returns in
// text mode.
void run_picture(PictureKind kind);

}  // namespace shell
