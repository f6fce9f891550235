// The stand-in PC as orbita-render uses it: headless, no keys, and a graphics screen opened as the
// program opens it (EGA or VGA) or at any size for larger pictures.
#pragma once

#include <mutex>
#include <string>

namespace render {

enum class Adapter { ega, vga };

// The stand-in PC is one for the whole process: a job that uses it holds this lock from
// start_headless_pc until it has written its output, while other jobs draw on their own canvases.
[[nodiscard]] std::unique_lock<std::mutex> hold_headless_pc();

// Brings up the PC without a window and without keys; drive C: is the given host directory.
void start_headless_pc(const std::string& drive_c);

// The program's graphics screen: 640 x 350 on an EGA, 640 x 480 on a VGA (the program's VGA
// argument), with the picture palette unless the standard colours are asked for.
void open_program_screen(Adapter adapter, bool picture_palette = true);

// A screen of any size over which the base grid of 640 x 350 units is spread, with the picture
// palette unless the standard colours are asked for.
void open_sized_screen(int width_px, int height_px, bool picture_palette = true);

}  // namespace render
