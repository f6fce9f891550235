// The printer's side of the port: a PCL or ESC/P byte stream put on pages, the language told from
// the stream itself (and again at each job, so that a file of appended hardcopies of both printers
// prints as both would).
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string_view>

#include "printer_emulator/page.h"

namespace printer_emulator {

// A stream can hold no more sheets than this; the rest is not printed, so that a few bytes
// repeated cannot ask for endless paper.
constexpr int max_pages = 999;

struct StreamSummary {
    int pages = 0;                     // sheets with ink, handed on
    int pages_dropped = 0;             // sheets with ink past max_pages
    std::size_t unknown_commands = 0;  // escape sequences skipped
    std::size_t text_bytes = 0;        // characters, which these printers' pictures do not use
    bool cut_short = false;            // the stream ended inside a command
};

// Where each printer starts on a sheet, in its grid cells: for PCL the left edge of the logical
// page and the cursor's first line after a reset; for ESC/P the left margin and the top needle of
// the first line.
struct SheetOrigin {
    long long x = 0;
    long long y = 0;
};
SheetOrigin pcl_origin(Paper paper);
SheetOrigin escp_origin(Paper paper);

// Puts a stream's dots on sheets as its bytes come, in pieces of any size cut anywhere: the same
// sheets as the whole stream at once. Each sheet with ink goes to on_page when it is ejected
// (form feed, reset, a full sheet) or at finish; a sheet without ink is not handed on. Holds one
// sheet and a few bytes of a command cut between pieces, whatever the stream's length.
class StreamPrinter {
  public:
    StreamPrinter(Paper paper, std::function<void(const Page&)> on_page);
    ~StreamPrinter();
    StreamPrinter(const StreamPrinter&) = delete;
    StreamPrinter& operator=(const StreamPrinter&) = delete;

    void feed(std::string_view bytes);
    // The stream has ended: the last sheet is ejected. Call once, then no more feed.
    StreamSummary finish();

  private:
    class Emulator;
    std::unique_ptr<Emulator> emulator_;
};

// The whole stream at once: puts the stream's dots on sheets of the paper and hands each sheet with
// ink to on_page, when it is ejected (form feed, reset, a full sheet) or the stream ends. A sheet
// without ink is not handed on.
StreamSummary print_stream(std::string_view bytes, Paper paper,
                           const std::function<void(const Page&)>& on_page);

}  // namespace printer_emulator
