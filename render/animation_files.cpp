// The animation files. GIF frames are compressed by giflib each as a picture of its own in memory
// (the rectangle that changed), and their image blocks joined behind one header; APNG frames are
// PNG files made by libpng in memory whose image data becomes the frames' IDAT and fdAT chunks;
// WebP goes through libwebp's animation encoder, which takes the frames in order.
#include "render/animation_files.h"

#include <gif_lib.h>
#include <png.h>
#include <strings.h>
#include <webp/encode.h>
#include <webp/mux.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>

#include "platform/output_file.h"
#include "platform/png.h"

namespace render {

namespace {

// The bytes of a number, least significant first (GIF) or most significant first (PNG).
void put_le16(std::string& out, unsigned value) {
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>(value >> 8 & 0xFF));
}
void put_be32(std::string& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>(value >> shift));
}

// Where in a file name a series' number goes: "%d" or "%0Nd" (N one or two digits).
struct NumberField {
    std::size_t start = 0, length = 0;
    int width = 0;
};
std::optional<NumberField> number_field(const std::string& path) {
    const std::size_t name = path.find_last_of('/') + 1;
    const std::size_t percent = path.find('%', name);
    if (percent == std::string::npos) return std::nullopt;
    std::size_t k = percent + 1;
    int width = 0;
    if (k < path.size() && path[k] == '0') {
        ++k;
        const std::size_t digits = k;
        while (k < path.size() && k < digits + 2 && path[k] >= '0' && path[k] <= '9')
            width = width * 10 + (path[k++] - '0');
        if (k == digits) return std::nullopt;
    }
    if (k >= path.size() || path[k] != 'd') return std::nullopt;
    if (path.find('%', k) != std::string::npos) return std::nullopt;
    return NumberField{percent, k + 1 - percent, width};
}

class FileWriter : public AnimationWriter {
  protected:
    bool start(const std::string& path, std::string& error) { return file_.open(path, error); }
    bool write(const std::string& bytes, std::string& error) {
        if (file_.write(bytes)) return true;
        // The commit names the reason of the failed write and drops the file.
        file_.commit(error);
        return false;
    }
    bool commit(std::string& error) { return file_.commit(error); }

  private:
    platform::OutputFile file_;
};

class GifWriter final : public FileWriter {
  public:
    GifWriter(const AnimationShape& shape) : shape_(shape), palette_(gif_palette(shape.palette)) {
        // The nearest colour of every 15-bit colour (the last entry, transparent, left out), and
        // each of the scene's own colours exactly.
        for (std::uint32_t key = 0; key < nearest_.size(); ++key) {
            const int r = int(key >> 10) << 3 | 4, g = int(key >> 5 & 31) << 3 | 4,
                      b = int(key & 31) << 3 | 4;
            int best = 0, best_distance = 1 << 30;
            for (std::size_t i = 0; i < transparent; ++i) {
                const int dr = int(palette_[i] >> 16) - r, dg = int(palette_[i] >> 8 & 0xFF) - g,
                          db = int(palette_[i] & 0xFF) - b;
                const int distance = 3 * dr * dr + 4 * dg * dg + 2 * db * db;
                if (distance < best_distance) best_distance = distance, best = int(i);
            }
            nearest_[key] = static_cast<std::uint8_t>(best);
        }
        for (std::size_t i = shape.palette.size(); i-- > 0;)
            nearest_[key_of(shape.palette[i])] = static_cast<std::uint8_t>(i);
        indices_.resize(static_cast<std::size_t>(std::max(0, shape.frames)));
    }

    bool open(const std::string& path, std::string& error) {
        if (!start(path, error)) return false;
        std::string head = "GIF89a";
        put_le16(head, unsigned(shape_.width));
        put_le16(head, unsigned(shape_.height));
        // A global table of 256 colours of 8 bits, background colour 0, square pixels.
        head += std::string("\xF7\x00\x00", 3);
        for (std::uint32_t rgb : palette_) {
            head.push_back(static_cast<char>(rgb >> 16));
            head.push_back(static_cast<char>(rgb >> 8));
            head.push_back(static_cast<char>(rgb));
        }
        // The application extension that makes viewers loop forever.
        head += std::string("\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00", 19);
        return write(head, error);
    }

