// Picture files: writing a screen rectangle through the run-length code and drawing it back.
#include "graphics/bilddatei.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "graphics/detail/run_length.h"
#include "graphics/world.h"
#include "platform/dos_files.h"
#include "platform/graphics_library.h"
#include "platform/texts.h"

namespace graphics {

namespace graph = platform::graph;
namespace dos = platform::dos;

namespace {

constexpr std::size_t longest_name = 79;

std::string_view cut_name(std::string_view name) {
    return name.substr(0, longest_name);
}

// The longest code a writer can give rows of row_size bytes: two bytes for each byte (runs of one
// byte behind their control bytes), in whole records.
std::size_t longest_code_of(std::size_t rows, std::size_t row_size) {
    return (2 * rows * row_size / detail::record_bytes + 1) * detail::record_bytes;
}

// The row header as GetImage writes it: width - 1 and height - 1 (0), little-endian words.
using RowHeader = std::array<std::uint8_t, 4>;
RowHeader row_header(const PixelRectangle& r) {
    const auto width_less_one = static_cast<unsigned>(r.right - r.left);
    return {static_cast<std::uint8_t>(width_less_one & 0xFF),
            static_cast<std::uint8_t>((width_less_one >> 8) & 0xFF), 0, 0};
}

}  // namespace

BilddateiResult write_bilddatei(double x1, double y1, double x2, double y2, std::string_view name) {
    const PixelRectangle r = pixel_rectangle(x1, y1, x2, y2);
    dos::FileWriter file;
    if (file.create(cut_name(name)) != dos::DosError::none) return BilddateiResult::not_created;

    const std::size_t row_size = graph::image_size(r.left, r.top, r.right, r.top);
    std::vector<std::uint8_t> row(row_size);
    detail::RunEncoder encoder;
    for (int y = r.top; y <= r.bottom; ++y) {
        graph::get_image(r.left, y, r.right, y, std::span<std::uint8_t>(row));
        encoder.add(row);
    }
    const std::vector<std::uint8_t> code = encoder.finish();
    // A failed write makes the later ones do nothing; commit reports it and drops the file.
    for (std::size_t at = 0; at < code.size(); at += detail::record_bytes) {
        file.write(std::span(code).subspan(at, detail::record_bytes));
    }
    if (file.commit() != dos::DosError::none) return BilddateiResult::not_written;
    return BilddateiResult::ok;
}

BilddateiResult read_bilddatei(double x1, double y1, double x2, double y2, std::string_view name) {
    const PixelRectangle r = pixel_rectangle(x1, y1, x2, y2);
    const std::size_t row_size = graph::image_size(r.left, r.top, r.right, r.top);
    const std::size_t rows = static_cast<std::size_t>(r.bottom - r.top + 1);
    // A longer file is no picture of this rectangle; its first part is drawn and the rest refused.
    const std::size_t longest_code = longest_code_of(rows, row_size);
    std::string bytes;
    bool too_long = false;
    if (dos::read_file(cut_name(name), longest_code, bytes, too_long) != dos::DosError::none)
        return BilddateiResult::not_readable;

    const RowHeader header = row_header(r);

    detail::RunDecoder decoder(
        std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    std::vector<std::uint8_t> buffer;
    buffer.reserve(row_size + detail::longest_run);
    BilddateiResult result = too_long ? BilddateiResult::damaged : BilddateiResult::ok;
    for (int y = r.top; y <= r.bottom; ++y) {
        // A row the file cannot fill is left as the screen shows it.
        if (!decoder.fill(buffer, row_size)) return BilddateiResult::incomplete;
        for (std::size_t i = 0; i < 4; ++i) {
            if (buffer[i] != header[i]) result = BilddateiResult::damaged;
            buffer[i] = header[i];
        }
        graph::put_image(r.left, y, std::span<const std::uint8_t>(buffer.data(), row_size),
                         graph::copy_put);
        // The surplus of the last run (at most 63 bytes) begins the next row.
        buffer.erase(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(row_size));
    }
    return result;
}

int bilddatei_rows(double x1, double x2, std::string_view name) {
    const PixelRectangle r = pixel_rectangle(x1, 0, x2, 0);
    const std::size_t row_size = graph::image_size(r.left, 0, r.right, 0);
    // A screen of the time had at most 480 rows; the code of a longer file is not looked at.
    constexpr std::size_t most_rows = 480;
    std::string bytes;
    bool too_long = false;
    if (dos::read_file(cut_name(name), longest_code_of(most_rows, row_size), bytes, too_long) !=
        dos::DosError::none)
        return 0;
    const RowHeader header = row_header(r);
    detail::RunDecoder decoder(
        std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    std::vector<std::uint8_t> buffer;
    int rows = 0;
    // The padding of the last record decodes to less than a row, or to a row without a header.
    while (decoder.fill(buffer, row_size) &&
           std::equal(header.begin(), header.end(), buffer.begin())) {
        ++rows;
        buffer.erase(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(row_size));
    }
    return rows;
}

std::string bilddatei_message(BilddateiResult result, std::string_view name) {
    const std::string_view file = cut_name(name);
    switch (result) {
        case BilddateiResult::ok:
            return {};
        case BilddateiResult::not_created:
            return platform::tr("Datei %1 kann nicht angelegt werden !", {file});
        case BilddateiResult::not_written:
            return platform::tr("Datei %1 kann nicht geschrieben werden !", {file});
        case BilddateiResult::not_readable:
            return platform::tr("Datei %1 kann nicht gelesen werden !", {file});
        case BilddateiResult::incomplete:
            return platform::tr("Datei %1 ist unvollst\x84ndig !", {file});
        case BilddateiResult::damaged:
            return platform::tr(
                "Datei %1 ist besch\x84"
                "digt !",
                {file});
    }
    return {};
}

}  // namespace graphics
