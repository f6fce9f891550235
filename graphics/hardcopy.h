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