    // The frame's palette indices, handed to the next frame, then of the rectangle that differs
    // from the frame before only that rectangle, its unchanged pixels transparent: the rest stays
    // (disposal 1), so that a moving cloud and a changing time cost what they cover. The frames
    // are compressed side by side, each waiting only for the indices of the one before.
    bool prepare(int index, PreparedFrame& frame, std::string& error) const override {
        auto own = std::make_shared<std::string>(frame.pixels.size(), '\0');
        for (std::size_t i = 0; i < frame.pixels.size(); ++i)
            (*own)[i] = static_cast<char>(nearest_[key_of(frame.pixels[i])]);
        frame.pixels = {};
        std::shared_ptr<const std::string> before;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            indices_[std::size_t(index)] = own;
            published_.notify_all();
            if (index > 0) {
                published_.wait(lock,
                                [&] { return abandoned_ || indices_[std::size_t(index - 1)]; });
                if (abandoned_) {
                    error = "the frames were abandoned";
                    return false;
                }
                // Only this frame reads the one before.
                before = std::move(indices_[std::size_t(index - 1)]);
            }
        }
        std::string indices = *own;
        const int width = shape_.width;
        int left = 0, top = 0, right = width - 1, bottom = shape_.height - 1;
        if (before) {
            left = width, top = shape_.height, right = -1, bottom = -1;
            for (int y = 0; y < shape_.height; ++y) {
                const std::size_t row = std::size_t(y) * std::size_t(width);
                const char* now = &indices[row];
                const char* then = &(*before)[row];
                int first = 0;
                while (first < width && now[first] == then[first]) ++first;
                if (first == width) continue;
                int last = width - 1;
                while (now[last] == then[last]) --last;
                left = std::min(left, first), right = std::max(right, last);
                top = std::min(top, y), bottom = y;
            }
            // A frame like the one before still needs an image: one pixel of it.
            if (right < 0) left = right = top = bottom = 0;
            for (int y = top; y <= bottom; ++y) {
                const std::size_t row = std::size_t(y) * std::size_t(width);
                for (int x = left; x <= right; ++x)
                    if (indices[row + std::size_t(x)] == (*before)[row + std::size_t(x)])
                        indices[row + std::size_t(x)] = static_cast<char>(transparent);
            }
        }
        std::string image;
        if (!compressed(indices, left, top, right - left + 1, bottom - top + 1, image, error))
            return false;
        // The graphic control: the frame stays (disposal 1), shown for its delay, with the
        // transparent entry of the frames after the first.
        std::string control("\x21\xF9\x04", 3);
        control.push_back(before ? '\x05' : '\x04');
        put_le16(control, unsigned(std::lround(100.0 / shape_.frames_per_second)));
        control.push_back(static_cast<char>(transparent));
        control.push_back('\0');
        frame.bytes = control + image;
        return true;
    }

    bool add(PreparedFrame&& frame, std::string& error) override {
        return write(frame.bytes, error);
    }

    void abandon() override {
        std::lock_guard<std::mutex> lock(mutex_);
        abandoned_ = true;
        published_.notify_all();
    }

    bool finish(std::string& error) override { return write(";", error) && commit(error); }

  private:
    // The last entry of the palette stands for "as the frame before".
    static constexpr std::size_t transparent = 255;

    // The image block (descriptor and LZW data) of the rectangle of the indices, compressed by
    // giflib as a picture of its own in memory whose header, table and trailer are cut off.
    bool compressed(const std::string& indices, int left, int top, int width, int height,
                    std::string& image, std::string& error) const {
        std::string picture;
        int status = 0;
        GifFileType* gif = EGifOpen(&picture, append_bytes, &status);
        if (!gif) {
            error = std::string("GIF: ") + GifErrorString(status);
            return false;
        }
        GifColorType colours[256];
        for (std::size_t i = 0; i < palette_.size(); ++i)
            colours[i] = {static_cast<GifByteType>(palette_[i] >> 16),
                          static_cast<GifByteType>(palette_[i] >> 8),
                          static_cast<GifByteType>(palette_[i])};
        ColorMapObject* map = GifMakeMapObject(256, colours);
        bool good = map && EGifPutScreenDesc(gif, shape_.width, shape_.height, 8, 0, map) &&
                    EGifPutImageDesc(gif, left, top, width, height, false, nullptr);
        std::vector<GifByteType> row(static_cast<std::size_t>(width));
        for (int y = top; good && y < top + height; ++y) {
            std::memcpy(row.data(),
                        &indices[std::size_t(y) * std::size_t(shape_.width) + std::size_t(left)],
                        row.size());
            good = EGifPutLine(gif, row.data(), width) == GIF_OK;
        }
        if (!good) error = std::string("GIF: ") + GifErrorString(gif->Error);
        EGifCloseFile(gif, &status);
        GifFreeMapObject(map);
        constexpr std::size_t header = 6 + 7 + 3 * 256;
        if (good && (picture.size() <= header + 1 || picture[header] != ',')) {
            error = "GIF: the compressed frame is not as expected";
            good = false;
        }
        if (good) image = picture.substr(header, picture.size() - header - 1);
        return good;
    }

    static std::uint32_t key_of(std::uint32_t rgb) {
        return (rgb >> 9 & 0x7C00) | (rgb >> 6 & 0x3E0) | (rgb >> 3 & 0x1F);
    }
    static int append_bytes(GifFileType* gif, const GifByteType* data, int length) {
        static_cast<std::string*>(gif->UserData)
            ->append(reinterpret_cast<const char*>(data), std::size_t(length));
        return length;
    }

    AnimationShape shape_;
    std::array<std::uint32_t, 256> palette_;
    std::array<std::uint8_t, 1 << 15> nearest_{};
    // Each frame's indices from its preparation until the next frame has read them.
    mutable std::mutex mutex_;
    mutable std::condition_variable published_;
    mutable std::vector<std::shared_ptr<const std::string>> indices_;
    mutable bool abandoned_ = false;
};

