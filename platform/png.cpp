// Writing and reading PNG files through libpng; writes go through an OutputFile, which names the
// file only when it is complete.
#include "platform/png.h"

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/output_file.h"

namespace platform {

namespace {

// libpng reports errors through a callback that must not return; the message is kept here and
// the callback jumps back to the setjmp in the caller.
struct PngErrorSink {
    // An empty message means that libpng has reported nothing; encode_png and read_png test its
    // first character to choose a text of their own.
    char message[256] = {};
};

// libpng hands back as its error pointer the sink that was given when the struct was created. The
// jump lands in the setjmp made last on this png, so encode_png, decode_header and decode_rows
// each make one before they call anything that can fail.
void on_png_error(png_structp png, png_const_charp message) {
    auto* sink = static_cast<PngErrorSink*>(png_get_error_ptr(png));
    // The "%s" keeps a percent sign in the message from being read as a format, and a message
    // longer than 255 characters is cut.
    std::snprintf(sink->message, sizeof sink->message, "%s", message);
    png_longjmp(png, 1);
}

// Warnings are dropped on purpose: with no callback given, libpng would print them on the standard
// error stream.
void on_png_warning(png_structp, png_const_charp) {}

// What encode_png has to know about a picture, in plain values and pointers, so that a longjmp
// past it skips no destructor. The defaults describe an RGB picture of 8 bits a sample.
struct PngLayout {
    int width = 0;
    int height = 0;
    int bit_depth = 8;
    int colour_type = PNG_COLOR_TYPE_RGB;
    // Borrowed, not copied here: the caller's array has to live until the write returns.
    const png_color* palette = nullptr;
    int palette_size = 0;
    PngPixelSize pixel_size;
    // Run-length compression, of rows unfiltered (palette) or each byte less the pixel's before
    // (RGB, so that a flat colour is a run of zeros): fast, for pictures of large flat areas.
    bool quick = false;
};

// libpng's small writes collected into blocks for the file.
struct PngFileSink {
    OutputFile* file = nullptr;
    // Below the block's size whenever on_png_write is entered, because a block is flushed as soon
    // as it is full; so there is always room for at least one byte.
    std::size_t used = 0;
    unsigned char block[65536];
};

// The count goes back to zero even after a failed write, so a failure has to be taken from the
// result; the bytes are not kept for another try.
bool flush_block(PngFileSink& sink) {
    const bool written = sink.file->write(sink.block, sink.used);
    sink.used = 0;
    return written;
}

// Copies libpng's bytes into the block, in parts where they cross its end. With 65000 bytes used
// and 1000 coming, 536 fill the block, which is flushed, and the other 464 start the next one. A
// part-filled block stays behind for write_png_into to flush.
void on_png_write(png_structp png, png_bytep data, png_size_t size) {
    auto* sink = static_cast<PngFileSink*>(png_get_io_ptr(png));
    while (size > 0) {
        const std::size_t part = std::min(size, sizeof sink->block - sink->used);
        std::memcpy(sink->block + sink->used, data, part);
        sink->used += part;
        data += part;
        size -= part;
        // png_error does not return: it goes through on_png_error to the setjmp in encode_png, so
        // the loop never carries on after a failed write.
        if (sink->used == sizeof sink->block && !flush_block(*sink))
            png_error(png, std::strerror(sink->file->write_error()));
    }
}

// An empty function has to be given all the same: with a null one libpng would use its own flush,
// which takes the io pointer for a FILE, and here that is a PngFileSink.
void on_png_flush(png_structp) {}

// The libpng part of a write, free of C++ objects with destructors, since libpng leaves by longjmp.
bool encode_png(PngFileSink& file, const PngLayout& layout, png_bytepp rows, PngErrorSink& sink) {
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, &sink, on_png_error, on_png_warning);
    if (png == nullptr) {
        std::snprintf(sink.message, sizeof sink.message, "out of memory");
        return false;
    }
    png_infop info = png_create_info_struct(png);
    // The null test comes first, so the jump is set only when both structs exist. A later libpng
    // error comes back here with a non-zero value and shares the cleanup. Neither pointer is
    // changed between the setjmp and a jump, so both still hold their values then.
    if (info == nullptr || setjmp(png_jmpbuf(png)) != 0) {
        if (sink.message[0] == '\0')
            std::snprintf(sink.message, sizeof sink.message, "out of memory");
        png_destroy_write_struct(&png, &info);
        return false;
    }
    // This has to come before png_write_info, which already sends the first bytes.
    png_set_write_fn(png, &file, on_png_write, on_png_flush);
    if (layout.quick) {
        // Z_RLE finds only repeats of the byte just before. A flat run of pixels 10 20 30 has none
        // as it stands, but filtered by Sub it becomes 10 20 30 0 0 0 and so on. Palette rows
        // repeat their index already and need no filter.
        png_set_filter(png, PNG_FILTER_TYPE_BASE,
                       layout.colour_type == PNG_COLOR_TYPE_RGB ? PNG_FILTER_SUB : PNG_FILTER_NONE);
        png_set_compression_strategy(png, Z_RLE);
    }
    // The header values come before the palette and the pixel size, because libpng checks those
    // chunks against them.
    png_set_IHDR(png, info, static_cast<png_uint_32>(layout.width),
                 static_cast<png_uint_32>(layout.height), layout.bit_depth, layout.colour_type,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (layout.palette != nullptr) png_set_PLTE(png, info, layout.palette, layout.palette_size);
    if (layout.pixel_size.x != 0 && layout.pixel_size.y != 0)
        png_set_pHYs(png, info, layout.pixel_size.x, layout.pixel_size.y,
                     layout.pixel_size.per_metre ? PNG_RESOLUTION_METER : PNG_RESOLUTION_UNKNOWN);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

// The picture into a file that is open; its caller gives it its name.
bool write_png_into(OutputFile& file, const std::string& path, const PngLayout& layout,
                    std::vector<std::uint8_t>& data, std::size_t row_bytes, std::string& error) {
    // The rows point into data without copying it, so data must not be resized until encode_png
    // has returned.
    std::vector<png_bytep> rows(static_cast<std::size_t>(layout.height));
    for (std::size_t y = 0; y < rows.size(); ++y) rows[y] = data.data() + y * row_bytes;
    // The sink is made here and not in encode_png, where a longjmp would pass over its destructor;
    // it is on the heap because its block alone takes 64 KiB.
    auto sink = std::make_unique<PngFileSink>();
    sink->file = &file;
    PngErrorSink errors;
    if (!encode_png(*sink, layout, rows.data(), errors)) {
        error = "cannot write " + path + ": " + errors.message;
        return false;  // the file is discarded
    }
    // png_write_end leaves the end of the picture in the block, less than a full one; without this
    // flush the file would be cut short although encode_png had succeeded.
    if (!flush_block(*sink)) {
        error = "cannot write " + path + ": " + std::strerror(file.write_error());
        return false;
    }
    return true;
}

bool write_png_file(const std::string& path, const PngLayout& layout,
                    std::vector<std::uint8_t>& data, std::size_t row_bytes, std::string& error) {
    OutputFile file;
    if (!file.open(path, error)) return false;
    // Pictures written by the thousand are not each waited for on the disk.
    if (layout.quick) file.skip_sync();
    // A failed write leaves the file to be discarded.
    return write_png_into(file, path, layout, data, row_bytes, error) && file.commit(error);
}

// The signs are tested first, since a negative side would turn into a huge unsigned one. The
// product is taken in size_t because 70000 x 70000 is 4,900,000,000, too large for a 32-bit int.
// The writers' loops rely on this match to stay inside their buffers.
bool check_size(const std::string& path, int width, int height, std::size_t pixel_count,
                std::string& error) {
    if (width <= 0 || height <= 0 ||
        pixel_count != static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
        error = "cannot write " + path + ": picture size does not match its pixels";
        return false;
    }
    return true;
}

// Three bytes a pixel, compressed tightly or quickly.
bool write_rgb(const std::string& path, int width, int height,
               const std::vector<std::uint32_t>& pixels, std::string& error,
               PngPixelSize pixel_size, bool quick) {
    std::size_t row_bytes = static_cast<std::size_t>(width) * 3;
    std::vector<std::uint8_t> data(row_bytes * static_cast<std::size_t>(height));
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        // Shifts put the bytes in PNG's order whatever the byte order of the machine: 0x123456
        // becomes 12 34 56. The casts drop the bits above, so a value in the top byte does no
        // harm.
        data[i * 3] = static_cast<std::uint8_t>(pixels[i] >> 16);
        data[i * 3 + 1] = static_cast<std::uint8_t>(pixels[i] >> 8);
        data[i * 3 + 2] = static_cast<std::uint8_t>(pixels[i]);
    }
    PngLayout layout;
    layout.width = width;
    layout.height = height;
    layout.pixel_size = pixel_size;
    layout.quick = quick;
    return write_png_file(path, layout, data, row_bytes, error);
}

}  // namespace

bool write_png_rgba(const std::string& path, int width, int height,
                    const std::vector<std::uint32_t>& pixels, std::string& error,
                    PngPixelSize pixel_size) {
    if (!check_size(path, width, height, pixels.size(), error)) return false;
    std::size_t row_bytes = static_cast<std::size_t>(width) * 4;
    std::vector<std::uint8_t> data(row_bytes * static_cast<std::size_t>(height));
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        // The alpha moves from the top of the value to the end of the pixel: 0x80FF2010 is stored
        // as FF 20 10 80. PNG's alpha is not premultiplied either, so the colours go in unchanged.
        data[i * 4] = static_cast<std::uint8_t>(pixels[i] >> 16);
        data[i * 4 + 1] = static_cast<std::uint8_t>(pixels[i] >> 8);
        data[i * 4 + 2] = static_cast<std::uint8_t>(pixels[i]);
        data[i * 4 + 3] = static_cast<std::uint8_t>(pixels[i] >> 24);
    }
    PngLayout layout;
    layout.width = width;
    layout.height = height;
    layout.colour_type = PNG_COLOR_TYPE_RGBA;
    layout.pixel_size = pixel_size;
    return write_png_file(path, layout, data, row_bytes, error);
}

