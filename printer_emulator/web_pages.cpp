// The browser build's way from the printer file to its sheets: the page (web/page.js) hands over
// the file's bytes and gets each A4 sheet's ink, which it turns into PNG and PDF files itself.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "printer_emulator/page.h"
#include "printer_emulator/stream.h"

extern "C" {

// One block from malloc, which the page frees: the number of sheets, then each sheet's width and
// height in pixels, its dpi and its paper's width and height in tenths of a millimetre, all 32-bit,
// then the sheets' ink rows one after the other (as InkPage holds them). Null when there is no
// memory for it. The sheets are kept as their grid of dots, which is far smaller than the ink of a
// needle printer's sheet, and inked one at a time into the block. The link exports it
// (web/CMakeLists.txt), as emscripten's own header stays with the browser front-end.
__attribute__((used)) std::uint8_t* orbita_print_printer_file(const std::uint8_t* bytes,
                                                              std::size_t length) {
    std::vector<printer_emulator::Page> sheets;
    printer_emulator::print_stream(
        std::string_view(reinterpret_cast<const char*>(bytes), length), printer_emulator::Paper::a4,
        [&](const printer_emulator::Page& page) { sheets.push_back(page); });
    std::vector<std::int32_t> header{static_cast<std::int32_t>(sheets.size())};
    std::size_t ink_bytes = 0;
    for (const printer_emulator::Page& sheet : sheets) {
        const printer_emulator::InkPage blank =
            printer_emulator::blank_ink(sheet.printer(), sheet.paper());
        const printer_emulator::PaperSize& paper = printer_emulator::size_of(sheet.paper());
        header.insert(header.end(), {blank.width, blank.height, blank.dpi, paper.width_tenth_mm,
                                     paper.height_tenth_mm});
        ink_bytes += blank.rows.size();
    }
    const std::size_t header_bytes = header.size() * sizeof(std::int32_t);
    auto* block = static_cast<std::uint8_t*>(std::malloc(header_bytes + ink_bytes));
    if (block == nullptr) return nullptr;
    std::memcpy(block, header.data(), header_bytes);
    std::uint8_t* at = block + header_bytes;
    for (const printer_emulator::Page& sheet : sheets) {
        const printer_emulator::InkPage ink = printer_emulator::ink_of(sheet);
        std::memcpy(at, ink.rows.data(), ink.rows.size());
        at += ink.rows.size();
    }
    return block;
}
}