// A PNG chunk: its length, type, data and the CRC of type and data.
std::string png_chunk(const char* type, const std::string& data) {
    std::string chunk;
    put_be32(chunk, std::uint32_t(data.size()));
    chunk.append(type, 4);
    chunk += data;
    const auto* bytes = reinterpret_cast<const Bytef*>(chunk.data() + 4);
    put_be32(chunk, std::uint32_t(crc32(0, bytes, uInt(data.size() + 4))));
    return chunk;
}

class ApngWriter final : public FileWriter {
  public:
    explicit ApngWriter(const AnimationShape& shape) : shape_(shape) {}

    bool open(const std::string& path, std::string& error) {
        if (!start(path, error)) return false;
        std::string header;
        put_be32(header, std::uint32_t(shape_.width));
        put_be32(header, std::uint32_t(shape_.height));
        // 8 bits of RGB, deflate, the adaptive filters, no interlace.
        header += std::string("\x08\x02\x00\x00\x00", 5);
        std::string control;
        put_be32(control, std::uint32_t(shape_.frames));
        put_be32(control, 0);  // plays: forever
        return write(std::string("\x89PNG\r\n\x1A\n", 8) + png_chunk("IHDR", header) +
                         png_chunk("acTL", control),
                     error);
    }

    bool prepare(int, PreparedFrame& frame, std::string& error) const override {
        std::string file;
        png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png ? png_create_info_struct(png) : nullptr;
        if (!info) {
            png_destroy_write_struct(&png, nullptr);
            error = "PNG: out of memory";
            return false;
        }
        std::vector<png_byte> row(std::size_t(shape_.width) * 3);
        if (setjmp(png_jmpbuf(png))) {
            png_destroy_write_struct(&png, &info);
            error = "PNG: the frame cannot be compressed";
            return false;
        }
        png_set_write_fn(png, &file, append_bytes, nullptr);
        png_set_IHDR(png, info, png_uint_32(shape_.width), png_uint_32(shape_.height), 8,
                     PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                     PNG_FILTER_TYPE_DEFAULT);
        // The quick kind: an animation's frames are many.
        png_set_compression_level(png, 3);
        png_write_info(png, info);
        for (int y = 0; y < shape_.height; ++y) {
            const std::uint32_t* p = &frame.pixels[std::size_t(y) * std::size_t(shape_.width)];
            for (int x = 0; x < shape_.width; ++x) {
                row[std::size_t(3 * x)] = png_byte(p[x] >> 16);
                row[std::size_t(3 * x + 1)] = png_byte(p[x] >> 8);
                row[std::size_t(3 * x + 2)] = png_byte(p[x]);
            }
            png_write_row(png, row.data());
        }
        png_write_end(png, nullptr);
        png_destroy_write_struct(&png, &info);
        // The image data of the IDAT chunks, joined.
        frame.bytes.clear();
        for (std::size_t at = 8; at + 12 <= file.size();) {
            std::uint32_t length = 0;
            for (int k = 0; k < 4; ++k) length = length << 8 | std::uint8_t(file[at + k]);
            if (at + 12 + length > file.size()) break;
            if (file.compare(at + 4, 4, "IDAT") == 0) frame.bytes.append(file, at + 8, length);
            at += 12 + length;
        }
        frame.pixels = {};
        return true;
    }