// The size is checked here because write_rgb checks nothing itself; its other caller,
// write_png_rgb_quickly, has done the check before it falls back.
bool write_png_rgb(const std::string& path, int width, int height,
                   const std::vector<std::uint32_t>& pixels, std::string& error,
                   PngPixelSize pixel_size) {
    if (!check_size(path, width, height, pixels.size(), error)) return false;
    return write_rgb(path, width, height, pixels, error, pixel_size, false);
}

// One pass over the pixels builds both the palette and the index of each pixel. When a 257th
// colour turns up, that work is dropped and the whole picture is written as RGB with the quick
// compression instead.
bool write_png_rgb_quickly(const std::string& path, int width, int height,
                           const std::vector<std::uint32_t>& pixels, std::string& error,
                           PngPixelSize pixel_size) {
    if (!check_size(path, width, height, pixels.size(), error)) return false;
    // Each colour's index by open addressing, in the order the colours first come.
    constexpr std::size_t slots = 1024, most_colours = 256;
    // No key can equal this mark, because colours are masked to 24 bits before they are stored:
    // white is 0x00FFFFFF.
    constexpr std::uint32_t empty = 0xFFFFFFFF;
    // At most 256 of the 1024 slots are ever filled, so a search along the table always meets the
    // colour or an empty slot and ends.
    std::array<std::uint32_t, slots> keys;
    keys.fill(empty);
    // An entry counts only where the key in the same slot is not empty; a zero elsewhere does not
    // mean the first colour.
    std::array<std::uint8_t, slots> slot_index{};
    std::vector<png_color> colours;
    std::vector<std::uint8_t> data(pixels.size());
    // A colour is looked up once for each run of pixels of it; the run is found eight at a time.
    const std::uint32_t* const p = pixels.data();
    const std::size_t count = pixels.size();
    for (std::size_t i = 0; i < count;) {
        const std::uint32_t rgb = p[i] & 0xFFFFFF;
        // The product wraps at 32 bits and its top ten bits are the slot, 0 to 1023. Near colours
        // land far apart: 1 goes to slot 632 and 2 to slot 241. A clash moves on to the next slot,
        // and the mask wraps the search round at the end.
        std::size_t slot = (rgb * 2654435761u >> 22) & (slots - 1);
        while (keys[slot] != empty && keys[slot] != rgb) slot = (slot + 1) & (slots - 1);
        if (keys[slot] == empty) {
            // Tested before the colour is added, so the highest index given out is 255, which
            // still fits a byte.
            if (colours.size() == most_colours)
                return write_rgb(path, width, height, pixels, error, pixel_size, true);
            keys[slot] = rgb;
            // The size before push_back is the new colour's index, so these two steps must keep
            // their order.
            slot_index[slot] = static_cast<std::uint8_t>(colours.size());
            colours.push_back({static_cast<png_byte>(rgb >> 16), static_cast<png_byte>(rgb >> 8),
                               static_cast<png_byte>(rgb)});
        }
        // Pixel i is known to match, so each run is at least one pixel long and the outer loop
        // always moves on.
        std::size_t end = i + 1;
        // A block with a difference leaves end at the block's start, and the loop after this one
        // finds the exact place. For a run of 21 pixels from 0, end goes 1, 9, 17, the block from
        // 17 differs, and single steps reach 21. Fewer than eight pixels at the end of the picture
        // are also left to that loop.
        for (; end + 8 <= count; end += 8) {
            std::uint32_t differs = 0;
            for (std::size_t k = 0; k < 8; ++k) differs |= (p[end + k] ^ rgb) & 0xFFFFFF;
            if (differs != 0) break;
        }
        while (end < count && (p[end] & 0xFFFFFF) == rgb) ++end;
        std::memset(data.data() + i, slot_index[slot], end - i);
        i = end;
    }
    PngLayout layout;
    layout.width = width;
    layout.height = height;
    layout.colour_type = PNG_COLOR_TYPE_PALETTE;
    // Taken only now that the palette is complete: an earlier push_back could have moved the
    // array.
    layout.palette = colours.data();
    layout.palette_size = static_cast<int>(colours.size());
    layout.pixel_size = pixel_size;
    layout.quick = true;
    return write_png_file(path, layout, data, static_cast<std::size_t>(width), error);
}

