// The memory a render may take: sizes as the command line writes them, the default from the
// machine, and the estimates that decide a refusal.
#include "render/memory.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

namespace {

TEST(MemoryTest, SizesAreReadWithTheirUnitsAndNothingElse) {
    constexpr std::uint64_t mib = 1024 * 1024;
    struct Case {
        const char* text;
        std::optional<std::uint64_t> bytes;
    };
    const Case cases[] = {
        {"4G", 4096 * mib},     {"512M", 512 * mib},   {"512mb", 512 * mib}, {"1.5G", 1536 * mib},
        {"300000", 300000},     {"64k", 65536},        {"", std::nullopt},   {"G", std::nullopt},
        {"0", std::nullopt},    {"-1M", std::nullopt}, {"4X", std::nullopt}, {"4 G", std::nullopt},
        {"1e30", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(render::parse_memory_size(c.text), c.bytes) << c.text;
}

TEST(MemoryTest, TheDefaultIsAShareOfWhatTheMachineHas) {
    const std::uint64_t allowance = render::default_memory_allowance();
    EXPECT_GT(allowance, 0u);
    EXPECT_LT(allowance, std::uint64_t{1} << 50);
}

// The estimates grow with the output and stay above what the renders were measured to take
// (16384 x 16384: a density PNG 2.2 GB, as PDF 1.0 GB, a sheet as PDF 0.8 GB).
TEST(MemoryTest, EstimatesCoverTheMeasuredPeaks) {
    using pictures::PictureKind;
    using render::OutputFormat;
    constexpr std::uint64_t mib = 1024 * 1024;
    const int side = 16384;
    EXPECT_GT(
        render::picture_memory_estimate(PictureKind::density, OutputFormat::png, side, side, 76),
        2200 * mib);
    EXPECT_GT(
        render::picture_memory_estimate(PictureKind::density, OutputFormat::pdf, side, side, 76),
        1050 * mib);
    EXPECT_GT(render::sheet_memory_estimate(OutputFormat::pdf, side, side), 820 * mib);
    EXPECT_GT(
        render::picture_memory_estimate(PictureKind::surface, OutputFormat::pdf, side, side, 400),
        190 * mib);
    // A small picture fits anywhere, and a picture file is the program's own screen.
    EXPECT_LT(
        render::picture_memory_estimate(PictureKind::density, OutputFormat::png, 640, 480, 76),
        64 * mib);
    EXPECT_LT(render::picture_memory_estimate(PictureKind::density, OutputFormat::picture_file,
                                              side, side, 76),
              64 * mib);
    EXPECT_EQ(render::memory_problem(10, 10, true), "");
    EXPECT_NE(render::memory_problem(11, 10, true).find("--max-memory"), std::string::npos);
}

// Renders side by side hold their estimates: one that would take the total past the allowance
// waits until another gives its share back, and one alone never waits.
TEST(MemoryTest, HoldsSideBySideStayWithinTheAllowance) {
    std::atomic<bool> second_held{false};
    std::thread second;
    {
        const render::MemoryHold first(60, 100);
        second = std::thread([&] {
            const render::MemoryHold hold(60, 100);
            second_held = true;
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_FALSE(second_held);
        // A small one fits beside the first.
        const render::MemoryHold small(30, 100);
    }
    second.join();
    EXPECT_TRUE(second_held);
    const render::MemoryHold alone(500, 100);
}

}  // namespace
