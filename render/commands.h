// The subcommands of orbita-render, each from its parsed choices to the written file; they return
// the exit status and say what went wrong on standard error.
#pragma once

#include <string>

#include "platform/png.h"
#include "render/choices.h"
#include "render/figure.h"
#include "render/screen_setup.h"
#include "render/sheet.h"

namespace render {

struct OutputChoices {
    std::string path;
    int width_px = 1600;
    int height_px = 1200;
    Adapter adapter = Adapter::ega;
    FigureChoices figure;  // the layout (screen for screen and convert), background and legend
    int dpi = 0;           // pixels an inch of the file; 0: none said (pages at 96)
    bool aspect = false;   // the program's screen written at 4:3 with whole pixels
};

// The two take choices that check_choices accepts.
// The picture at the output's size in its layout: a figure or the bare picture, or through the
// program's picture code with the screen's 4:3 shape kept; a picture file (.bld, .qua) is the
// program's screen instead, as with render_screen.
int render_picture(const PictureChoices& choices, const OutputChoices& output);
// The program's graphics screen of the picture on the adapter.
int render_screen(const PictureChoices& choices, const OutputChoices& output);
struct ConvertChoices {
    bool adapter_given = false;  // refused for a file whose rows decide the screen
    bool partial = false;        // a damaged or short file written as far as it could be read
};

// A picture file drawn as the program loads it, then written as the output asks; a damaged or
// short file is reported and, unless partial, nothing is written (status 1).
int convert_picture_file(const std::string& input, const OutputChoices& output,
                         const ConvertChoices& convert);
int render_sheet(const SheetChoices& choices, const OutputChoices& output);

// The pHYs ratio that shows a screen of 640 columns and that many rows at 4:3.
platform::PngPixelSize screen_pixel_size(int rows);

}  // namespace render