bool write_png_indexed(const std::string& path, int width, int height,
                       const std::vector<std::uint8_t>& indices,
                       const std::array<std::uint32_t, 16>& palette, std::string& error,
                       PngPixelSize pixel_size) {
    if (!check_size(path, width, height, indices.size(), error)) return false;
    // Four bits a pixel, the left one in the high half of each byte.
    std::size_t row_bytes = (static_cast<std::size_t>(width) + 1) / 2;
    // The bytes have to start at zero, because two pixels are joined into each with OR. With an
    // odd width the last low half stays zero: 5 pixels take 3 bytes a row.
    std::vector<std::uint8_t> data(row_bytes * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint8_t index =
                indices[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                        static_cast<std::size_t>(x)];
            // A larger number would spill into the neighbouring pixel's half of the byte. The file
            // is not yet opened at this point, so a refusal touches nothing on the disk.
            if (index > 15) {
                error = "cannot write " + path + ": colour number " + std::to_string(index) +
                        " is not 0 to 15";
                return false;
            }
            std::uint8_t& byte =
                data[static_cast<std::size_t>(y) * row_bytes + static_cast<std::size_t>(x) / 2];
            // An even column goes to the high half: colour numbers 3 and 10 side by side give
            // 0x3A.
            byte = static_cast<std::uint8_t>(byte | (x % 2 == 0 ? index << 4 : index));
        }
    }
    std::array<png_color, 16> entries{};
    for (std::size_t i = 0; i < palette.size(); ++i) {
        entries[i].red = static_cast<png_byte>(palette[i] >> 16);
        entries[i].green = static_cast<png_byte>(palette[i] >> 8);
        entries[i].blue = static_cast<png_byte>(palette[i]);
    }
    PngLayout layout;
    layout.width = width;
    layout.height = height;
    layout.bit_depth = 4;
    layout.colour_type = PNG_COLOR_TYPE_PALETTE;
    layout.palette = entries.data();
    layout.palette_size = static_cast<int>(entries.size());
    layout.pixel_size = pixel_size;
    return write_png_file(path, layout, data, row_bytes, error);
}

