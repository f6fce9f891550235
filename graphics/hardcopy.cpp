// Screen hardcopies: the PCL and the ESC/P procedure, with XOR marks showing what is being sent.
#include "graphics/hardcopy.h"

#include <array>
#include <cstdint>
#include <string>

#include "graphics/graphics_mode.h"
#include "graphics/world.h"
#include "platform/frontend.h"
#include "platform/graphics_library.h"
#include "platform/pace.h"
#include "platform/printer_port.h"
#include "platform/texts.h"

namespace graphics {

bool solid_print = false;

namespace {
// Whether a hardcopy has already said that no printer is set up.
bool told_none_set_up = false;
}  // namespace

namespace graph = platform::graph;

namespace {

constexpr char esc = '\x1B';
constexpr char form_feed = '\x0C';

// The white margin in front of every laser raster row: 16 bytes, 128 dots.
const std::string laser_margin(16, '\0');

void text(std::string_view bytes) {
    platform::printer_stream_write(bytes);
}

bool solid() {
    return solid_print || colour_count() == 1;
}

// The BIOS sets the time-out bit once the printer has taken no byte for the not-ready time; the
// hardcopy stops there instead of sending into nothing.
bool printer_timed_out() {
    return (platform::bios_printer_status() & platform::printer_time_out) != 0;
}

// One raster row: its transfer command and margin through the text stream, the dots raw.
void send_raster_row(const std::string& row) {
    text(std::string{esc} + "*b" + std::to_string(row.size() + laser_margin.size()) + "W");
    text(laser_margin);
    send_raw(row);
}

void print_laser() {
    set_colour(15);
    graph::set_write_mode(graph::xor_put);
    const bool solid_black = solid();
    text(std::string{esc} + "E" + esc + "*t150R" + esc + "*r0A");
    const int max_x = graph::get_max_x(), max_y = graph::get_max_y();
    const std::size_t row_bytes = static_cast<std::size_t>((max_y / 8 + 1) * 2);
    std::string ra(row_bytes, '\0'), rb(row_bytes, '\0');
    for (int x = max_x; x >= 0; --x) {
        // Two dots per pixel in each row; the group's first pixel ends in the highest bits, and
        // the last group of a 350-row screen reads two rows below the screen.
        for (int y = 0, k = 0; y <= max_y; y += 8, ++k) {
            std::uint16_t a = 0, b = 0;
            for (int i = 0; i < 8; ++i) {
                const LaserDots dots = laser_dots(graph::get_pixel(x, y + i), solid_black);
                a = static_cast<std::uint16_t>((a << 2) + dots.upper);
                b = static_cast<std::uint16_t>((b << 2) + dots.lower);
            }
            const auto at = static_cast<std::size_t>(2 * k);
            ra[at] = static_cast<char>(a >> 8);
            ra[at + 1] = static_cast<char>(a & 0xFF);
            rb[at] = static_cast<char>(b >> 8);
            rb[at + 1] = static_cast<char>(b & 0xFF);
        }
        graph::line(x, 0, x, max_y);
        platform::frontend().busy();  // the window shows the lit column now and then
        platform::pace_spend({.printer_bytes = 2.0 * double(row_bytes + laser_margin.size())});
        send_raster_row(ra);
        // At 350 rows only every other column gets its lower dot row, which keeps the page's
        // aspect close to the screen's.
        if (x % 2 == 1 || max_y > 350) send_raster_row(rb);
        graph::line(x, 0, x, max_y);
        if (printer_timed_out()) break;
    }
    text(std::string{esc} + "*rB" + form_feed);
    graph::set_write_mode(graph::copy_put);
}

void print_dot_matrix() {
    const bool solid_black = solid();
    text(std::string{esc} + "@" + esc + "3" + '\x18');
    const int max_x = graph::get_max_x(), max_y = graph::get_max_y();
    const int rep = dot_columns_per_row(max_y + 1);
    const int n = (max_y + 1) * rep;
    std::string dots(static_cast<std::size_t>(rep), '\0');
    for (int band = (max_x + 1) / 8; band >= 1; --band) {
        const int left = 8 * band - 8, right = 8 * band - 1;
        xor_frame(left, 0, right, max_y);
        platform::frontend().busy();
        platform::pace_spend({.printer_bytes = double((max_y + 1) * rep)});
        text(std::string{esc} + "Z" + static_cast<char>(n % 256) + static_cast<char>(n / 256));
        xor_frame(left, 0, right, max_y);
        for (int y = 0; y <= max_y; ++y) {
            std::array<std::uint8_t, 4> planes{};
            for (int x = right; x >= left; --x) {
                const int c = graph::get_pixel(x, y);
                for (std::size_t k = 0; k < planes.size(); ++k) {
                    const bool dot = dot_matrix_dot(c, static_cast<int>(k), solid_black);
                    planes[k] = static_cast<std::uint8_t>((planes[k] << 1) + (dot ? 1 : 0));
                }
            }
            // The planes side by side: P1, P2, P3, P0, P1, ...
            for (int i = 1; i <= rep; ++i) {
                dots[static_cast<std::size_t>(i - 1)] = static_cast<char>(planes[i % 4]);
            }
            send_raw(dots);
        }
        send_raw("\n");
        if (printer_timed_out()) break;
    }
    text(std::string{form_feed} + esc + "@" + '\x18');
}

}  // namespace

void reset_hardcopy_state() {
    solid_print = false;
    told_none_set_up = false;
}

bool printer_ready() {
    const std::uint8_t status = platform::bios_printer_status();
    return status == 0x10 || status == 0x50 || status == 0x90;
}

platform::HardcopyResult print_hardcopy(bool dot_matrix) {
    if (!printer_ready()) {
        if (platform::printer_set_up() || told_none_set_up) return {};
        told_none_set_up = true;
        return {platform::PrinterFault::none_set_up};
    }
    platform::begin_hardcopy();
    if (dot_matrix) {
        print_dot_matrix();
    } else {
        print_laser();
    }
    return platform::end_hardcopy();
}

std::string hardcopy_message(const platform::HardcopyResult& result) {
    switch (result.fault) {
        case platform::PrinterFault::none:
            return {};
        case platform::PrinterFault::not_ready:
            return platform::tr("Drucker nicht bereit, Druck abgebrochen !");
        case platform::PrinterFault::bytes_lost:
            return platform::tr("Druckfehler: %1 Bytes nicht gedruckt !",
                                {std::to_string(result.sent_bytes - result.delivered_bytes)});
        case platform::PrinterFault::none_set_up:
            return platform::tr("Kein Drucker eingerichtet, nichts gedruckt !");
    }
    return {};
}

void send_raw(std::string_view bytes) {
    for (char byte : bytes.substr(0, 255))
        platform::bios_print_byte(static_cast<std::uint8_t>(byte));
}

void xor_frame(int left, int top, int right, int bottom) {
    graph::set_color(15);
    graph::set_write_mode(graph::xor_put);
    graph::line(left, top, left, bottom);
    graph::line(left, bottom, right, bottom);
    graph::line(right, bottom, right, top);
    graph::line(right, top, left, top);
    graph::set_write_mode(graph::copy_put);
    graph::set_color(world_state.current_colour);
}

}  // namespace graphics
