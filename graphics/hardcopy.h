// Screen hardcopies on the printer, a quarter turn counter-clockwise: PCL raster graphics at
// 150 dpi for a laser printer, ESC/P quadruple-density bit images for a dot-matrix printer.
#pragma once

#include <string>
#include <string_view>

#include "platform/printer_port.h"

namespace graphics {

// Every pixel of a colour other than 0 prints solid black (set before each hardcopy; also the
// case on a two-colour screen).
extern bool solid_print;

void reset_hardcopy_state();

// The dots a pixel of a colour gets on the laser page: a pair in its upper raster row and one in
// the lower, each with the left dot in the higher bit. Solid printing inks all four for every
// colour but 0.
struct LaserDots {
    unsigned upper = 0;
    unsigned lower = 0;
};
constexpr LaserDots laser_dots(int colour, bool solid) {
    if (colour <= 0) return {};
    const unsigned m = solid ? 3 : 0;
    return {static_cast<unsigned>((colour + 2) % 3 + 1) | m,
            static_cast<unsigned>((colour + 3) / 5) | m};
}

// Every screen row gives this many dot columns on the dot-matrix page, so that a band line is
// about 1920 dots wide.
constexpr int dot_columns_per_row(int screen_rows) {
    return 1920 / screen_rows;
}

// Whether the dot-matrix page inks dot column i (counted from 1) of a pixel of a colour: the
// colour's bit planes side by side, P1, P2, P3, P0, P1, ...; solid printing inks every column of
// every colour but 0.
constexpr bool dot_matrix_dot(int colour, int column, bool solid) {
    if (solid) return colour > 0;
    return (colour >> (column % 4) & 1) != 0;
}

// Printer 0 is ready when the BIOS printer service reports exactly 10h, 50h or 90h.
bool printer_ready();
// Does nothing when the printer is not ready, and stops when it stops taking bytes; the screen is
// unchanged afterwards, and after a laser hardcopy the drawing colour is 15. A printer that is off
// line stays silent as on the PC; with none set up at all the first hardcopy of the session says
// so (PrinterFault::none_set_up), since there is no printer to notice.
platform::HardcopyResult print_hardcopy(bool dot_matrix);
// The German message for a hardcopy whose printer failed once it had started, or that found no
// printer set up; "" when none did.
std::string hardcopy_message(const platform::HardcopyResult& result);
// Each byte (at most 255) through the BIOS printer service, one call per byte.
void send_raw(std::string_view bytes);
// A frame in XOR in colour 15; drawing it twice leaves the screen as it was.
void xor_frame(int left, int top, int right, int bottom);

}  // namespace graphics
