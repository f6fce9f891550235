// The stand-in PC's graphics library: the operations the program draws with, over a
// framebuffer of colour numbers and a 16-entry hardware palette of EGA colour values.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform::graph {

// Adapter (driver) numbers of DetectGraph and InitGraph.
constexpr int detect = 0;
constexpr int cga = 1;
constexpr int mcga = 2;
constexpr int ega = 3;
constexpr int ega64 = 4;
constexpr int ega_mono = 5;
constexpr int high_res = 6;       // the 1024 x 768 adapter
constexpr int mono_graphics = 7;  // the 720 x 348 monochrome graphics card
constexpr int cga_400_lines = 8;  // the CGA-like adapter of 640 x 400
constexpr int vga = 9;
constexpr int terminal_pc = 10;  // the PC with a mainframe terminal's graphics

// Modes of the drivers this PC has.
constexpr int cga_hi = 4;   // 640 x 200, 2 colours
constexpr int ega_lo = 0;   // 640 x 200, 16 colours
constexpr int ega_hi = 1;   // 640 x 350, 16 colours
constexpr int vga_lo = 0;   // 640 x 200, 16 colours
constexpr int vga_med = 1;  // 640 x 350, 16 colours
constexpr int vga_hi = 2;   // 640 x 480, 16 colours

// GraphResult codes.
constexpr int gr_ok = 0;
constexpr int gr_no_init_graph = -1;
constexpr int gr_not_detected = -2;
constexpr int gr_file_not_found = -3;
constexpr int gr_invalid_driver = -4;
constexpr int gr_no_load_mem = -5;
constexpr int gr_invalid_mode = -10;
constexpr int gr_error = -11;
constexpr int gr_io_error = -12;
constexpr int gr_invalid_font = -13;
constexpr int gr_invalid_font_num = -14;

// Fill patterns of SetFillStyle.
constexpr int empty_fill = 0;
constexpr int solid_fill = 1;
constexpr int line_fill = 2;
constexpr int lt_slash_fill = 3;
constexpr int slash_fill = 4;
constexpr int bk_slash_fill = 5;
constexpr int lt_bk_slash_fill = 6;
constexpr int hatch_fill = 7;
constexpr int xhatch_fill = 8;
constexpr int interleave_fill = 9;
constexpr int wide_dot_fill = 10;
constexpr int close_dot_fill = 11;

// Write modes: SetWriteMode takes the first two, PutImage all five.
constexpr int copy_put = 0;
constexpr int xor_put = 1;
constexpr int or_put = 2;
constexpr int and_put = 3;
constexpr int not_put = 4;

// A palette record: the count byte, then the hardware colour values (6-bit EGA values rgbRGB).
// SetAllPalette leaves an entry whose value is FFh as it is.
struct PaletteType {
    std::uint8_t count = 16;
    std::array<std::uint8_t, 16> colours{};
};
static_assert(sizeof(PaletteType) == 17, "a palette record is a count byte and 16 colour bytes");

// Receives each line, bar and text the library draws, in device pixels, once the framebuffer holds
// it, so that a renderer can redraw the picture as vectors. Rectangles come as their four sides.
class DrawingSink {
  public:
    virtual ~DrawingSink() = default;
    virtual void line(int x1, int y1, int x2, int y2, int colour) = 0;
    // The bar clipped to the screen, with its fill pattern and colour.
    virtual void bar(int left, int top, int right, int bottom, int pattern, int colour) = 0;
    // The top left corner of the text's first character cell, its scale and colour.
    virtual void text(int left, int top, int size, std::string_view cp437_text, int colour) = 0;
};