bool write_png_ink(OutputFile& file, int width, int height,
                   const std::vector<std::uint8_t>& packed_rows, PngPixelSize pixel_size,
                   std::string& error) {
    const std::string& path = file.path();
    // Rounded up to whole bytes, so 13 pixels take 2. A width of zero or less gives 0 here, before
    // the cast could make a huge number of it, and is refused just below.
    const std::size_t row_bytes = width > 0 ? (static_cast<std::size_t>(width) + 7) / 8 : 0;
    if (width <= 0 || height <= 0 ||
        packed_rows.size() != row_bytes * static_cast<std::size_t>(height)) {
        error = "cannot write " + path + ": picture size does not match its pixels";
        return false;
    }
    // A grey sample of 0 is black, so ink is the complement of the sample.
    std::vector<std::uint8_t> data(packed_rows.size());
    // 0xC0, two dots of ink and six blanks, becomes 0x3F. The cast is needed because ~ works on an
    // int. Padding bits are turned over too, which does not show, since they lie outside the
    // picture's width.
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<std::uint8_t>(~packed_rows[i]);
    PngLayout layout;
    layout.width = width;
    layout.height = height;
    layout.bit_depth = 1;
    layout.colour_type = PNG_COLOR_TYPE_GRAY;
    layout.pixel_size = pixel_size;
    return write_png_into(file, path, layout, data, row_bytes, error);
}

