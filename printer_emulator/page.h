// A printed page: the dots a printer placed on its grid, and the ink they leave on the sheet at
// the printer's dot size, for a laser printer at 300 dpi and a 9-pin dot-matrix printer.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace printer_emulator {

enum class Printer { laser, dot_matrix };
enum class Paper { a4, letter };

// The grid a printer addresses its dots on, and how it inks them: the laser fills each 1/300-inch
// cell; a needle leaves a round dot 1/72 inch across, drawn at 720 dpi, where the needle
// printer's 1/240-inch columns and 1/216-inch line steps fall on whole or third pixels.
struct PrinterModel {
    std::string_view name;
    int grid_dpi_x = 0;
    int grid_dpi_y = 0;
    int ink_dpi = 0;
    int dot_diameter_ink = 0;  // pixels of the ink raster; 0: the dot fills its grid cell
};

constexpr PrinterModel laser_model{"laser", 300, 300, 300, 0};
constexpr PrinterModel dot_matrix_model{"dot-matrix", 240, 216, 720, 10};

constexpr const PrinterModel& model_of(Printer printer) {
    return printer == Printer::laser ? laser_model : dot_matrix_model;
}

// Sheet sizes in tenths of a millimetre.
struct PaperSize {
    int width_tenth_mm = 0;
    int height_tenth_mm = 0;
};

constexpr PaperSize a4_size{2100, 2970};
constexpr PaperSize letter_size{2159, 2794};

// Pixels across a length at a resolution, to the nearest whole one.
constexpr int pixels_across(int tenth_mm, int dpi) {
    return static_cast<int>((static_cast<long long>(tenth_mm) * dpi + 127) / 254);
}

constexpr const PaperSize& size_of(Paper paper) {
    return paper == Paper::a4 ? a4_size : letter_size;
}

// The dots of one sheet on the printer's grid; a dot off the sheet is lost, as on paper.
class Page {
  public:
    Page(Printer printer, Paper paper);

    Printer printer() const { return printer_; }
    Paper paper() const { return paper_; }
    int width() const { return width_; }
    int height() const { return height_; }
    bool inked() const { return dot_count_ > 0; }

    void set_dot(long long x, long long y);
    bool dot(long long x, long long y) const;
    // The rows of dots packed from the most significant bit, each padded to whole bytes.
    const std::vector<std::uint8_t>& bits() const { return bits_; }
    long long dot_count() const { return dot_count_; }

  private:
    Printer printer_;
    Paper paper_;
    int width_ = 0;
    int height_ = 0;
    int row_bytes_ = 0;
    long long dot_count_ = 0;
    std::vector<std::uint8_t> bits_;
};

// The sheet as it looks: one bit a pixel at the printer's ink resolution, rows packed from the
// most significant bit and padded to whole bytes, a set bit ink.
struct InkPage {
    int width = 0;
    int height = 0;
    int dpi = 0;
    std::vector<std::uint8_t> rows;

    int row_bytes() const { return (width + 7) / 8; }
    bool ink(int x, int y) const;
};

// A sheet's ink raster with no ink on it yet: its size and resolution.
InkPage blank_ink(Printer printer, Paper paper);
InkPage ink_of(const Page& page);

}  // namespace printer_emulator