// The library's whole state; one instance, reset by tests.
struct GraphicsLibrary {
    bool open = false;
    int driver = detect;
    int mode = 0;
    int width_px = 0;
    int height_px = 0;
    int colour_count = 0;  // 16, or 2 on the two-colour adapter
    std::array<std::uint8_t, 16> palette{};
    int colour = 0;
    int fill_pattern = solid_fill;
    int fill_colour = 0;
    int write_mode = copy_put;
    int text_horizontal = 0;  // 0 left, 1 centre, 2 right
    int text_vertical = 2;    // 0 bottom, 1 centre, 2 top
    int text_size = 1;        // each font pixel becomes text_size x text_size pixels
    int result = gr_ok;       // what graph_result reports next
    // The driver file InitGraph last asked for, named in the messages about driver files.
    std::string driver_file = "VGA.DRV";
    // One colour number per pixel, row by row from the top.
    std::vector<std::uint8_t> framebuffer;
    // Counts every change of what the screen shows (pixels, palette, mode), for the front-end.
    std::uint64_t generation = 0;
    DrawingSink* drawing_sink = nullptr;  // not owned; none records nothing
};

extern GraphicsLibrary graphics_library;

// Back to the start: no graphics mode open, nothing pending.
void reset_graphics_library();

// The adapter from ORBITA_ADAPTER: unset or VGA, EGA, CGA (two colours, 640 x 200) or none (no
// graphics hardware, so that every start fails). Any other value ends the program with a message.
// Sets driver and mode to the adapter and its best mode, or driver to gr_not_detected.
void detect_graph(int& driver, int& mode);

// Opens the mode: driver detect (0) detects first; on success driver and mode hold what was opened,
// the screen is cleared and every setting and the palette are back at their defaults. On failure
// graph_result gives gr_not_detected (no adapter, or one this PC lacks), gr_invalid_driver (an
// unknown number) or gr_invalid_mode, and driver and mode keep what was passed. The driver
// directory is accepted and not used: the drivers are built in.
void init_graph(int& driver, int& mode, const std::string& driver_directory);
// Opens a 16-colour screen of any size (1 to 16384 pixels a side) on the VGA driver's highest mode,
// as init_graph opens a mode: for rendering pictures larger than any adapter shows. A size out of
// range fails with gr_invalid_mode.
void init_graph_sized(int width_px, int height_px);
// Sends every later line, bar and text to the sink as well (nullptr: to none).
void set_drawing_sink(DrawingSink* sink);
// The code of the last failed operation, or gr_ok; reading it resets it to gr_ok.
int graph_result();
std::string graph_error_msg(int code);
// Back to the text screen; nothing happens when no graphics mode is open.
void close_graph();

// The operations from here to put_image, image_size excepted, end the program with exit code 1
// after the line "BGI Error: Graphics not initialized (use InitGraph)" on standard output when no
// mode is open.
void clear_device();
int get_max_x();
int get_max_y();
int get_max_color();
void get_palette(PaletteType& palette);
void set_all_palette(const PaletteType& palette);
void set_color(int colour);
int get_color();
void set_fill_style(int pattern, int colour);
void set_write_mode(int mode);

// Lines and rectangles are one pixel wide with both ends included and obey the write mode; each
// pixel is touched once, so that drawing one twice in XOR leaves the screen as it was.
void line(int x1, int y1, int x2, int y2);
// The lines from each point to the next, (xs[k - 1], ys[k - 1]) to (xs[k], ys[k]), drawn as line()
// draws them one after the other, the sink's too; xs and ys hold a point each.
void polyline(std::span<const int> xs, std::span<const int> ys);
// The ends of a line, as line() takes them.
struct LineSegment {
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};
// The segments drawn as line() draws them one after the other, the sink's too.
void lines(std::span<const LineSegment> segments);
void rectangle(int x1, int y1, int x2, int y2);
// Filled with the fill style, both corners included; pixels the pattern leaves out become colour 0.
void bar(int x1, int y1, int x2, int y2);
// A fill pattern and colour, as set_fill_style takes them.
struct FillStyle {
    int pattern = solid_fill;
    int colour = 0;
};
// A column of equal blocks for bar_blocks: block n covers the columns x1 to x2 and the rows top +
// n·pitch to top + n·pitch + height - 1, none past bottom, in fill kinds[n · kind_step].
struct BlockColumn {
    int x1 = 0;
    int x2 = 0;
    int top = 0;
    int pitch = 1;
    int height = 1;
    int bottom = 0;
    const std::int16_t* kinds = nullptr;
    std::size_t kind_step = 1;
    std::size_t count = 0;
};
// Fills prepared for many bar_blocks calls on the screen open when they were made: per fill the
// pixel values its pattern gives, eight at a time from each column of the pattern cell.
class BlockFills {
  public:
    BlockFills() = default;
    explicit BlockFills(std::span<const FillStyle> fills);

