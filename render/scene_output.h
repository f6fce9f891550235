// Writing a scene as a PNG (through the stand-in PC's PNG writer), or as an SVG or PDF through
// cairo with real lines and text and the images at their full resolution.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/png.h"
#include "render/scene.h"

namespace render {

enum class OutputFormat { png, svg, pdf, picture_file };

// The format a file name's extension asks for (case ignored): .png, .svg, .pdf, .bld or .qua.
std::optional<OutputFormat> format_of(const std::string& path);

// The scene scaled by the same factor on both axes to fit width x height and centred, the rest in
// the scene's background. A PNG has that many pixels with the pixel size given; an SVG or PDF
// measures them as pixels of 1/96 inch, or of the pixel size given in pixels per metre. The file
// appears only once it is whole.
bool write_scene(const Scene& scene, const std::string& path, OutputFormat format, int width,
                 int height, platform::PngPixelSize pixel_size, std::string& error);

// The scene as write_scene draws a PNG of width x height: 0xRRGGBB row by row from the top, or
// 0xAARRGGBB (not premultiplied) on a transparent background; false with the reason.
bool scene_pixels(const Scene& scene, int width, int height, std::vector<std::uint32_t>& pixels,
                  std::string& error);

// Frees the font caches cairo and fontconfig keep for the whole run; at the end of the program,
// once every surface is gone, so that a leak check sees nothing left.
void release_font_caches();

}  // namespace render
