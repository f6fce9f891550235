// The graphics library: adapter detection, mode switching, the palette, and lines, bars, text and
// images drawn into the framebuffer.
#include "platform/graphics_library.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "platform/event_log.h"
#include "platform/font.h"
#include "platform/process.h"
#include "platform/text_screen.h"

namespace platform::graph {

GraphicsLibrary graphics_library;

namespace {

struct ModeInfo {
    int driver = 0;
    int mode = 0;
    int width_px = 0;
    int height_px = 0;
    int colour_count = 0;
};

// The modes of the drivers this PC has. The CGA driver offers only its two-colour mode; its
// four-colour 320 x 200 modes are not there.
constexpr std::array<ModeInfo, 6> modes{{
    {cga, cga_hi, 640, 200, 2},
    {ega, ega_lo, 640, 200, 16},
    {ega, ega_hi, 640, 350, 16},
    {vga, vga_lo, 640, 200, 16},
    {vga, vga_med, 640, 350, 16},
    {vga, vga_hi, 640, 480, 16},
}};

// The fill patterns 0 to 11, one byte per row of an 8 x 8 cell, bit 7 leftmost; the cell repeats
// across the screen from its top left corner, so that neighbouring bars continue each other.
using FillPattern = std::array<std::uint8_t, 8>;
// clang-format off
constexpr std::array<FillPattern, 12> fill_patterns{{
    // empty
    {0b00000000, 0b00000000, 0b00000000, 0b00000000, 0b00000000, 0b00000000, 0b00000000, 0b00000000},
    // solid
    {0b11111111, 0b11111111, 0b11111111, 0b11111111, 0b11111111, 0b11111111, 0b11111111, 0b11111111},
    // horizontal lines
    {0b11111111, 0b11111111, 0b00000000, 0b00000000, 0b00000000, 0b00000000, 0b00000000, 0b00000000},
    // thin "/"
    {0b11000000, 0b10000001, 0b00000011, 0b00000110, 0b00001100, 0b00011000, 0b00110000, 0b01100000},
    // thick "/"
    {0b11110000, 0b11100001, 0b11000011, 0b10000111, 0b00001111, 0b00011110, 0b00111100, 0b01111000},
    // thick "\"
    {0b11110000, 0b01111000, 0b00111100, 0b00011110, 0b00001111, 0b10000111, 0b11000011, 0b11100001},
    // thin "\"
    {0b11000000, 0b01100000, 0b00110000, 0b00011000, 0b00001100, 0b00000110, 0b00000011, 0b10000001},
    // square hatch
    {0b11111111, 0b10000000, 0b10000000, 0b10000000, 0b10000000, 0b10000000, 0b10000000, 0b10000000},
    // diagonal hatch
    {0b10000000, 0b01000001, 0b00100010, 0b00010100, 0b00001000, 0b00010100, 0b00100010, 0b01000001},
    // interleaved
    {0b11001100, 0b00110011, 0b11001100, 0b00110011, 0b11001100, 0b00110011, 0b11001100, 0b00110011},
    // wide dots
    {0b10000000, 0b00000000, 0b00000000, 0b00000000, 0b00001000, 0b00000000, 0b00000000, 0b00000000},
    // close dots
    {0b10101010, 0b00000000, 0b10101010, 0b00000000, 0b10101010, 0b00000000, 0b10101010, 0b00000000},
}};
// clang-format on

enum class Adapter { vga, ega, cga, none };

Adapter installed_adapter() {
    const char* value = std::getenv("ORBITA_ADAPTER");
    if (value == nullptr || *value == '\0' || strcasecmp(value, "VGA") == 0) return Adapter::vga;
    if (strcasecmp(value, "EGA") == 0) return Adapter::ega;
    if (strcasecmp(value, "CGA") == 0) return Adapter::cga;
    if (strcasecmp(value, "none") == 0) return Adapter::none;
    fail(1, std::string("ORBITA_ADAPTER must be VGA, EGA, CGA or none, not \"") + value + "\"");
}

// Whether the adapter can run a driver: a VGA also runs the EGA and CGA drivers, an EGA the CGA
// one.
bool runs_driver(Adapter adapter, int driver) {
    switch (adapter) {
        case Adapter::vga:
            return driver == vga || driver == ega || driver == cga;
        case Adapter::ega:
            return driver == ega || driver == cga;
        case Adapter::cga:
            return driver == cga;
        case Adapter::none:
            return false;
    }
    return false;
}

const char* driver_file_name(int driver) {
    switch (driver) {
        case cga:
        case mcga:
            return "CGA.DRV";
        case high_res:
            return "8514.DRV";
        case mono_graphics:
            return "MONO.DRV";
        case cga_400_lines:
            return "ATT.DRV";
        case terminal_pc:
            return "3270.DRV";
        default:
            return "VGA.DRV";
    }
}

const ModeInfo* find_mode(int driver, int mode) {
    for (const ModeInfo& info : modes)
        if (info.driver == driver && info.mode == mode) return &info;
    return nullptr;
}

GraphicsLibrary& lib() {
    return graphics_library;
}

// Every graphics operation but the start needs an open mode; the library ends the program
// otherwise.
void require_open() {
    if (lib().open) return;
    std::fputs("BGI Error: Graphics not initialized (use InitGraph)\n", stdout);
    terminate(1);
}

void changed() {
    ++lib().generation;
}

bool on_screen(int x, int y) {
    return x >= 0 && y >= 0 && x < lib().width_px && y < lib().height_px;
}

std::uint8_t& pixel_at(int x, int y) {
    return lib()
        .framebuffer[static_cast<std::size_t>(y) * static_cast<std::size_t>(lib().width_px) +
                     static_cast<std::size_t>(x)];
}

int colour_mask() {
    return lib().colour_count - 1;
}

int planes() {
    return lib().open && lib().colour_count == 2 ? 1 : 4;
}

std::size_t bytes_per_plane_row(int width_px) {
    return (static_cast<std::size_t>(width_px) + 7) / 8;
}

// The steps of a line through the framebuffer: the index moves by major_step each step and by
// minor_step_px more whenever the remainder passes the divisor; steps whose shorter-axis coordinate
// lies off the screen are skipped.
struct LineWalk {
    long long major_step = 0;
    long long minor_step_px = 0;
    long long divisor = 0;
    long long growth = 0;
    long long minor_limit = 0;
};

template <typename Put>
void walk_line(const LineWalk& walk, long long steps, long long index, long long minor,
               int minor_step, long long remainder, Put put) {
    std::uint8_t* const pixels = lib().framebuffer.data();
    for (long long i = 0;;) {
        if (minor >= 0 && minor <= walk.minor_limit) put(pixels[index]);
        if (++i == steps) return;
        index += walk.major_step;
        remainder += walk.growth;
        if (remainder >= walk.divisor) {
            remainder -= walk.divisor;
            minor += minor_step;
            index += walk.minor_step_px;
        }
    }
}

// One step along a line's longer axis is one pixel, in the current colour and write mode; the
// shorter axis follows the exact line, rounded half away from the start. The ends are put in order
// first, so that a line is the same whichever end it is drawn from.
// A line at most one column wide with both ends on the screen, as draw_line draws it: each row from
// the upper end on is one pixel, in the upper end's column for the first half of the rows and in
// the lower end's from the middle on (a row or two alone take both ends' columns).
template <typename Put>
void draw_narrow_line(int x1, int y1, int x2, int y2, Put put) {
    if (y1 > y2) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    const int dy = y2 - y1;
    const int width = lib().width_px;
    std::uint8_t* pixel = lib().framebuffer.data() + static_cast<std::ptrdiff_t>(y1) * width + x1;
    // With one row between them, or none, the line is its two ends; a single point is put once.
    if (dy <= 1) {
        put(*pixel);
        if (dy == 1 || x1 != x2) put(pixel[dy * width + (x2 - x1)]);
        return;
    }
    const int middle = (dy + 1) / 2;
    for (int i = 0; i < middle; ++i, pixel += width) put(*pixel);
    pixel += x2 - x1;
    for (int i = middle; i <= dy; ++i, pixel += width) put(*pixel);
}

// Whether every point lies on the screen and every step between two is at most a column wide, in
// one pass without a branch per point.
bool narrow_on_screen(std::span<const int> xs, std::span<const int> ys, int width, int height) {
    // Unsigned, so that a point off the screen is a large number, and a step of any size neither
    // overflows nor lands among the narrow ones while both its ends lie on the screen.
    auto u = [](int v) { return static_cast<unsigned>(v); };
    unsigned inside = 1;
    for (std::size_t k = 0; k < xs.size(); ++k)
        inside &= static_cast<unsigned>(u(xs[k]) < u(width)) &
                  static_cast<unsigned>(u(ys[k]) < u(height));
    for (std::size_t k = 1; k < xs.size(); ++k)
        inside &= static_cast<unsigned>(u(xs[k]) - u(xs[k - 1]) + 1u <= 2u);
    return inside != 0;
}

void draw_line(int x1, int y1, int x2, int y2) {
    const auto colour = static_cast<std::uint8_t>(lib().colour);
    // A row on the screen: its pixels between the ends, cut to the screen's width.
    if (y1 == y2 && y1 >= 0 && y1 < lib().height_px) {
        const int left = std::max(std::min(x1, x2), 0);
        const int right = std::min(std::max(x1, x2), lib().width_px - 1);
        if (left > right) return;
        std::uint8_t* const row = &pixel_at(left, y1);
        const auto count = static_cast<std::size_t>(right - left + 1);
        if (lib().write_mode == xor_put)
            for (std::size_t i = 0; i < count; ++i) row[i] ^= colour;
        else
            std::fill_n(row, count, colour);
        return;
    }
    if (on_screen(x1, y1) && on_screen(x2, y2) && std::abs(x2 - x1) <= 1) {
        if (lib().write_mode == xor_put)
            draw_narrow_line(x1, y1, x2, y2, [colour](std::uint8_t& pixel) { pixel ^= colour; });
        else
            draw_narrow_line(x1, y1, x2, y2, [colour](std::uint8_t& pixel) { pixel = colour; });
        return;
    }
    long long dx = std::llabs(static_cast<long long>(x2) - x1);
    long long dy = std::llabs(static_cast<long long>(y2) - y1);
    bool x_major = dx >= dy;
    if (x_major ? x1 > x2 : y1 > y2) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    long long major_length = x_major ? dx : dy;
    long long minor_length = x_major ? dy : dx;
    long long major_start = x_major ? x1 : y1;
    long long minor_start = x_major ? y1 : x1;
    int minor_step = (x_major ? y2 >= y1 : x2 >= x1) ? 1 : -1;
    long long major_limit = (x_major ? lib().width_px : lib().height_px) - 1;
    long long minor_limit = (x_major ? lib().height_px : lib().width_px) - 1;
    // Only the steps that land inside the screen along the longer axis are walked.
    long long first = std::max(0LL, -major_start);
    long long last = std::min(major_length, major_limit - major_start);
    if (first > last) return;
    // The offset at step i is (2·i·minor + major) / (2·major), rounded down. It is divided once for
    // the first step, in 128 bits so that coordinates far off the screen cannot overflow, and then
    // carried on as quotient and remainder; the remainder grows by at most the divisor per step.
    const long long divisor = 2 * std::max(major_length, 1LL);
    const long long growth = 2 * minor_length;
    long long offset = 0;
    long long remainder = major_length;
    if (first > 0) {
        const __int128 start = static_cast<__int128>(2) * first * minor_length + major_length;
        offset = static_cast<long long>(start / divisor);
        remainder = static_cast<long long>(start % divisor);
    }
    const long long minor = minor_start + minor_step * offset;
    const long long stride = lib().width_px;
    const LineWalk walk{x_major ? 1 : stride, minor_step * (x_major ? stride : 1), divisor, growth,
                        minor_limit};
    const long long first_major = major_start + first;
    const long long index = x_major ? minor * stride + first_major : first_major * stride + minor;
    if (lib().write_mode == xor_put)
        walk_line(walk, last - first + 1, index, minor, minor_step, remainder,
                  [colour](std::uint8_t& pixel) { pixel ^= colour; });
    else
        walk_line(walk, last - first + 1, index, minor, minor_step, remainder,
                  [colour](std::uint8_t& pixel) { pixel = colour; });
}

struct Box {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

Box ordered(int x1, int y1, int x2, int y2) {
    return {std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
}

// The box cut to the screen; empty (left > right or top > bottom) when it lies outside.
Box clipped(Box box) {
    return {std::max(box.left, 0), std::max(box.top, 0), std::min(box.right, lib().width_px - 1),
            std::min(box.bottom, lib().height_px - 1)};
}

// Sets the library to an open mode with its defaults and a cleared screen.
void open_mode(const ModeInfo& info) {
    GraphicsLibrary& g = lib();
    g.open = true;
    g.driver = info.driver;
    g.mode = info.mode;
    g.width_px = info.width_px;
    g.height_px = info.height_px;
    g.colour_count = info.colour_count;
    g.palette = ega_default_palette;
    if (g.colour_count == 2) g.palette[1] = 0x3F;  // white on black
    g.colour = g.colour_count - 1;
    g.fill_pattern = solid_fill;
    g.fill_colour = g.colour_count - 1;
    g.write_mode = copy_put;
    g.text_horizontal = 0;
    g.text_vertical = 2;
    g.text_size = 1;
    g.result = gr_ok;
    g.framebuffer.assign(
        static_cast<std::size_t>(g.width_px) * static_cast<std::size_t>(g.height_px), 0);
    changed();
    log_event("graphics " + std::to_string(g.width_px) + "x" + std::to_string(g.height_px));
}

}  // namespace

void reset_graphics_library() {
    graphics_library = GraphicsLibrary{};
}

void detect_graph(int& driver, int& mode) {
    switch (installed_adapter()) {
        case Adapter::vga:
            driver = vga;
            mode = vga_hi;
            return;
        case Adapter::ega:
            driver = ega;
            mode = ega_hi;
            return;
        case Adapter::cga:
            driver = cga;
            mode = cga_hi;
            return;
        case Adapter::none:
            driver = gr_not_detected;
            mode = 0;
            lib().result = gr_not_detected;
            return;
    }
}

void init_graph(int& driver, int& mode, const std::string& /*driver_directory*/) {
    Adapter adapter = installed_adapter();
    int wanted_driver = driver;
    int wanted_mode = mode;
    if (adapter == Adapter::none) {
        lib().result = gr_not_detected;
        return;
    }
    if (wanted_driver == detect) detect_graph(wanted_driver, wanted_mode);
    if (wanted_driver < detect || wanted_driver > terminal_pc) {
        lib().result = gr_invalid_driver;
        return;
    }
    lib().driver_file = driver_file_name(wanted_driver);
    if (!runs_driver(adapter, wanted_driver)) {
        lib().result = gr_not_detected;
        return;
    }
    const ModeInfo* info = find_mode(wanted_driver, wanted_mode);
    if (info == nullptr) {
        lib().result = gr_invalid_mode;
        return;
    }

    open_mode(*info);
    driver = lib().driver;
    mode = lib().mode;
}

void init_graph_sized(int width_px, int height_px) {
    constexpr int largest_side_px = 16384;
    if (width_px < 1 || height_px < 1 || width_px > largest_side_px ||
        height_px > largest_side_px) {
        lib().result = gr_invalid_mode;
        return;
    }
    open_mode(ModeInfo{vga, vga_hi, width_px, height_px, 16});
}

void set_drawing_sink(DrawingSink* sink) {
    lib().drawing_sink = sink;
}

int graph_result() {
    int result = lib().result;
    lib().result = gr_ok;
    return result;
}

std::string graph_error_msg(int code) {
    switch (code) {
        case gr_ok:
            return "No error";
        case gr_no_init_graph:
            return "Graphics not initialized (use InitGraph)";
        case gr_not_detected:
            return "Graphics hardware not detected";
        case gr_file_not_found:
            return "Device driver file not found (" + lib().driver_file + ")";
        case gr_invalid_driver:
            return "Invalid device driver file (" + lib().driver_file + ")";
        case gr_no_load_mem:
            return "Not enough memory to load driver";
        case -6:
            return "Out of memory in scan fill";
        case -7:
            return "Out of memory in flood fill";
        case -8:
            return "Font file not found";
        case -9:
            return "Not enough memory to load font";
        case gr_invalid_mode:
            return "Invalid graphics mode for selected driver";
        case gr_error:
            return "Graphics error";
        case gr_io_error:
            return "Graphics I/O error";
        case gr_invalid_font:
            return "Invalid font file";
        case gr_invalid_font_num:
            return "Invalid font number";
        case -15:
            return "Invalid device number";
        case -18:
            return "Invalid version number";
        default:
            return "Graphics error #" + std::to_string(code);
    }
}

void close_graph() {
    if (!lib().open) return;
    lib().open = false;
    lib().framebuffer.clear();
    changed();
    // Setting the text mode again blanks the text screen, as the video BIOS does.
    for (Cell& cell : text_screen.cells) cell = Cell{' ', 0x07};
    set_cursor_position(1, 1);
    log_event("text");
}

void clear_device() {
    require_open();
    std::fill(lib().framebuffer.begin(), lib().framebuffer.end(), std::uint8_t{0});
    changed();
}

int get_max_x() {
    require_open();
    return lib().width_px - 1;
}

int get_max_y() {
    require_open();
    return lib().height_px - 1;
}

int get_max_color() {
    require_open();
    return lib().colour_count - 1;
}

void get_palette(PaletteType& palette) {
    require_open();
    palette.count = static_cast<std::uint8_t>(lib().colour_count);
    palette.colours = lib().palette;
}

void set_all_palette(const PaletteType& palette) {
    require_open();
    int count = std::min<int>(palette.count, lib().colour_count);
    for (std::size_t i = 0; i < static_cast<std::size_t>(count); ++i) {
        if (palette.colours[i] == 0xFF) continue;
        lib().palette[i] = palette.colours[i] & 0x3F;
    }
    changed();
}

void set_color(int colour) {
    require_open();
    lib().colour = colour & colour_mask();
}

int get_color() {
    require_open();
    return lib().colour;
}

void set_fill_style(int pattern, int colour) {
    require_open();
    if (pattern < empty_fill || pattern > close_dot_fill) {
        lib().result = gr_error;
        return;
    }
    lib().fill_pattern = pattern;
    lib().fill_colour = colour & colour_mask();
}

void set_write_mode(int mode) {
    require_open();
    if (mode != copy_put && mode != xor_put) {
        lib().result = gr_error;
        return;
    }
    lib().write_mode = mode;
}

void line(int x1, int y1, int x2, int y2) {
    require_open();
    draw_line(x1, y1, x2, y2);
    changed();
    if (lib().drawing_sink) lib().drawing_sink->line(x1, y1, x2, y2, lib().colour);
}

void polyline(std::span<const int> xs, std::span<const int> ys) {
    require_open();
    const std::size_t points = std::min(xs.size(), ys.size());
    if (points < 2) return;
    // Most pieces of a curve are at most a column wide and on the screen: those go row by row
    // without the rest of draw_line's cases. Of those, the ones at most a row high are their two
    // ends, the second put unless it is the first; they come unevenly between the taller ones, so
    // they go without a branch on which it is: put_unless(pixel, same) puts nothing where same.
    // In copy mode a pixel put twice is the same as put once, so there the first end is not put
    // again: it is the last piece's second, or the first point, put before all pieces.
    const int width = lib().width_px, height = lib().height_px;
    auto draw = [&](auto put, auto put_unless, auto copy) {
        std::uint8_t* const pixels = lib().framebuffer.data();
        auto at = [&](std::size_t k) {
            return pixels + static_cast<std::ptrdiff_t>(ys[k]) * width + xs[k];
        };
        if (narrow_on_screen(xs.first(points), ys.first(points), width, height)) {
            if (copy) put(*at(0));
            for (std::size_t k = 1; k < points; ++k) {
                if (std::abs(ys[k] - ys[k - 1]) <= 1) {
                    std::uint8_t* const first = at(k - 1);
                    std::uint8_t* const second = at(k);
                    if (!copy) put(*first);
                    put_unless(*second, first == second);
                } else {
                    draw_narrow_line(xs[k - 1], ys[k - 1], xs[k], ys[k], put);
                }
            }
            return;
        }
        bool previous_on_screen = on_screen(xs[0], ys[0]);
        for (std::size_t k = 1; k < points; ++k) {
            const bool this_on_screen = on_screen(xs[k], ys[k]);
            if (previous_on_screen && this_on_screen && std::abs(xs[k] - xs[k - 1]) <= 1) {
                if (std::abs(ys[k] - ys[k - 1]) <= 1) {
                    std::uint8_t* const first = at(k - 1);
                    std::uint8_t* const second = at(k);
                    put(*first);
                    put_unless(*second, first == second);
                } else {
                    draw_narrow_line(xs[k - 1], ys[k - 1], xs[k], ys[k], put);
                }
            } else {
                draw_line(xs[k - 1], ys[k - 1], xs[k], ys[k]);
            }
            previous_on_screen = this_on_screen;
        }
    };
    const auto colour = static_cast<std::uint8_t>(lib().colour);
    if (lib().write_mode == xor_put) {
        draw([colour](std::uint8_t& pixel) { pixel ^= colour; },
             [colour](std::uint8_t& pixel, bool same) {
                 pixel ^= static_cast<std::uint8_t>(colour & (0u - !same));
             },
             std::false_type{});
    } else {
        draw([colour](std::uint8_t& pixel) { pixel = colour; },
             [colour](std::uint8_t& pixel, bool) { pixel = colour; }, std::true_type{});
    }
    changed();
    if (DrawingSink* sink = lib().drawing_sink)
        for (std::size_t k = 1; k < points; ++k)
            sink->line(xs[k - 1], ys[k - 1], xs[k], ys[k], lib().colour);
}

void lines(std::span<const LineSegment> segments) {
    require_open();
    if (segments.empty()) return;
    // Most segments of a relief are short rows, or at most a column wide and on the screen: rows
    // go pixel by pixel between their ends cut to the screen's width, as draw_line takes them,
    // which costs less than a call for a few pixels; narrow lines as in polyline.
    auto draw = [&](auto put) {
        const int width = lib().width_px;
        for (const LineSegment& s : segments) {
            if (s.y1 == s.y2 && s.y1 >= 0 && s.y1 < lib().height_px) {
                const int left = std::max(std::min(s.x1, s.x2), 0);
                const int right = std::min(std::max(s.x1, s.x2), width - 1);
                std::uint8_t* const row =
                    lib().framebuffer.data() + static_cast<std::ptrdiff_t>(s.y1) * width;
                for (int x = left; x <= right; ++x) put(row[x]);
            } else if (on_screen(s.x1, s.y1) && on_screen(s.x2, s.y2) &&
                       std::abs(s.x2 - s.x1) <= 1) {
                draw_narrow_line(s.x1, s.y1, s.x2, s.y2, put);
            } else {
                draw_line(s.x1, s.y1, s.x2, s.y2);
            }
        }
    };
    const auto colour = static_cast<std::uint8_t>(lib().colour);
    if (lib().write_mode == xor_put)
        draw([colour](std::uint8_t& pixel) { pixel ^= colour; });
    else
        draw([colour](std::uint8_t& pixel) { pixel = colour; });
    changed();
    if (DrawingSink* sink = lib().drawing_sink)
        for (const LineSegment& s : segments) sink->line(s.x1, s.y1, s.x2, s.y2, lib().colour);
}

void rectangle(int x1, int y1, int x2, int y2) {
    require_open();
    Box box = ordered(x1, y1, x2, y2);
    // The sides share no pixel, so that XOR touches each corner once.
    draw_line(box.left, box.top, box.right, box.top);
    if (box.bottom > box.top) draw_line(box.left, box.bottom, box.right, box.bottom);
    if (box.bottom - box.top >= 2) {
        draw_line(box.left, box.top + 1, box.left, box.bottom - 1);
        if (box.right > box.left) draw_line(box.right, box.top + 1, box.right, box.bottom - 1);
    }
    changed();
    if (DrawingSink* sink = lib().drawing_sink) {
        const int colour = lib().colour;
        sink->line(box.left, box.top, box.right, box.top, colour);
        sink->line(box.right, box.top, box.right, box.bottom, colour);
        sink->line(box.right, box.bottom, box.left, box.bottom, colour);
        sink->line(box.left, box.bottom, box.left, box.top, colour);
    }
}

void bar(int x1, int y1, int x2, int y2) {
    require_open();
    Box box = clipped(ordered(x1, y1, x2, y2));
    const FillPattern& pattern = fill_patterns[static_cast<std::size_t>(lib().fill_pattern)];
    auto colour = static_cast<std::uint8_t>(lib().fill_colour);
    for (int y = box.top; y <= box.bottom; ++y) {
        std::uint8_t row = pattern[static_cast<std::size_t>(y % 8)];
        if (box.left > box.right) break;
        std::uint8_t* pixels = &pixel_at(box.left, y);
        // A row of the pattern with every bit set or none is one colour throughout.
        if (row == 0xFF || row == 0) {
            std::fill_n(pixels, box.right - box.left + 1, row ? colour : std::uint8_t{0});
            continue;
        }
        for (int x = box.left; x <= box.right; ++x)
            *pixels++ = (row & (0x80 >> (x % 8))) ? colour : 0;
    }
    changed();
    if (lib().drawing_sink && box.left <= box.right && box.top <= box.bottom)
        lib().drawing_sink->bar(box.left, box.top, box.right, box.bottom, lib().fill_pattern,
                                colour);
}

BlockFills::BlockFills(std::span<const FillStyle> fills) {
    require_open();
    constexpr std::size_t most_fills = 32;
    kinds_.resize(std::min(fills.size(), most_fills));
    const int mask = colour_mask();
    for (std::size_t k = 0; k < kinds_.size(); ++k) {
        const FillStyle& fill = fills[k];
        Kind& kind = kinds_[k];
        kind.paints = fill.pattern >= empty_fill && fill.pattern <= close_dot_fill;
        if (!kind.paints) continue;
        const FillPattern& pattern = fill_patterns[static_cast<std::size_t>(fill.pattern)];
        const auto colour = static_cast<std::uint8_t>(fill.colour & mask);
        for (std::size_t row = 0; row < 8; ++row)
            for (std::size_t x = 0; x < 8; ++x)
                kind.pixel[row][x] = (pattern[row] & (0x80 >> x)) ? colour : std::uint8_t{0};
        for (std::size_t row = 0; row < 8; ++row) {
            for (std::size_t x = 0; x < 8; ++x) {
                std::array<std::uint8_t, 8> eight{};
                for (std::size_t i = 0; i < 8; ++i) eight[i] = kind.pixel[row][(x + i) % 8];
                std::memcpy(&kind.eight_from[row][x], eight.data(), 8);
            }
        }
    }
}

namespace {

// Sets count pixels from eight that repeat, in one store where count is a constant up to 8.
template <std::size_t count>
void store_row(std::uint8_t* pixels, std::uint64_t eight, std::size_t) {
    std::memcpy(pixels, &eight, count);
}

template <>
void store_row<0>(std::uint8_t* pixels, std::uint64_t eight, std::size_t count) {
    std::size_t x = 0;
    for (; x + 8 <= count; x += 8) std::memcpy(pixels + x, &eight, 8);
    std::memcpy(pixels + x, &eight, count - x);
}

// The blocks of a column `width` pixels wide from `left` on, or of any width where it is 0.
template <std::size_t width>
void paint_blocks(const BlockColumn& column, const std::vector<BlockFills::Kind>& kinds, int left,
                  std::size_t columns, int last_row) {
    const auto screen_width = static_cast<std::size_t>(lib().width_px);
    std::uint8_t* const origin = lib().framebuffer.data() + static_cast<std::size_t>(left);
    const auto phase = static_cast<std::size_t>(left % 8);
    // The column's fields are copied, as the pixel stores could otherwise alias them.
    const std::int16_t* const kind_of = column.kinds;
    const std::size_t kind_step = column.kind_step, count = column.count;
    const int pitch = column.pitch, height = column.height, first = column.top;
    for (std::size_t n = 0; n < count; ++n) {
        const auto k = static_cast<std::size_t>(static_cast<std::uint16_t>(kind_of[n * kind_step]));
        // A negative kind turns into one beyond the fills.
        if (k >= kinds.size() || !kinds[k].paints) continue;
        const BlockFills::Kind& kind = kinds[k];
        const int start = first + static_cast<int>(n) * pitch;
        if (start > last_row && pitch > 0) break;
        const int top = std::max(start, 0);
        const int bottom = std::min(start + height - 1, last_row);
        std::uint8_t* pixels = origin + static_cast<std::size_t>(top) * screen_width;
        for (int y = top; y <= bottom; ++y, pixels += screen_width) {
            const auto row = static_cast<std::size_t>(y & 7);
            if constexpr (width == 1)
                *pixels = kind.pixel[row][phase];
            else
                store_row<width>(pixels, kind.eight_from[row][phase], columns);
        }
    }
}

}  // namespace

void bar_blocks(const BlockColumn& column, std::span<const FillStyle> fills) {
    bar_blocks(column, BlockFills(fills));
}

void bar_blocks(const BlockColumn& column, const BlockFills& fills) {
    require_open();
    const int left = std::max(std::min(column.x1, column.x2), 0);
    const int right = std::min(std::max(column.x1, column.x2), lib().width_px - 1);
    const int last_row = std::min(column.bottom, lib().height_px - 1);
    if (left <= right) {
        const auto columns = static_cast<std::size_t>(right - left + 1);
        const std::vector<BlockFills::Kind>& kinds = fills.kinds_;
        switch (columns) {
            case 1:
                paint_blocks<1>(column, kinds, left, columns, last_row);
                break;
            case 2:
                paint_blocks<2>(column, kinds, left, columns, last_row);
                break;
            case 4:
                paint_blocks<4>(column, kinds, left, columns, last_row);
                break;
            case 8:
                paint_blocks<8>(column, kinds, left, columns, last_row);
                break;
            default:
                paint_blocks<0>(column, kinds, left, columns, last_row);
        }
    }
    changed();
}

int get_pixel(int x, int y) {
    require_open();
    return on_screen(x, y) ? pixel_at(x, y) : 0;
}

void put_pixel(int x, int y, int colour) {
    require_open();
    if (!on_screen(x, y)) return;
    pixel_at(x, y) = static_cast<std::uint8_t>(colour & colour_mask());
    changed();
}

void set_text_justify(int horizontal, int vertical) {
    require_open();
    if (horizontal < 0 || horizontal > 2 || vertical < 0 || vertical > 2) {
        lib().result = gr_error;
        return;
    }
    lib().text_horizontal = horizontal;
    lib().text_vertical = vertical;
}

void set_text_style(int font, int direction, int size) {
    require_open();
    if (font != 0 || direction != 0) {
        lib().result = gr_error;
        return;
    }
    lib().text_size = std::clamp(size, 1, 10);
}

int text_width(std::string_view text) {
    require_open();
    return static_cast<int>(text.size()) * graphics_font().width_px * lib().text_size;
}

int text_height(std::string_view /*text*/) {
    require_open();
    return graphics_font().height_px * lib().text_size;
}

void out_text_xy(int x, int y, std::string_view text) {
    require_open();
    const BitmapFont& font = graphics_font();
    int size = lib().text_size;
    int width = text_width(text);
    int height = text_height(text);
    int left = lib().text_horizontal == 0   ? x
               : lib().text_horizontal == 1 ? x - width / 2
                                            : x - width + 1;
    int top = lib().text_vertical == 0   ? y - height + 1
              : lib().text_vertical == 1 ? y - height / 2
                                         : y;
    auto colour = static_cast<std::uint8_t>(lib().colour);
    for (std::size_t index = 0; index < text.size(); ++index) {
        std::span<const std::uint8_t> glyph = font.glyph(static_cast<std::uint8_t>(text[index]));
        int cell_left = left + static_cast<int>(index) * font.width_px * size;
        for (int row = 0; row < font.height_px; ++row) {
            for (int column = 0; column < font.width_px; ++column) {
                if (!(glyph[static_cast<std::size_t>(row)] & (0x80 >> column))) continue;
                for (int dy = 0; dy < size; ++dy)
                    for (int dx = 0; dx < size; ++dx) {
                        int px = cell_left + column * size + dx;
                        int py = top + row * size + dy;
                        if (on_screen(px, py)) pixel_at(px, py) = colour;
                    }
            }
        }
    }
    changed();
    if (lib().drawing_sink) lib().drawing_sink->text(left, top, size, text, colour);
}

std::size_t image_size(int x1, int y1, int x2, int y2) {
    Box box = ordered(x1, y1, x2, y2);
    auto width = static_cast<std::size_t>(static_cast<long long>(box.right) - box.left + 1);
    auto height = static_cast<std::size_t>(static_cast<long long>(box.bottom) - box.top + 1);
    return 6 + height * static_cast<std::size_t>(planes()) * ((width + 7) / 8);
}

void get_image(int x1, int y1, int x2, int y2, std::span<std::uint8_t> buffer) {
    require_open();
    Box box = ordered(x1, y1, x2, y2);
    std::size_t size = image_size(x1, y1, x2, y2);
    if (buffer.size() < size)
        fail(1, "get_image: a buffer of " + std::to_string(buffer.size()) +
                    " bytes for an image of " + std::to_string(size));
    int width = box.right - box.left + 1;
    int height = box.bottom - box.top + 1;
    buffer[0] = static_cast<std::uint8_t>((width - 1) & 0xFF);
    buffer[1] = static_cast<std::uint8_t>(((width - 1) >> 8) & 0xFF);
    buffer[2] = static_cast<std::uint8_t>((height - 1) & 0xFF);
    buffer[3] = static_cast<std::uint8_t>(((height - 1) >> 8) & 0xFF);
    std::size_t row_bytes = bytes_per_plane_row(width);
    int plane_count = planes();
    std::fill(buffer.begin() + 4, buffer.begin() + static_cast<std::ptrdiff_t>(size),
              std::uint8_t{0});
    std::size_t at = 4;
    for (int row = 0; row < height; ++row) {
        int y = box.top + row;
        for (int plane = 0; plane < plane_count; ++plane, at += row_bytes) {
            for (int column = 0; column < width; ++column) {
                int x = box.left + column;
                if (!on_screen(x, y) || !((pixel_at(x, y) >> plane) & 1)) continue;
                buffer[at + static_cast<std::size_t>(column / 8)] |=
                    static_cast<std::uint8_t>(0x80 >> (column % 8));
            }
        }
    }
}

void get_image(int x1, int y1, int x2, int y2, std::vector<std::uint8_t>& buffer) {
    buffer.resize(image_size(x1, y1, x2, y2));
    get_image(x1, y1, x2, y2, std::span<std::uint8_t>(buffer));
}

void put_image(int x, int y, std::span<const std::uint8_t> buffer, int mode) {
    require_open();
    if (mode < copy_put || mode > not_put) {
        lib().result = gr_error;
        return;
    }
    if (buffer.size() < 4)
        fail(1, "put_image: a buffer of " + std::to_string(buffer.size()) + " bytes has no header");
    int width = (buffer[0] | buffer[1] << 8) + 1;
    int height = (buffer[2] | buffer[3] << 8) + 1;
    std::size_t row_bytes = bytes_per_plane_row(width);
    int plane_count = planes();
    std::size_t needed =
        4 + static_cast<std::size_t>(height) * static_cast<std::size_t>(plane_count) * row_bytes;
    if (buffer.size() < needed)
        fail(1, "put_image: a buffer of " + std::to_string(buffer.size()) +
                    " bytes for an image of " + std::to_string(width) + " x " +
                    std::to_string(height));
    auto mask = static_cast<std::uint8_t>(colour_mask());
    for (int row = 0; row < height; ++row) {
        int py = y + row;
        std::size_t row_start =
            4 + static_cast<std::size_t>(row) * static_cast<std::size_t>(plane_count) * row_bytes;
        for (int column = 0; column < width; ++column) {
            int px = x + column;
            if (!on_screen(px, py)) continue;
            std::uint8_t colour = 0;
            for (int plane = 0; plane < plane_count; ++plane) {
                std::uint8_t byte = buffer[row_start + static_cast<std::size_t>(plane) * row_bytes +
                                           static_cast<std::size_t>(column / 8)];
                if (byte & (0x80 >> (column % 8))) colour |= static_cast<std::uint8_t>(1 << plane);
            }
            std::uint8_t& target = pixel_at(px, py);
            switch (mode) {
                case copy_put:
                    target = colour;
                    break;
                case xor_put:
                    target ^= colour;
                    break;
                case or_put:
                    target |= colour;
                    break;
                case and_put:
                    target &= colour;
                    break;
                case not_put:
                    target = static_cast<std::uint8_t>(~colour) & mask;
                    break;
            }
        }
    }
    changed();
}

bool graphics_open() {
    return lib().open;
}

int screen_width_px() {
    return lib().width_px;
}

int screen_height_px() {
    return lib().height_px;
}

const std::vector<std::uint8_t>& framebuffer() {
    return lib().framebuffer;
}

std::uint64_t graphics_generation() {
    return lib().generation;
}

std::array<std::uint32_t, 16> display_palette() {
    std::array<std::uint32_t, 16> colours{};
    for (std::size_t i = 0; i < colours.size(); ++i) colours[i] = ega_colour_rgb(lib().palette[i]);
    return colours;
}

}  // namespace platform::graph