    bool add(PreparedFrame&& frame, std::string& error) override {
        std::string control;
        put_be32(control, sequence_++);
        put_be32(control, std::uint32_t(shape_.width));
        put_be32(control, std::uint32_t(shape_.height));
        put_be32(control, 0);
        put_be32(control, 0);
        // The delay as a fraction of a second: 1 / frames per second; no disposal, no blending.
        control += std::string("\x00\x01", 2);
        control.push_back(static_cast<char>(shape_.frames_per_second >> 8));
        control.push_back(static_cast<char>(shape_.frames_per_second & 0xFF));
        control += std::string("\x00\x00", 2);
        std::string bytes = png_chunk("fcTL", control);
        if (first_) {
            bytes += png_chunk("IDAT", frame.bytes);
            first_ = false;
        } else {
            std::string data;
            put_be32(data, sequence_++);
            bytes += png_chunk("fdAT", data + frame.bytes);
        }
        return write(bytes, error);
    }

    bool finish(std::string& error) override {
        return write(png_chunk("IEND", {}), error) && commit(error);
    }

  private:
    static void append_bytes(png_structp png, png_bytep data, png_size_t length) {
        static_cast<std::string*>(png_get_io_ptr(png))
            ->append(reinterpret_cast<const char*>(data), length);
    }

    AnimationShape shape_;
    std::uint32_t sequence_ = 0;
    bool first_ = true;
};

class WebpWriter final : public FileWriter {
  public:
    explicit WebpWriter(const AnimationShape& shape) : shape_(shape) {}
    ~WebpWriter() override {
        if (encoder_) WebPAnimEncoderDelete(encoder_);
    }

    bool open(const std::string& path, std::string& error) {
        if (!WebPConfigInit(&config_)) {
            error = "WebP: the library does not match its headers";
            return false;
        }
        // Lossy at a high quality: continuous palettes and phase colour have no few colours to
        // keep exactly, and lossless frames of them are many times larger.
        config_.quality = 90;
        config_.method = 3;
        WebPAnimEncoderOptions options;
        WebPAnimEncoderOptionsInit(&options);
        options.anim_params.loop_count = 0;
        encoder_ = WebPAnimEncoderNew(shape_.width, shape_.height, &options);
        if (!encoder_) {
            error = "WebP: no encoder for " + std::to_string(shape_.width) + " x " +
                    std::to_string(shape_.height);
            return false;
        }
        path_ = path;
        return start(path, error);
    }

    bool prepare(int, PreparedFrame&, std::string&) const override { return true; }

    bool add(PreparedFrame&& frame, std::string& error) override {
        WebPPicture picture;
        WebPPictureInit(&picture);
        picture.use_argb = 1;
        picture.width = shape_.width;
        picture.height = shape_.height;
        if (!WebPPictureAlloc(&picture)) {
            error = "WebP: out of memory";
            return false;
        }
        for (int y = 0; y < shape_.height; ++y)
            for (int x = 0; x < shape_.width; ++x)
                picture.argb[y * picture.argb_stride + x] =
                    0xFF000000u |
                    frame.pixels[std::size_t(y) * std::size_t(shape_.width) + std::size_t(x)];
        const bool added = WebPAnimEncoderAdd(encoder_, &picture, timestamp_ms(added_), &config_);
        WebPPictureFree(&picture);
        if (!added) {
            error = std::string("WebP: ") + WebPAnimEncoderGetError(encoder_);
            return false;
        }
        ++added_;
        return true;
    }

