// PNG files through a file and back, and writes that fail without harming what was there.
#include "platform/png.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <zlib.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include "platform/render.h"
#include "tests/support/pc_fixture.h"

namespace platform {
namespace {

class PngTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // A directory of its own, so that runs side by side (two builds, two checkouts) never meet.
        directory_ = temporary_.path();
    }
    void TearDown() override { std::filesystem::remove_all(directory_); }

    std::string path(const char* name) const { return (directory_ / name).string(); }

    // Binary mode and no parsing, so two results are equal only if the files match byte for byte.
    static std::string contents(const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    // Sorted, and hidden entries included, so a temporary left by a failed write appears in the
    // comparison.
    std::vector<std::string> files() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(directory_))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    test_support::TempDirectory temporary_;
    std::filesystem::path directory_;
};

// Width and height differ, so swapping them shows. At one bit per pixel a row of 47 needs 6 bytes
// and leaves one bit of padding.
constexpr int odd_width = 47;
constexpr int odd_height = 33;

TEST_F(PngTest, RgbPictureOfOddSizeRoundTrips) {
    // Each channel has its own formula, so exchanged channels show. None spills into the next: the
    // largest values are 46 * 5 = 230, 32 * 7 = 224 and 63 * 3 = 189.
    std::vector<std::uint32_t> pixels;
    for (int y = 0; y < odd_height; ++y)
        for (int x = 0; x < odd_width; ++x)
            pixels.push_back(
                static_cast<std::uint32_t>((x * 5) << 16 | (y * 7) << 8 | ((x ^ y) * 3 & 0xFF)));
    std::string error;
    ASSERT_TRUE(write_png_rgb(path("rgb.png"), odd_width, odd_height, pixels, error)) << error;
    PngPicture picture;
    ASSERT_TRUE(read_png(path("rgb.png"), picture, error)) << error;
    EXPECT_EQ(picture.width, odd_width);
    EXPECT_EQ(picture.height, odd_height);
    EXPECT_EQ(picture.pixels, pixels);
    // Empty indices tell that the picture was read as RGB and not through a palette.
    EXPECT_TRUE(picture.indices.empty());
}

// The quick writer keeps every pixel: a palette file up to 256 colours (black among them, and
// colours whose hashes meet), an RGB file from the 257th on.
TEST_F(PngTest, QuickPictureKeepsItsPixelsWithAPaletteOrWithout) {
    // 256 and 257 stand on both sides of the change from palette to RGB; 1 and 2 are the smallest
    // palettes.
    for (const std::uint32_t colours : {1u, 2u, 256u, 257u, 5000u}) {
        std::vector<std::uint32_t> pixels;
        for (int y = 0; y < odd_height; ++y)
            for (int x = 0; x < odd_width * 4; ++x) {
                // k stays the same for three pixels in a row and then moves on. The 188 * 33 =
                // 6204 pixels give k from 0 to 2067, so the 5000 case really holds 2068 colours,
                // still far more than a palette takes.
                const std::uint32_t k =
                    static_cast<std::uint32_t>(y * odd_width * 4 + x) / 3 % colours;
                // The low byte of k goes into red and the rest into green, so different k give
                // different colours: 0 is black, 256 becomes 0x000100. The palette size checked
                // below can therefore equal the number of colours exactly.
                pixels.push_back((k & 0xFF) << 16 | (k >> 8) << 8 | (k * 7 & 0xFF));
            }
        std::string error;
        ASSERT_TRUE(write_png_rgb_quickly(path("quick.png"), odd_width * 4, odd_height, pixels,
                                          error, {3, 4, false}))
            << error;
        PngPicture picture;
        ASSERT_TRUE(read_png(path("quick.png"), picture, error)) << error;
        EXPECT_EQ(picture.pixels, pixels) << colours << " colours";
        EXPECT_EQ(picture.palette.size(), colours <= 256 ? colours : 0) << colours << " colours";
        // Multiplied crosswise, this compares the ratio 3 to 4 and not the two numbers themselves.
        EXPECT_EQ(picture.pixel_size.x * 4, picture.pixel_size.y * 3);
    }
}

