// Output files: PNG pages through the program's PNG writer, the PDF through cairo, each sheet a
// one-bit image mask at the sheet's true size.
#include "printer_emulator/output.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/png.h"

namespace printer_emulator {

namespace {

// The most names tried for one output before giving up.
constexpr int most_numbers_tried = 100000;

std::string lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// A fresh empty file beside the output, for writing before the output gets its name.
bool make_temporary(const std::string& path, std::string& temporary, std::string& error) {
    const std::filesystem::path target(path);
    std::filesystem::path directory = target.parent_path();
    if (directory.empty()) directory = ".";
    std::string pattern = (directory / ("." + target.filename().string() + ".XXXXXX")).string();
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) {
        error = "cannot write in " + directory.string() + ": " + std::strerror(errno);
        return false;
    }
    // A temporary file is private; the output gets the mode any new file would.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
    ::close(fd);
    temporary = pattern;
    return true;
}

// Gives the written temporary file the first free numbered name from number on.
bool claim_name(const std::string& temporary, const std::string& path, OutputKind kind, int& number,
                std::string& claimed, std::string& error) {
    for (int tries = 0; tries < most_numbers_tried; ++tries, ++number) {
        const std::string name = numbered_name(path, number, kind);
        if (::link(temporary.c_str(), name.c_str()) == 0) {
            ::unlink(temporary.c_str());
            claimed = name;
            return true;
        }
        if (errno == EEXIST) continue;
        // A file system without hard links: a rename where no file is, which two printers
        // started at the same moment could still race for.
        if (errno == EPERM || errno == EOPNOTSUPP || errno == ENOSYS) {
            std::error_code ec;
            if (std::filesystem::exists(name, ec)) continue;
            if (::rename(temporary.c_str(), name.c_str()) == 0) {
                claimed = name;
                return true;
            }
        }
        error = "cannot write " + name + ": " + std::strerror(errno);
        ::unlink(temporary.c_str());
        return false;
    }
    error = "no free name for " + path;
    ::unlink(temporary.c_str());
    return false;
}

// A-one images keep their pixels in 32-bit words of the machine's byte order; on a little-endian
// machine each byte's first pixel is its lowest bit.
std::uint8_t a1_byte(std::uint8_t packed) {
    if constexpr (std::endian::native == std::endian::big) return packed;
    std::uint8_t reversed = 0;
    for (int b = 0; b < 8; ++b)
        reversed = static_cast<std::uint8_t>(reversed | ((packed >> b & 1) << (7 - b)));
    return reversed;
}

}  // namespace

std::optional<OutputKind> output_kind_of(const std::string& path) {
    const std::string extension = lower(std::filesystem::path(path).extension().string());
    if (extension == ".pdf") return OutputKind::pdf;
    if (extension == ".png") return OutputKind::png;
    return std::nullopt;
}

std::string numbered_name(const std::string& path, int number, OutputKind kind) {
    const std::filesystem::path p(path);
    const std::string stem = (p.parent_path() / p.stem()).string();
    const std::string extension = p.extension().string();
    if (kind == OutputKind::pdf && number == 1) return path;
    return stem + "-" + std::to_string(number) + extension;
}

struct OutputWriter::Pdf {
    std::string temporary;
    cairo_surface_t* surface = nullptr;
    cairo_t* cr = nullptr;

    ~Pdf() {
        if (cr != nullptr) cairo_destroy(cr);
        if (surface != nullptr) cairo_surface_destroy(surface);
    }
};

OutputWriter::OutputWriter(std::string path, OutputKind kind)
    : path_(std::move(path)), kind_(kind) {}

OutputWriter::~OutputWriter() {
    if (pdf_) {
        const std::string temporary = pdf_->temporary;
        pdf_.reset();
        ::unlink(temporary.c_str());
    }
}