    bool finish(std::string& error) override {
        WebPData data;
        WebPDataInit(&data);
        if (!WebPAnimEncoderAdd(encoder_, nullptr, timestamp_ms(added_), nullptr) ||
            !WebPAnimEncoderAssemble(encoder_, &data)) {
            error = std::string("WebP: ") + WebPAnimEncoderGetError(encoder_);
            return false;
        }
        const bool written =
            write(std::string(reinterpret_cast<const char*>(data.bytes), data.size), error);
        WebPDataClear(&data);
        return written && commit(error);
    }

  private:
    int timestamp_ms(int frame) const {
        return static_cast<int>(std::lround(frame * 1000.0 / shape_.frames_per_second));
    }

    AnimationShape shape_;
    WebPConfig config_{};
    WebPAnimEncoder* encoder_ = nullptr;
    std::string path_;
    int added_ = 0;
};

// Each frame its own PNG file, written whole as it is made ready.
class SeriesWriter final : public AnimationWriter {
  public:
    SeriesWriter(const std::string& pattern, const AnimationShape& shape)
        : pattern_(pattern), shape_(shape) {}

    bool prepare(int index, PreparedFrame& frame, std::string& error) const override {
        const bool written = platform::write_png_rgb_quickly(
            series_file_name(pattern_, index), shape_.width, shape_.height, frame.pixels, error);
        frame.pixels = {};
        return written;
    }
    bool add(PreparedFrame&&, std::string&) override { return true; }
    bool finish(std::string&) override { return true; }

  private:
    std::string pattern_;
    AnimationShape shape_;
};

}  // namespace

std::optional<AnimationFormat> animation_format_of(const std::string& path) {
    const std::string extension = std::filesystem::path(path).extension().string();
    auto is = [&](const char* e) { return strcasecmp(extension.c_str(), e) == 0; };
    if (is(".gif")) return AnimationFormat::gif;
    if (is(".webp")) return AnimationFormat::webp;
    if (is(".png")) return number_field(path) ? AnimationFormat::png_series : AnimationFormat::apng;
    return std::nullopt;
}

std::string series_file_name(const std::string& pattern, int frame) {
    const std::optional<NumberField> field = number_field(pattern);
    if (!field) return pattern;
    char number[32];
    std::snprintf(number, sizeof number, "%0*d", field->width, frame);
    return pattern.substr(0, field->start) + number + pattern.substr(field->start + field->length);
}

std::array<std::uint32_t, 256> gif_palette(const std::array<std::uint32_t, 16>& scene_palette) {
    std::array<std::uint32_t, 256> palette{};
    std::size_t k = 0;
    for (std::uint32_t rgb : scene_palette) palette[k++] = rgb & 0xFFFFFF;
    for (std::uint32_t r = 0; r < 6; ++r)
        for (std::uint32_t g = 0; g < 6; ++g)
            for (std::uint32_t b = 0; b < 6; ++b)
                palette[k++] = r * 51 << 16 | g * 51 << 8 | b * 51;
    // The greys between the cube's, which anti-aliased text on black or white needs most.
    for (std::uint32_t i = 0; k + 1 < palette.size(); ++i) {
        const std::uint32_t v = 8 + i * 10;
        palette[k++] = v << 16 | v << 8 | v;
    }
    return palette;
}

std::unique_ptr<AnimationWriter> open_animation(AnimationFormat format, const std::string& path,
                                                const AnimationShape& shape, std::string& error) {
    switch (format) {
        case AnimationFormat::gif: {
            auto writer = std::make_unique<GifWriter>(shape);
            if (!writer->open(path, error)) return nullptr;
            return writer;
        }
        case AnimationFormat::apng: {
            auto writer = std::make_unique<ApngWriter>(shape);
            if (!writer->open(path, error)) return nullptr;
            return writer;
        }
        case AnimationFormat::webp: {
            auto writer = std::make_unique<WebpWriter>(shape);
            if (!writer->open(path, error)) return nullptr;
            return writer;
        }
        case AnimationFormat::png_series:
            return std::make_unique<SeriesWriter>(path, shape);
    }
    return nullptr;
}

}  // namespace render