    struct Kind {
        bool paints = false;
        // The bytes of pattern row y % 8 from column x % 8 on, as [y % 8][x % 8].
        std::array<std::array<std::uint64_t, 8>, 8> eight_from{};
        // The pixel value at [y % 8][x % 8].
        std::array<std::array<std::uint8_t, 8>, 8> pixel{};
    };

  private:
    friend void bar_blocks(const BlockColumn& column, const BlockFills& fills);
    std::vector<Kind> kinds_;
};
// The pixels that set_fill_style and bar give for each block in turn, in one call; a kind outside
// the first 32 fills, or a fill with a pattern set_fill_style refuses, paints nothing. The fill
// style stays as it was.
void bar_blocks(const BlockColumn& column, std::span<const FillStyle> fills);
void bar_blocks(const BlockColumn& column, const BlockFills& fills);
// Outside the screen get_pixel gives 0 and put_pixel does nothing.
int get_pixel(int x, int y);
void put_pixel(int x, int y, int colour);

void set_text_justify(int horizontal, int vertical);
// Only the 8 x 8 font (0) and horizontal text (0); size 1 to 10.
void set_text_style(int font, int direction, int size);
// Code page 437 text in the 8 x 8 font; the font's set pixels in the current colour (whatever the
// write mode), nothing else touched. With justification (0, 0) the first character covers columns
// x to x + 7 and rows y - 7 to y.
void out_text_xy(int x, int y, std::string_view text);
int text_width(std::string_view text);
int text_height(std::string_view text);

// Bytes of the image of a rectangle: 6 + rows x planes x ceil(width / 8), with 4 planes in 16
// colours and 1 on the two-colour adapter (4 when no mode is open).
std::size_t image_size(int x1, int y1, int x2, int y2);
// The image: width - 1 and height - 1 as 16-bit little-endian words; per row plane 0 (colour bit 0)
// up to the last plane, each ceil(width / 8) bytes with the leftmost pixel in bit 7; two bytes 00h.
// Pixels outside the screen read as 0. The buffer must hold image_size bytes.
void get_image(int x1, int y1, int x2, int y2, std::span<std::uint8_t> buffer);
void get_image(int x1, int y1, int x2, int y2, std::vector<std::uint8_t>& buffer);
// Draws an image with its top left corner at (x, y), clipped at the screen edges; the buffer needs
// the header and the pixel data, not the spare bytes.
void put_image(int x, int y, std::span<const std::uint8_t> buffer, int mode);

// What a front-end or a snapshot needs to show the graphics screen.
bool graphics_open();
int screen_width_px();
int screen_height_px();
const std::vector<std::uint8_t>& framebuffer();
std::uint64_t graphics_generation();
// A hardware colour value as 0xRRGGBB: each gun from its two bits, 0, 55h, AAh or FFh.
constexpr std::uint32_t ega_colour_rgb(std::uint8_t value) {
    auto gun = [value](int two_thirds_bit, int one_third_bit) -> std::uint32_t {
        return ((value >> two_thirds_bit) & 1U) * 0xAAU + ((value >> one_third_bit) & 1U) * 0x55U;
    };
    return gun(2, 5) << 16 | gun(1, 4) << 8 | gun(0, 3);
}
// The current palette's 16 entries as 0xRRGGBB.
std::array<std::uint32_t, 16> display_palette();
// The EGA's palette registers after a mode set: the 16 colours of the text screen.
constexpr std::array<std::uint8_t, 16> ega_default_palette{
    0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07, 0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};

}  // namespace platform::graph