TEST_F(PngTest, IndexedPictureKeepsColourNumbersAndPalette) {
    std::vector<std::uint8_t> indices;
    for (int y = 0; y < odd_height; ++y)
        for (int x = 0; x < odd_width; ++x)
            indices.push_back(static_cast<std::uint8_t>((x + 3 * y) % 16));
    std::array<std::uint32_t, 16> palette = ega_colours;
    palette[3] = 0x123456;  // a palette changed by the program, not only the standard one
    std::string error;
    ASSERT_TRUE(
        write_png_indexed(path("indexed.png"), odd_width, odd_height, indices, palette, error))
        << error;
    PngPicture picture;
    ASSERT_TRUE(read_png(path("indexed.png"), picture, error)) << error;
    EXPECT_EQ(picture.width, odd_width);
    EXPECT_EQ(picture.height, odd_height);
    EXPECT_EQ(picture.indices, indices);
    EXPECT_EQ(picture.palette, std::vector<std::uint32_t>(palette.begin(), palette.end()));
    ASSERT_EQ(picture.pixels.size(), indices.size());
    // The reader fills pixels for a palette file as well, each one looked up by its index, so the
    // changed entry 3 has to come through here too.
    for (std::size_t i = 0; i < indices.size(); ++i)
        EXPECT_EQ(picture.pixels[i], palette[indices[i]]) << "pixel " << i;
}

// A printed page: set bits are black dots, the row padding is dropped, and the dpi comes back.
TEST_F(PngTest, InkPageKeepsItsDotsAndPixelSize) {
    // Rounded up to whole bytes: (47 + 7) / 8 = 6 bytes a row, 198 for the page.
    const std::size_t row_bytes = (odd_width + 7) / 8;
    std::vector<std::uint8_t> rows(row_bytes * odd_height);
    // The leftmost dot of a byte is its highest bit: x = 10 goes into byte 1 of its row as 0x80 >>
    // 2 = 0x20.
    for (int y = 0; y < odd_height; ++y)
        for (int x = 0; x < odd_width; ++x)
            if ((x * y) % 3 == 0)
                rows[y * row_bytes + x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
    // 300 dots per inch are 300 / 0.0254, rounded 11811 dots per metre.
    const PngPixelSize dpi_300 = {11811, 11811, true};
    std::string error;
    ASSERT_TRUE(write_png_ink(path("page.png"), odd_width, odd_height, rows, dpi_300, error))
        << error;
    PngPicture picture;
    ASSERT_TRUE(read_png(path("page.png"), picture, error)) << error;
    ASSERT_EQ(picture.pixels.size(), std::size_t{odd_width * odd_height});
    for (int y = 0; y < odd_height; ++y)
        for (int x = 0; x < odd_width; ++x)
            EXPECT_EQ(picture.pixels[y * odd_width + x], (x * y) % 3 == 0 ? 0u : 0xFFFFFFu)
                << x << "," << y;
    EXPECT_EQ(picture.pixel_size.x, 11811u);
    EXPECT_EQ(picture.pixel_size.y, 11811u);
    EXPECT_TRUE(picture.pixel_size.per_metre);

    // One byte short, 197 instead of 198: the call must refuse the rows and leave no file behind.
    EXPECT_FALSE(write_png_ink(path("short.png"), odd_width, odd_height,
                               std::vector<std::uint8_t>(rows.size() - 1), dpi_300, error));
    EXPECT_FALSE(std::filesystem::exists(path("short.png")));
}

// 640 x 350 pixels shown at 4:3: a ratio without a unit, and no chunk when none is asked for.
TEST_F(PngTest, AspectRatioGoesIntoThePhysChunk) {
    std::vector<std::uint8_t> indices(odd_width * odd_height, 1);
    std::string error;
    ASSERT_TRUE(write_png_indexed(path("aspect.png"), odd_width, odd_height, indices, ega_colours,
                                  error, {35, 48, false}))
        << error;
    ASSERT_TRUE(
        write_png_indexed(path("plain.png"), odd_width, odd_height, indices, ega_colours, error))
        << error;
    PngPicture aspect, plain;
    ASSERT_TRUE(read_png(path("aspect.png"), aspect, error)) << error;
    ASSERT_TRUE(read_png(path("plain.png"), plain, error)) << error;
    EXPECT_EQ(aspect.pixel_size.x, 35u);
    EXPECT_EQ(aspect.pixel_size.y, 48u);
    EXPECT_FALSE(aspect.pixel_size.per_metre);
    // Without the chunk the reader reports a size of 0.
    EXPECT_EQ(plain.pixel_size.x, 0u);
}

TEST_F(PngTest, FailedWriteLeavesTheOldFileAndNoTemporary) {
    std::string target = path("shot.png");
    std::string error;
    ASSERT_TRUE(write_png_rgb(target, 2, 1, {0xFF0000, 0x00FF00}, error)) << error;
    const std::string before = contents(target);

    // Bad input: refused before anything is written.
    EXPECT_FALSE(write_png_rgb(target, 3, 3, {0x000000}, error));
    // The palette has 16 entries, numbered 0 to 15, so 16 is the first number without a colour.
    EXPECT_FALSE(write_png_indexed(target, 1, 1, {16}, ega_colours, error));
    EXPECT_NE(error.find("colour number 16"), std::string::npos) << error;

    // The disk fills up in the middle of the write: a file size limit far below the picture's size.
    std::mt19937 noise(47);
    std::vector<std::uint32_t> pixels(200 * 200);
    for (std::uint32_t& pixel : pixels) pixel = noise() & 0xFFFFFF;
    rlimit old_limit{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old_limit), 0);
    rlimit small_limit = old_limit;
    small_limit.rlim_cur = 4096;
    // The limit's signal at its default would end the process; the write must fail instead.
    auto old_handler = std::signal(SIGXFSZ, SIG_DFL);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small_limit), 0);
    // Kept in a variable and checked only after the limit and the handler are restored, so that
    // neither reaches into the checks below or a later test.
    bool written = write_png_rgb(target, 200, 200, pixels, error);
    setrlimit(RLIMIT_FSIZE, &old_limit);
    std::signal(SIGXFSZ, old_handler);

    EXPECT_FALSE(written);
    EXPECT_NE(error.find("cannot write " + target), std::string::npos) << error;
    EXPECT_EQ(contents(target), before);
    EXPECT_EQ(files(), std::vector<std::string>{"shot.png"});
}

