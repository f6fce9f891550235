// Any bytes as a printer stream: the first byte chooses the paper, whether the first sheet is
// checked dot by dot and inked, and the size of the pieces the stream is read again in; every
// sheet handed on has ink, the paper's size and its printer's grid, the summary counts what was
// handed on, and the pieces give the sheets and summary of the whole stream.
// Covers: printer_emulator/stream.cpp printer_emulator/page.cpp
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "printer_emulator/page.h"
#include "printer_emulator/stream.h"

namespace {

void check(bool property) {
    if (!property) std::abort();
}

// A sheet told apart from others by its printer and dots.
std::uint64_t fingerprint(const printer_emulator::Page& page) {
    std::uint64_t hash = 14695981039346656037u ^ static_cast<std::uint64_t>(page.printer());
    for (std::uint8_t byte : page.bits()) hash = (hash ^ byte) * 1099511628211u;
    return hash;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    using printer_emulator::Page;
    const auto paper =
        (data[0] & 1) != 0 ? printer_emulator::Paper::letter : printer_emulator::Paper::a4;
    const bool ink_first = (data[0] & 2) != 0;
    const std::string_view stream(reinterpret_cast<const char*>(data + 1), size - 1);
    int handed_on = 0;
    std::vector<std::uint64_t> sheets;
    const printer_emulator::StreamSummary summary =
        printer_emulator::print_stream(stream, paper, [&](const Page& page) {
            sheets.push_back(fingerprint(page));
            const printer_emulator::PrinterModel& model = model_of(page.printer());
            const printer_emulator::PaperSize& sheet = size_of(paper);
            check(page.paper() == paper && page.inked() && page.dot_count() > 0);
            check(page.width() ==
                      printer_emulator::pixels_across(sheet.width_tenth_mm, model.grid_dpi_x) &&
                  page.height() ==
                      printer_emulator::pixels_across(sheet.height_tenth_mm, model.grid_dpi_y));
            if (ink_first && handed_on == 0) {
                long long dots = 0;
                for (std::uint8_t byte : page.bits()) dots += std::popcount(byte);
                check(dots == page.dot_count());
                const printer_emulator::InkPage ink = printer_emulator::ink_of(page);
                check(ink.rows.size() == static_cast<std::size_t>(ink.row_bytes()) *
                                             static_cast<std::size_t>(ink.height));
            }
            ++handed_on;
        });
    check(summary.pages == handed_on && summary.pages <= printer_emulator::max_pages);
    check(summary.unknown_commands <= stream.size() && summary.text_bytes <= stream.size());

    const std::size_t piece = (data[0] >> 2) + 1u;
    std::vector<std::uint64_t> in_pieces;
    printer_emulator::StreamPrinter printer(
        paper, [&](const Page& page) { in_pieces.push_back(fingerprint(page)); });
    for (std::size_t at = 0; at < stream.size(); at += piece)
        printer.feed(stream.substr(at, piece));
    const printer_emulator::StreamSummary pieces_summary = printer.finish();
    check(in_pieces == sheets && pieces_summary.pages == summary.pages &&
          pieces_summary.pages_dropped == summary.pages_dropped &&
          pieces_summary.unknown_commands == summary.unknown_commands &&
          pieces_summary.text_bytes == summary.text_bytes &&
          pieces_summary.cut_short == summary.cut_short);
    return 0;
}