bool OutputWriter::add(const Page& page, std::string& error) {
    const InkPage ink = ink_of(page);
    if (kind_ == OutputKind::png) {
        std::string temporary, claimed;
        if (!make_temporary(path_, temporary, error)) return false;
        // Pixels per metre from the dots per inch.
        const auto per_metre = static_cast<std::uint32_t>((ink.dpi * 10000LL + 127) / 254);
        if (!platform::write_png_ink(temporary, ink.width, ink.height, ink.rows,
                                     {per_metre, per_metre, true}, error)) {
            ::unlink(temporary.c_str());
            return false;
        }
        if (!claim_name(temporary, path_, kind_, next_number_, claimed, error)) return false;
        written_.push_back(claimed);
        ++next_number_;
        return true;
    }
    const PaperSize& paper = size_of(page.paper());
    const double width_pt = paper.width_tenth_mm * 72.0 / 254;
    const double height_pt = paper.height_tenth_mm * 72.0 / 254;
    if (!pdf_) {
        pdf_ = std::make_unique<Pdf>();
        if (!make_temporary(path_, pdf_->temporary, error)) {
            pdf_.reset();
            return false;
        }
        pdf_->surface = cairo_pdf_surface_create(pdf_->temporary.c_str(), width_pt, height_pt);
        pdf_->cr = cairo_create(pdf_->surface);
    } else {
        cairo_pdf_surface_set_size(pdf_->surface, width_pt, height_pt);
    }
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_A1, ink.width, ink.height);
    if (cairo_surface_status(image) != CAIRO_STATUS_SUCCESS) {
        error = std::string("cannot make a page: ") +
                cairo_status_to_string(cairo_surface_status(image));
        cairo_surface_destroy(image);
        return false;
    }
    cairo_surface_flush(image);
    unsigned char* data = cairo_image_surface_get_data(image);
    const int stride = cairo_image_surface_get_stride(image);
    const auto row_bytes = static_cast<std::size_t>(ink.row_bytes());
    for (int y = 0; y < ink.height; ++y) {
        unsigned char* row = data + static_cast<std::ptrdiff_t>(y) * stride;
        std::memset(row, 0, static_cast<std::size_t>(stride));
        const std::uint8_t* packed = ink.rows.data() + static_cast<std::size_t>(y) * row_bytes;
        for (std::size_t k = 0; k < row_bytes; ++k) row[k] = a1_byte(packed[k]);
    }
    cairo_surface_mark_dirty(image);
    cairo_t* cr = pdf_->cr;
    cairo_save(cr);
    cairo_scale(cr, 72.0 / ink.dpi, 72.0 / ink.dpi);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_pattern_t* mask = cairo_pattern_create_for_surface(image);
    // The dots as they are, not smoothed into grey by a viewer's scaling.
    cairo_pattern_set_filter(mask, CAIRO_FILTER_NEAREST);
    cairo_mask(cr, mask);
    cairo_pattern_destroy(mask);
    cairo_restore(cr);
    cairo_show_page(cr);
    cairo_surface_destroy(image);
    if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) {
        error = "cannot write " + path_ + ": " + cairo_status_to_string(cairo_status(cr));
        return false;
    }
    return true;
}

bool OutputWriter::finish(std::string& error) {
    if (!pdf_) return true;
    cairo_destroy(pdf_->cr);
    pdf_->cr = nullptr;
    cairo_surface_finish(pdf_->surface);
    const cairo_status_t status = cairo_surface_status(pdf_->surface);
    cairo_surface_destroy(pdf_->surface);
    pdf_->surface = nullptr;
    const std::string temporary = pdf_->temporary;
    pdf_.reset();
    if (status != CAIRO_STATUS_SUCCESS) {
        error = "cannot write " + path_ + ": " + cairo_status_to_string(status);
        ::unlink(temporary.c_str());
        return false;
    }
    std::string claimed;
    if (!claim_name(temporary, path_, kind_, next_number_, claimed, error)) return false;
    written_.push_back(claimed);
    return true;
}

}  // namespace printer_emulator