// The size is checked by the other overload, after the file has been opened; a refusal there skips
// the commit like a failed write does.
bool write_png_ink(const std::string& path, int width, int height,
                   const std::vector<std::uint8_t>& packed_rows, PngPixelSize pixel_size,
                   std::string& error) {
    OutputFile file;
    if (!file.open(path, error)) return false;
    return write_png_ink(file, width, height, packed_rows, pixel_size, error) && file.commit(error);
}

namespace {

struct DecodedPng {
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    // The type as the file has it, before the conversions that decode_header asks for; read_png
    // tells from it whether there are indices or an alpha to hand out.
    int colour_type = 0;
    std::size_t row_bytes = 0;
    // Points into memory that libpng keeps with the info struct, so it has to be copied before
    // png_destroy_read_struct.
    png_colorp palette = nullptr;
    int palette_size = 0;
    PngPixelSize pixel_size;
};

// The libpng part of a read, in two steps so that the buffer is sized between them; both leave by
// longjmp on error, so they hold no C++ objects with destructors.
bool decode_header(png_structp png, png_infop info, std::FILE* file, DecodedPng& decoded) {
    if (setjmp(png_jmpbuf(png)) != 0) return false;
    png_init_io(png, file);
    png_read_info(png, info);
    int bit_depth = 0;
    png_get_IHDR(png, info, &decoded.width, &decoded.height, &bit_depth, &decoded.colour_type,
                 nullptr, nullptr, nullptr);
    png_uint_32 x_size = 0, y_size = 0;
    int unit = PNG_RESOLUTION_UNKNOWN;
    if (png_get_pHYs(png, info, &x_size, &y_size, &unit) != 0)
        decoded.pixel_size = {x_size, y_size, unit == PNG_RESOLUTION_METER};
    if (decoded.colour_type == PNG_COLOR_TYPE_PALETTE) {
        // Indices of 1, 2 or 4 bits are spread to a byte each, so that read_png can take row[x] at
        // any depth.
        png_set_packing(png);
        png_get_PLTE(png, info, &decoded.palette, &decoded.palette_size);
    } else {
        // These conversions bring grey, 16-bit and low-depth files to one form, so that read_png
        // needs a single way of unpacking for all that is not a palette file.
        png_set_expand(png);
        png_set_strip_16(png);
        png_set_gray_to_rgb(png);
        // Four bytes a pixel, an opaque alpha added where the file has none.
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    }
    // With this an interlaced file comes out of png_read_image as whole rows, like a plain one.
    png_set_interlace_handling(png);
    // The conversions must all be set before this call, so that the row size below is that of the
    // converted rows: for 10 pixels, 10 bytes in a palette file and 40 otherwise.
    png_read_update_info(png, info);
    decoded.row_bytes = png_get_rowbytes(png, info);
    return true;
}

bool decode_rows(png_structp png, png_infop info, png_bytepp rows) {
    // A setjmp of its own, because decode_header has returned and a jump into its frame would be
    // undefined.
    if (setjmp(png_jmpbuf(png)) != 0) return false;
    png_read_image(png, rows);
    // Reading on to the end chunk makes a file that is damaged or cut off after its pixels fail
    // too.
    png_read_end(png, info);
    return true;
}

}  // namespace

