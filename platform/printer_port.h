// The printer on the first parallel port: the operating system's text stream ("LPT1") and the BIOS
// printer service (interrupt 17h), both going in program order to the sink named by ORBITA_PRINTER.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace platform {

// Status bits of the BIOS printer service, as function 2 returns them.
constexpr std::uint8_t printer_not_busy = 0x80;
constexpr std::uint8_t printer_acknowledge = 0x40;
constexpr std::uint8_t printer_out_of_paper = 0x20;
constexpr std::uint8_t printer_selected = 0x10;
constexpr std::uint8_t printer_io_error = 0x08;
constexpr std::uint8_t printer_time_out = 0x01;

// A printer that takes bytes: not busy and selected.
constexpr std::uint8_t printer_status_ready = printer_not_busy | printer_selected;
// An empty port: the open status lines read as busy, out of paper and selected.
constexpr std::uint8_t printer_status_absent = printer_out_of_paper | printer_selected;
// A sink that cannot be opened or written: an off-line printer reporting an error.
constexpr std::uint8_t printer_status_off_line = printer_io_error;
// A sink that took no byte for the not-ready time: busy and selected, and the byte timed out.
constexpr std::uint8_t printer_status_timed_out = printer_selected | printer_time_out;

// Reads ORBITA_PRINTER (once, at start; any later use opens it too): unset or empty is no printer,
// "|COMMAND" a command run by /bin/sh -c for each hardcopy, anything else a file appended to.
// ORBITA_PRINTER_TIMEOUT_MS replaces the not-ready time of 5 s.
void open_printer_stream();

// Whether ORBITA_PRINTER names a printer at all (it may still be not ready).
bool printer_set_up();

// The text stream. Its bytes share one ordered buffer with the raw path, so whatever was written
// here reaches the printer before the next raw byte.
void printer_stream_write(std::string_view bytes);

// Interrupt 17h, printer 0: function 0 prints one byte and returns the status; function 2 returns
// the status alone.
std::uint8_t bios_print_byte(std::uint8_t byte);
std::uint8_t bios_printer_status();

// What went wrong once a hardcopy had started: the sink took no byte for the not-ready time (it
// was let go, a command ended), or it refused bytes (a full disk, a command that ended early);
// or, before it could start, that no printer is set up at all.
enum class PrinterFault { none, not_ready, bytes_lost, none_set_up };

struct HardcopyResult {
    PrinterFault fault = PrinterFault::none;
    std::size_t sent_bytes = 0;       // what the program handed to the port
    std::size_t delivered_bytes = 0;  // what the file or the command really took
};

// A hardcopy's bounds: the command starts at its first byte and ends with it, the file is closed
// after it; the end sends every pending byte and logs "print N", the bytes delivered. After a
// fault the rest of the hardcopy's bytes are dropped, and the status says why.
void begin_hardcopy();
HardcopyResult end_hardcopy();

// Tests: back to the start (sink closed, ORBITA_PRINTER read again at the next use), and a status
// that function 2 reports in place of the sink's own (nullopt: the sink's own again).
void reset_printer_port();
void set_printer_status_for_test(std::optional<std::uint8_t> status);

}  // namespace platform
