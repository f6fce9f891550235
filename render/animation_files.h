// Animations as files that loop forever: GIF (one global palette of 256 colours), WebP, APNG, or a
// numbered series of PNG files. Each frame is made ready for its file on any thread (its colours
// looked up and compressed) and then added in order, so that the frames can be drawn side by side.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace render {

enum class AnimationFormat { gif, webp, apng, png_series };

// The format a path asks for (case ignored): .gif, .webp, .png as APNG, and .png with one %d or
// %0Nd in its file name (frames/f%04d.png) as a numbered series starting at 0.
std::optional<AnimationFormat> animation_format_of(const std::string& path);
// The series' file of that frame.
std::string series_file_name(const std::string& pattern, int frame);

// The colours of the GIF's global palette: the scene's 16 first, so that the colour classes are
// kept exactly, then a 6 x 6 x 6 colour cube and 23 greys for what lies between them (anti-aliased
// text, continuous palettes); the last entry is transparent, "as the frame before".
std::array<std::uint32_t, 256> gif_palette(const std::array<std::uint32_t, 16>& scene_palette);

// A frame on its way into the file: its pixels 0xRRGGBB, or the bytes made of them.
struct PreparedFrame {
    std::vector<std::uint32_t> pixels;
    std::string bytes;
};

class AnimationWriter {
  public:
    virtual ~AnimationWriter() = default;
    // Makes the frame ready for add, on any thread and side by side; false with the reason.
    virtual bool prepare(int index, PreparedFrame& frame, std::string& error) const = 0;
    // The frames in their order, on one thread.
    virtual bool add(PreparedFrame&& frame, std::string& error) = 0;
    // Wakes the preparations that wait for frames which will not come, after a failure.
    virtual void abandon() {}
    // Writes and names the file once every frame is added; nothing is left of it otherwise.
    virtual bool finish(std::string& error) = 0;
};

struct AnimationShape {
    int width = 0, height = 0;
    int frames = 0;
    int frames_per_second = 20;
    // The GIF's first 16 colours: the scene's palette.
    std::array<std::uint32_t, 16> palette{};
};

// The writer of the format at path, or none with the reason (the file cannot be started).
std::unique_ptr<AnimationWriter> open_animation(AnimationFormat format, const std::string& path,
                                                const AnimationShape& shape, std::string& error);

}  // namespace render