TEST_F(PngTest, ReadingSomethingElseIsAnError) {
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before read_png opens it.
    std::ofstream(path("text.png")) << "not a picture\n";
    PngPicture picture;
    std::string error;
    EXPECT_FALSE(read_png(path("text.png"), picture, error));
    EXPECT_NE(error.find("cannot read " + path("text.png")), std::string::npos) << error;
    EXPECT_FALSE(read_png(path("missing.png"), picture, error));

    // A header claiming 100000 x 100000 pixels, its checksum right: refused before the buffer.
    ASSERT_TRUE(write_png_indexed(path("huge.png"), 2, 2, {0, 1, 2, 3}, {}, error)) << error;
    std::string bytes = contents(path("huge.png"));
    // Eight bytes of signature and four of length come before the chunk type. The offsets below
    // count on this: width at 16, height at 20, checksum at 29.
    ASSERT_EQ(bytes.substr(12, 4), "IHDR");
    // PNG stores numbers with the highest byte first: 100000 is 0x000186A0 and becomes 00 01 86
    // A0.
    auto put_word = [&](std::size_t at, std::uint32_t value) {
        for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(value >> (24 - 8 * i));
    };
    put_word(16, 100000);
    put_word(20, 100000);
    // The checksum covers the chunk type and its 13 bytes of data, 17 from offset 12, and so has
    // to be computed after both sides are changed. With the old one the reader could stop at the
    // checksum and never get to the size.
    put_word(29, static_cast<std::uint32_t>(
                     crc32(0, reinterpret_cast<const Bytef*>(bytes.data() + 12), 17)));
    std::ofstream(path("huge.png"), std::ios::binary) << bytes;
    EXPECT_FALSE(read_png(path("huge.png"), picture, error));
    EXPECT_NE(error.find("larger than 2048 x 2048"), std::string::npos) << error;
}

}  // namespace
}  // namespace platform