// The picture is left as it was when the file cannot be opened, decoded or accepted for its size.
// An index beyond the palette is noticed only while the picture is being filled, so after that
// failure it holds part of the new one.
bool read_png(const std::string& path, PngPicture& picture, std::string& error,
              std::uint32_t largest_side_px) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        error = "cannot read " + path + ": " + std::strerror(errno);
        return false;
    }
    PngErrorSink sink;
    png_structp png =
        png_create_read_struct(PNG_LIBPNG_VER_STRING, &sink, on_png_error, on_png_warning);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    DecodedPng decoded;
    // Each step runs only if the one before succeeded, and all outcomes meet at the cleanup below,
    // so the file and the structs are released once on either way.
    bool ok = info != nullptr && decode_header(png, info, file, decoded);
    // A header claiming a far larger picture than the caller expects is refused before its
    // buffer is made.
    if (ok && (decoded.width > largest_side_px || decoded.height > largest_side_px)) {
        ok = false;
        std::snprintf(sink.message, sizeof sink.message, "picture larger than %u x %u",
                      static_cast<unsigned>(largest_side_px),
                      static_cast<unsigned>(largest_side_px));
    }
    std::vector<std::uint8_t> data;
    if (ok) {
        // The size check above bounds this: at the default limit it is at most 2048 x 2048 x 4
        // bytes, 16 MiB. The row pointers are made after the resize, which may move the data.
        data.resize(decoded.row_bytes * decoded.height);
        std::vector<png_bytep> rows(decoded.height);
        for (std::size_t y = 0; y < rows.size(); ++y) rows[y] = data.data() + y * decoded.row_bytes;
        ok = decode_rows(png, info, rows.data());
    }
    if (ok) {
        // Starting from an empty picture keeps the palette or alpha of an earlier read from
        // staying in an object that is used again.
        picture = PngPicture{};
        picture.width = static_cast<int>(decoded.width);
        picture.height = static_cast<int>(decoded.height);
        picture.pixel_size = decoded.pixel_size;
        std::size_t count = static_cast<std::size_t>(decoded.width) * decoded.height;
        picture.pixels.resize(count);
        bool indexed = decoded.colour_type == PNG_COLOR_TYPE_PALETTE;
        if (indexed) {
            for (int i = 0; i < decoded.palette_size; ++i)
                picture.palette.push_back(static_cast<std::uint32_t>(decoded.palette[i].red << 16 |
                                                                     decoded.palette[i].green << 8 |
                                                                     decoded.palette[i].blue));
            picture.indices.resize(count);
        }
        // The test is on the file's own type, so the opaque filler added to plain RGB and grey
        // files is not handed out as an alpha.
        const bool has_alpha = (decoded.colour_type & PNG_COLOR_MASK_ALPHA) != 0;
        if (has_alpha) picture.alpha.resize(count);
        // The break below leaves only the inner loop; the test of ok here ends the outer one.
        for (std::size_t y = 0; y < decoded.height && ok; ++y) {
            for (std::size_t x = 0; x < decoded.width; ++x) {
                const std::uint8_t* row = data.data() + y * decoded.row_bytes;
                std::size_t i = y * decoded.width + x;
                if (indexed) {
                    std::uint8_t index = row[x];
                    // With 3 palette entries index 3 is already refused, since the lookup below
                    // would read past the end.
                    if (index >= picture.palette.size()) {
                        ok = false;
                        std::snprintf(sink.message, sizeof sink.message,
                                      "pixel index beyond the palette");
                        break;
                    }
                    picture.indices[i] = index;
                    picture.pixels[i] = picture.palette[index];
                } else {
                    picture.pixels[i] = static_cast<std::uint32_t>(
                        row[x * 4] << 16 | row[x * 4 + 1] << 8 | row[x * 4 + 2]);
                    if (has_alpha) picture.alpha[i] = row[x * 4 + 3];
                }
            }
        }
    }
    // This frees the palette that decoded points to, so it comes after the copying above.
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    if (!ok)
        error = "cannot read " + path + ": " +
                (sink.message[0] != '\0' ? sink.message : "not a PNG file");
    return ok;
}

}  // namespace platform
