// Picture files on a 640 x 350 screen. The first byte chooses the test, the next eight the
// rectangle's corners. Reading: the rest is the file; whatever it holds, the result says how it
// went and no pixel outside the rectangle changes. Round trip: the rest gives the rectangle's
// colours; the file written from it draws them back pixel for pixel.
// Covers: graphics/bilddatei.cpp graphics/detail/run_length.cpp
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <vector>

#include "graphics/bilddatei.h"
#include "graphics/graphics_mode.h"
#include "graphics/world.h"
#include "platform/dos_files.h"
#include "platform/graphics_library.h"
#include "platform/keyboard.h"
#include "platform/mouse.h"
#include "platform/text_screen.h"
#include "tests/fuzz/temporary_directory.h"

namespace graph = platform::graph;
namespace dos = platform::dos;
using graphics::BilddateiResult;

namespace {

constexpr int width_px = 640;
constexpr int height_px = 350;

// Unlike assert, abort also stops a build with NDEBUG, and the fuzzer records the input as a
// crash.
void check(bool property) {
    if (!property) std::abort();
}

// Puts the global state back before each input, so that a result depends on that input alone. The
// resets come before open_graphics, which sets up the screen that the size check then looks at.
void fresh_graphics() {
    platform::reset_text_screen();
    platform::keyboard_buffer.bytes.clear();
    platform::mouse_driver = platform::MouseDriver{};
    graph::reset_graphics_library();
    graphics::reset_graphics_state();
    graphics::reset_world_state();
    graphics::open_graphics(false);
    // The tests index the framebuffer as y * width_px + x, which holds only for a screen of
    // exactly this size.
    check(!graphics::graphics_state.text_mode && graph::get_max_x() == width_px - 1 &&
          graph::get_max_y() == height_px - 1);
    dos::DriveMap map{};
    map['C' - 'A'] = fuzz_support::temporary_directory().string();
    dos::configure_dos_files(map);
}

// A screen that tells each pixel from its neighbours.
void fill_pattern() {
    for (int y = 0; y < height_px; ++y) {
        // Modulo 16 the colour steps by 7 to the right and by 3 downwards, so a pixel differs from
        // all its neighbours, diagonal ones too: (0,0) is 0, (1,0) is 7, (0,1) is 3, (1,1) is 10.
        for (int x = 0; x < width_px; ++x) graph::put_pixel(x, y, (x * 7 + y * 3) % 16);
    }
}

// Both edges belong to the rectangle, as in the loops of the round trip.
bool inside(const graphics::PixelRectangle& r, int x, int y) {
    return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom;
}

int corner(const std::uint8_t* at, int limit) {
    // Low byte first, then reduced to 0..limit-1: with limit 640 the bytes 80h 02h make 640 and
    // give 0.
    return (at[0] | at[1] << 8) % limit;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 9) return 0;
    fresh_graphics();
    const bool round_trip = (data[0] & 1) != 0;
    const double x1 = corner(data + 1, width_px), y1 = corner(data + 3, height_px);
    const double x2 = corner(data + 5, width_px), y2 = corner(data + 7, height_px);
    const graphics::PixelRectangle r = graphics::pixel_rectangle(x1, y1, x2, y2);
    const std::uint8_t* rest = data + 9;
    const std::size_t rest_size = size - 9;

    if (!round_trip) {
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before the reader opens it.
        std::ofstream(fuzz_support::temporary_directory() / "BILD.BLD",
                      std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(rest), static_cast<std::streamsize>(rest_size));
        fill_pattern();
        // A copy, since the reader draws into the framebuffer.
        const std::vector<std::uint8_t> before = graph::framebuffer();
        const BilddateiResult result = graphics::read_bilddatei(x1, y1, x2, y2, "bild.bld");
        check(result == BilddateiResult::ok || result == BilddateiResult::incomplete ||
              result == BilddateiResult::damaged);
        const std::vector<std::uint8_t>& after = graph::framebuffer();
        for (int y = 0; y < height_px; ++y) {
            for (int x = 0; x < width_px; ++x) {
                const std::size_t i = static_cast<std::size_t>(y * width_px + x);
                if (!inside(r, x, y)) check(after[i] == before[i]);
            }
        }
        return 0;
    }

    // Without colour bytes the modulo below would divide by zero.
    if (rest_size == 0) return 0;
    std::size_t next = 0;
    for (int y = r.top; y <= r.bottom; ++y) {
        for (int x = r.left; x <= r.right; ++x) {
            // Each byte colours two pixels, low half first: 5Ah gives 10, then 5. After the last
            // byte the colours start again.
            graph::put_pixel(x, y, rest[next / 2] >> (next % 2 * 4) & 0x0F);
            next = (next + 1) % (2 * rest_size);
        }
    }
    const std::vector<std::uint8_t> picture = graph::framebuffer();
    check(graphics::write_bilddatei(x1, y1, x2, y2, "C:\\BILD.BLD") == BilddateiResult::ok);
    // Wipes the picture, so that a reader that draws nothing cannot pass.
    fill_pattern();
    std::vector<std::uint8_t> expected = graph::framebuffer();
    for (int y = r.top; y <= r.bottom; ++y) {
        for (int x = r.left; x <= r.right; ++x) {
            const std::size_t i = static_cast<std::size_t>(y * width_px + x);
            expected[i] = picture[i];
        }
    }
    check(graphics::read_bilddatei(x1, y1, x2, y2, "BILD.BLD") == BilddateiResult::ok);
    // Compares the whole screen, so a stray pixel outside the rectangle fails too.
    check(graph::framebuffer() == expected);
    return 0;
}
