// Output files: PNG pages through the program's PNG writer, the PDF through cairo into an output
// file, each sheet a one-bit image mask at the sheet's true size.
#include "printer_emulator/output.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/output_file.h"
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

// Whether a file (or a link, even one to nothing) has the name.
bool name_taken(const std::string& name) {
    struct stat status {};
    return ::lstat(name.c_str(), &status) == 0;
}

// Gives the complete file the first free numbered name from number on. A link never replaces a
// file, so that two printers finishing at once never take the same name; then the unnamed (or
// temporary) file is dropped and the name stays.
bool claim_name(platform::OutputFile& file, const std::string& path, OutputKind kind, int& number,
                std::string& claimed, std::string& error) {
    if (::fsync(file.descriptor()) != 0 && errno != EINVAL) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        file.discard();
        return false;
    }
    const std::string content = file.content_path();
    for (int tries = 0; tries < most_numbers_tried; ++tries, ++number) {
        const std::string name = numbered_name(path, number, kind);
        if (::linkat(AT_FDCWD, content.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            file.discard();
            claimed = name;
            return true;
        }
        if (errno == EEXIST) continue;
        // A file system without hard links (and so without unnamed files): the temporary file
        // renamed where no file is, which two printers finishing at the same moment could still
        // race for.
        if (errno == EPERM || errno == EOPNOTSUPP || errno == ENOSYS) {
            if (name_taken(name)) continue;
            if (::rename(content.c_str(), name.c_str()) == 0) {
                file.discard();
                claimed = name;
                return true;
            }
        }
        error = "cannot write " + name + ": " + std::strerror(errno);
        file.discard();
        return false;
    }
    error = "no free name for " + path;
    file.discard();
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

// The PDF as cairo writes it, straight into the output file; a failed write fails the surface.
struct OutputWriter::Pdf {
    platform::OutputFile file;
    bool write_failed = false;
    cairo_surface_t* surface = nullptr;
    cairo_t* cr = nullptr;

    static cairo_status_t write(void* closure, const unsigned char* data, unsigned int length) {
        auto* pdf = static_cast<Pdf*>(closure);
        if (pdf->file.write(data, length)) return CAIRO_STATUS_SUCCESS;
        pdf->write_failed = true;
        return CAIRO_STATUS_WRITE_ERROR;
    }

    void close() {
        if (cr != nullptr) cairo_destroy(cr);
        cr = nullptr;
        if (surface != nullptr) {
            cairo_surface_finish(surface);
            cairo_surface_destroy(surface);
        }
        surface = nullptr;
    }

    ~Pdf() { close(); }

    // Why the PDF failed: after a failed write the file's reason, which commit gives as it
    // refuses the file; else cairo's. Nothing of the file is left.
    std::string failure(const std::string& path, cairo_status_t status) {
        close();
        std::string error;
        if (write_failed && !file.commit(error)) return error;
        file.discard();
        return "cannot write " + path + ": " + cairo_status_to_string(status);
    }
};

OutputWriter::OutputWriter(std::string path, OutputKind kind)
    : path_(std::move(path)), kind_(kind) {}

OutputWriter::~OutputWriter() = default;

bool OutputWriter::add(const Page& page, std::string& error) {
    const InkPage ink = ink_of(page);
    if (kind_ == OutputKind::png) {
        // The page written whole, then linked under the first free name, so that two printers
        // at once never give one name two pages.
        platform::OutputFile file;
        if (!file.open(numbered_name(path_, next_number_, kind_), error)) return false;
        // Pixels per metre from the dots per inch.
        const auto per_metre = static_cast<std::uint32_t>((ink.dpi * 10000LL + 127) / 254);
        if (!platform::write_png_ink(file, ink.width, ink.height, ink.rows,
                                     {per_metre, per_metre, true}, error))
            return false;
        std::string name;
        if (!claim_name(file, path_, kind_, next_number_, name, error)) return false;
        written_.push_back(name);
        ++next_number_;
        return true;
    }
    const PaperSize& paper = size_of(page.paper());
    const double width_pt = paper.width_tenth_mm * 72.0 / 254;
    const double height_pt = paper.height_tenth_mm * 72.0 / 254;
    if (!pdf_) {
        pdf_ = std::make_unique<Pdf>();
        if (!pdf_->file.open(path_, error)) {
            pdf_.reset();
            return false;
        }
        pdf_->surface =
            cairo_pdf_surface_create_for_stream(Pdf::write, pdf_.get(), width_pt, height_pt);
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
        error = pdf_->failure(path_, cairo_status(cr));
        pdf_.reset();
        return false;
    }
    return true;
}

bool OutputWriter::finish(std::string& error) {
    if (!pdf_) return true;
    // The surface's last writes come when it is finished, so its status is read after that.
    cairo_destroy(pdf_->cr);
    pdf_->cr = nullptr;
    cairo_surface_finish(pdf_->surface);
    const cairo_status_t status = cairo_surface_status(pdf_->surface);
    if (status != CAIRO_STATUS_SUCCESS || pdf_->write_failed) {
        error = pdf_->failure(path_, status);
        pdf_.reset();
        return false;
    }
    pdf_->close();
    std::string claimed;
    const bool named = claim_name(pdf_->file, path_, kind_, next_number_, claimed, error);
    pdf_.reset();
    if (!named) return false;
    written_.push_back(claimed);
    return true;
}

}  // namespace printer_emulator
