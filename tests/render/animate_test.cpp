// The animations: a stationary density is the same in every frame, a whole period's last frame
// joins the first, the spans and times are read and refused as they should be, every format loops
// with frames that read back (GIF colour classes exactly, APNG chunks in sequence), and the program
// names the option of bad input.
#include "render/animate.h"

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

#include "numerics/plane.h"
#include "render/animation_files.h"
#include "render/scene_output.h"
#include "tests/support/pc_fixture.h"

namespace {

using render::AnimationChoices;
using render::AnimationSpan;
using render::PlaneShown;

// Every picture in these tests starts here. An empty string from the numerics calls means success,
// and a failure is recorded without stopping the test. The plane is parsed before its frame is
// worked out, since the frame is computed from view.plane. The same radius goes into the choices
// and the frame, so the two must not be set apart.
render::PictureChoices choices_of(std::vector<numerics::ComplexTerm> terms, const char* plane,
                                  PlaneShown shown, double radius) {
    render::PictureChoices choices;
    choices.radius = radius;
    render::PlaneView view;
    view.state.terms = std::move(terms);
    // Callers may give coefficients of any size. 1s and 2p_z at 1.0 each become 1/√2 each, which
    // the dipole and radius expected in the legend test rely on.
    numerics::normalise_complex_coefficients(view.state.terms);
    view.shown = shown;
    EXPECT_EQ(numerics::parse_plane(plane, view.plane), "");
    EXPECT_EQ(numerics::plane_frame_of(view.plane, std::nullopt, radius, view.frame), "");
    choices.plane_view = view;
    return choices;
}

// The square's image of a frame: what moves, without the legend's time.
template <typename Pixels>
const Pixels& square_of(const render::Scene& scene) {
    // The first item holding the asked pixel type wins. The result refers into the scene, so the
    // scene must outlive it: callers copy the square out of a temporary within the same
    // expression, or name the scene first.
    for (const render::SceneItem& item : scene.items)
        if (const auto* image = std::get_if<Pixels>(&item)) return *image;
    // A reference must be returned even when nothing is found, so an empty static stands in. The
    // test is already marked as failed and can go on without a dangling reference.
    static const Pixels none;
    ADD_FAILURE() << "no square in the scene";
    return none;
}

// The font caches the legends' texts filled, freed at the test's end as the renderer frees them at
// its own.
struct FontCachesFreed {
    // Declared first in a test, the guard is destroyed last, after the animations and scenes made
    // below it, and also when an ASSERT leaves the test early.
    ~FontCachesFreed() { render::release_font_caches(); }
};

// For choices that are expected to be accepted. A refusal fails the test with its message and
// hands back a default span.
AnimationSpan span_of(const render::PictureChoices& choices, const AnimationChoices& animation) {
    AnimationSpan span;
    EXPECT_EQ(render::animation_span(*choices.plane_view, animation, span), "");
    return span;
}

TEST(Animation, StationaryDensityIsTheSameInEveryFrame) {
    const FontCachesFreed freed;
    // 3d_z² with 3s: one n, one energy; the density stands still whatever the phases do.
    const render::PictureChoices choices =
        choices_of({{1.0, 3, 2, 0}, {{0.3, 0.4}, 3, 0, 0}}, "xz", PlaneShown::psi2, 15);
    AnimationChoices animation;
    animation.frames = 7;
    // The span is made by hand because animation_span refuses a stationary density. For n = 3 the
    // phase turns once in 2π · 18 = 113.1 atomic units, so 123.4 is no whole turn and the phases
    // really differ between the frames compared.
    const AnimationSpan span{0, 123.4, AnimationSpan::Kind::given, 1};
    const render::Animation frames(choices, {}, span, animation, 160, 120);
    // Copied, not bound by reference: the scene that frame(0) returns is gone at the end of this
    // statement.
    const render::Image first = square_of<render::Image>(frames.frame(0));
    for (int k = 1; k < animation.frames; ++k)
        EXPECT_EQ(square_of<render::Image>(frames.frame(k)).colours, first.colours)
            << "frame " << k;
}

TEST(Animation, LastFrameOfAWholePeriodJoinsTheFirst) {
    const FontCachesFreed freed;
    struct Case {
        const char* what;
        render::PictureChoices choices;
        render::Palette palette;
    };
    // The density repeats with the energy difference alone, while phase and Re psi also need each
    // term's own phase back. With n = 2, 3 and 4 the energies 1/8, 1/18 and 1/32 are all multiples
    // of 1/288, so the whole function returns after 2π · 288 atomic units.
    const Case cases[] = {
        {"1s + 2p_z density",
         choices_of({{1.0, 1, 0, 0}, {1.0, 2, 1, 0}}, "xz", PlaneShown::psi2, 10),
         render::Palette::classes},
        {"four terms, phase on xy",
         choices_of({{1.0, 2, 1, 1}, {1.0, 3, 2, -2}, {1.0, 4, 3, 3}, {1.0, 3, 1, -1}}, "xy",
                    PlaneShown::phase, 30),
         render::Palette::classes},
        {"Re psi in viridis",
         choices_of({{1.0, 2, 1, 1}, {{0, 1}, 3, 2, 1}}, "xz", PlaneShown::re, 20),
         render::Palette::viridis},
    };
    for (const Case& c : cases) {
        render::PictureChoices choices = c.choices;
        choices.palette = c.palette;
        AnimationChoices animation;
        animation.frames = 9;
        const AnimationSpan span = span_of(choices, animation);
        EXPECT_EQ(span.kind, AnimationSpan::Kind::common_period) << c.what;
        const render::Animation frames(choices, {}, span, animation, 200, 150);
        // A loop of 9 frames plays indices 0 to 8. Index 9 is the moment at the end of the span,
        // asked for here only to show that it equals frame 0, so the loop closes without a jump.
        // Frame 4 lies near the middle, where the picture should differ most.
        const render::Scene first = frames.frame(0), last = frames.frame(animation.frames),
                            middle = frames.frame(4);
        // The scene holds colour classes (Image) for the classes palette, except for the phase,
        // which is drawn in full colour (RgbImage) whatever the palette. Asking square_of for the
        // wrong type would fail with no square found.
        if (c.palette == render::Palette::classes &&
            c.choices.plane_view->shown != PlaneShown::phase) {
            EXPECT_EQ(square_of<render::Image>(last).colours,
                      square_of<render::Image>(first).colours)
                << c.what;
            // Without this check an animation frozen on one picture would pass the comparison
            // above.
            EXPECT_NE(square_of<render::Image>(middle).colours,
                      square_of<render::Image>(first).colours)
                << c.what << ": the picture moves in between";
        } else {
            EXPECT_EQ(square_of<render::RgbImage>(last).pixels,
                      square_of<render::RgbImage>(first).pixels)
                << c.what;
            EXPECT_NE(square_of<render::RgbImage>(middle).pixels,
                      square_of<render::RgbImage>(first).pixels)
                << c.what << ": the picture moves in between";
        }
    }
}

TEST(Animation, FramesFromTheTermsAtThePixelsAgreeWithTurnedTables) {
    // A frame turns each term's values kept at its pixels (in single precision, as the tables);
    // the tables turned to the frame's time give the same picture but for pixels on a class's
    // edge, which the other rounding moves across it.
    const FontCachesFreed freed;
    struct Case {
        const char* what;
        render::PictureChoices choices;
        bool z_up;
    };
    // The two cases cover an axis plane with z up, where the square's orientation matters, and an
    // oblique plane with complex coefficients and the radius-weighted density.
    const Case cases[] = {
        {"axis plane with z up",
         choices_of({{1.0, 1, 0, 0}, {1.0, 2, 1, 0}, {0.5, 3, 2, 1}}, "xz", PlaneShown::psi2, 12),
         true},
        {"oblique plane",
         choices_of({{1.0, 2, 1, 1}, {{0.2, 0.6}, 3, 2, -1}, {0.8, 4, 0, 0}}, "1,1,1:2",
                    PlaneShown::rpsi2, 25),
         false},
    };
    for (const Case& c : cases) {
        render::PictureChoices choices = c.choices;
        choices.z_up = c.z_up;
        AnimationChoices animation;
        animation.frames = 6;
        const render::FigureChoices figure;
        const render::Animation frames(choices, figure, span_of(choices, animation), animation, 240,
                                       180);
        // The side is derived from the same figure and picture size as the animation's, so both
        // squares have the same number of pixels and can be compared one by one.
        const int side = render::plane_figure_side_px(figure, 240, 180);
        render::PlaneSource tables =
            render::plane_source(*choices.plane_view, choices.radius, side);
        // The coefficients at time zero are kept apart from the tables. Each k is then turned from
        // time zero, and frame 4 does not build on the turn made for frame 1.
        std::vector<std::complex<double>> at_zero;
        for (const numerics::PlaneTables::Term& term : tables.tables.terms)
            at_zero.push_back(term.coefficient);
        for (int k : {1, 4}) {
            numerics::set_plane_tables_time(tables.tables, at_zero,
                                            numerics::term_energies(choices.plane_view->state),
                                            frames.time_au(k));
            // The class edges come from the animation's own range. A range computed for this one
            // moment would shift the edges and make pixels differ for reasons unrelated to the
            // turning of the terms.
            const render::Image want =
                render::plane_class_square(tables, frames.range(), c.z_up, side, side);
            // Named so that the reference taken on the next line stays valid through the
            // comparison.
            const render::Scene scene = frames.frame(k);
            const render::Image& got = square_of<render::Image>(scene);
            // An ASSERT, since the loop below indexes both arrays by the size of one.
            ASSERT_EQ(got.colours.size(), want.colours.size()) << c.what;
            std::size_t differing = 0;
            for (std::size_t i = 0; i < want.colours.size(); ++i)
                differing += got.colours[i] != want.colours[i];
            // At most one pixel in 200 may differ. A square of 150 by 150 pixels has 22500, so 112
            // may fall on the other side of a class edge.
            EXPECT_LE(differing, want.colours.size() / 200) << c.what << ", frame " << k;
        }
    }
}

TEST(Animation, SpansAndTheirRefusals) {
    const render::PictureChoices slosh =
        choices_of({{1.0, 1, 0, 0}, {1.0, 2, 1, 0}}, "xz", PlaneShown::psi2, 10);
    // In atomic units the level n has the energy -1/(2n²). 1s and 2p differ by 1/2 - 1/8 = 3/8, so
    // the density repeats after 2π / (3/8), about 16.76.
    const double beat = 2 * std::numbers::pi / (3.0 / 8);
    struct Case {
        const char* what;
        AnimationChoices choices;
        double t0, t1;
        const char* error;  // the option named, or "" for none
    };
    // An empty optional stands for an option that was not given, which is different from one given
    // as 0: the first takes the default, and --periods 0 is refused.
    auto with = [](std::optional<double> periods, std::optional<double> t0,
                   std::optional<double> t1) {
        AnimationChoices c;
        c.periods = periods;
        c.t0_au = t0;
        c.t1_au = t1;
        return c;
    };
    // In the refused rows t0 and t1 are placeholders that are not compared. A span may run
    // backwards, but it may not have zero length, and --periods cannot be combined with --t1.
    const Case cases[] = {
        {"default: one period", with({}, {}, {}), 0, beat, ""},
        {"--periods 2.5", with(2.5, {}, {}), 0, 2.5 * beat, ""},
        {"--t1 alone", with({}, {}, 40), 0, 40, ""},
        {"--t0 alone: one period on", with({}, 10, {}), 10, 10 + beat, ""},
        {"backwards", with({}, 5, -5), 5, -5, ""},
        {"--periods 0", with(0.0, {}, {}), 0, 0, "--periods"},
        {"--periods -1", with(-1.0, {}, {}), 0, 0, "--periods"},
        {"--t0 = --t1", with({}, 3, 3), 0, 0, "--t1"},
        {"--periods and --t1", with(1.0, {}, 3), 0, 0, "--periods"},
    };
    for (const Case& c : cases) {
        AnimationSpan span;
        const std::string error = render::animation_span(*slosh.plane_view, c.choices, span);
        // Tests the first character: an empty text means the case must be accepted.
        if (*c.error) {
            // rfind from position 0 matches only at the start, and the colon closes the name, so
            // the message must open with exactly this option.
            EXPECT_EQ(error.rfind(std::string(c.error) + ":", 0), 0u) << c.what << ": " << error;
            continue;
        }
        EXPECT_EQ(error, "") << c.what;
        EXPECT_NEAR(span.t0_au, c.t0, 1e-9) << c.what;
        EXPECT_NEAR(span.t1_au, c.t1, 1e-9) << c.what;
    }
    // One energy: stationary, refused naming the terms; its phase turns and is drawn.
    AnimationSpan span;
    // Both terms have n = 2, so the density has no beat and no period to choose. The temporary
    // choices live until the end of the statement, which is long enough for the view taken from
    // them.
    const std::string stationary = render::animation_span(
        *choices_of({{1.0, 2, 0, 0}, {1.0, 2, 1, 1}}, "xz", PlaneShown::psi2, 10).plane_view, {},
        span);
    EXPECT_EQ(stationary.rfind("--terms:", 0), 0u) << stationary;
    EXPECT_EQ(render::animation_span(
                  *choices_of({{1.0, 2, 0, 0}}, "xz", PlaneShown::phase, 10).plane_view, {}, span),
              "");
    // The phase of a single n = 2 term turns with its energy 1/8, so one period is 2π / (1/8) =
    // 16π.
    EXPECT_NEAR(span.t1_au, 16 * std::numbers::pi, 1e-9);
    // Many n: the common period is absurdly long, so the slowest beat is taken.
    const render::PictureChoices bench =
        choices_of({{0.5, 50, 0, 0}, {0.5, 4, 2, 0}, {0.5, 3, 1, 1}, {0.5, 2, 1, -1}}, "xy",
                   PlaneShown::psi2, 50);
    EXPECT_EQ(span_of(bench, {}).kind, AnimationSpan::Kind::slowest_period);
    // The slowest beat belongs to the smallest energy difference. n = 3 and 4 give 1/18 - 1/32 =
    // 0.0243, less than the 0.0311 between 4 and 50 or the 0.0694 between 2 and 3, so the span is
    // about 258.5.
    EXPECT_NEAR(span_of(bench, {}).t1_au, 2 * std::numbers::pi / (1.0 / 18 - 1.0 / 32), 1e-9);
}

TEST(Animation, LegendReadsOutTimeDipoleRadiusAndSpan) {
    // The expected numbers follow from equal weights of 1s and 2p_z. <r> is the mean of 1.5 and 5,
    // so 3.250 at all times, as states of different l do not mix in it. <z> comes wholly from the
    // mixed term and swings between 0.7449 and -0.7449 with the beat.
    const render::PictureChoices slosh =
        choices_of({{1.0, 1, 0, 0}, {1.0, 2, 1, 0}}, "xz", PlaneShown::psi2, 10);
    struct Case {
        const char* what;
        AnimationChoices animation;
        platform::Language language;
        int frame;
        std::vector<std::string> lines;
    };
    AnimationChoices two_periods, given;
    two_periods.periods = 2;
    given.t0_au = 0;
    // The choices hold atomic units, so 2.5 fs is converted here and must come back as 2.500 fs in
    // the legend.
    given.t1_au = 2.5 / numerics::femtoseconds_per_atomic_time;
    // The span decides the unit for the whole legend, so even t = 0 is written in as or fs to
    // match the last line. The beat of 16.76 atomic units is 405.3 as, and two of them are 810.6
    // as.
    const Case cases[] = {
        // Half a beat on, <z> has turned to its other side.
        {"the common period, German",
         {},
         platform::Language::german,
         30,
         {"t = 202.6 as", "<z> -0.7449 a0", "<r> 3.250 a0", "Periode 405.3 as"}},
        {"two of the slowest, English",
         two_periods,
         platform::Language::english,
         0,
         {"t = 0 as", "<z> 0.7449 a0", "<r> 3.250 a0", "2 x per. 810.6 as"}},
        {"times given",
         given,
         platform::Language::german,
         0,
         {"t = 0 fs", "<z> 0.7449 a0", "<r> 3.250 a0", "Schleife 2.500 fs"}},
    };
    for (const Case& c : cases) {
        render::FigureChoices figure;
        figure.language = c.language;
        const render::Animation frames(slosh, figure, span_of(slosh, c.animation), c.animation, 320,
                                       240);
        EXPECT_EQ(frames.legend_lines(c.frame), c.lines) << c.what;
    }
}

TEST(Animation, TimesAndTheirUnits) {
    constexpr double fs = numerics::femtoseconds_per_atomic_time;
    // A bare number is in atomic units, a space before the unit is allowed, and 300 as is 0.3 fs.
    // An unknown unit, a unit without a number and an empty text are refused.
    const struct {
        const char* text;
        double au;  // NaN: refused
    } cases[] = {{"100", 100},         {"100au", 100},       {"2.5fs", 2.5 / fs},
                 {"300 as", 0.3 / fs}, {"1.2ps", 1200 / fs}, {"-4e1", -40},
                 {"2.5 days", NAN},    {"fs", NAN},          {"", NAN}};
    for (const auto& c : cases) {
        double au = 0;
        const std::string error = render::parse_time(c.text, au);
        // NaN equals nothing, itself included, so the marker has to be found with isnan.
        if (std::isnan(c.au)) {
            EXPECT_NE(error, "") << c.text;
        } else {
            EXPECT_EQ(error, "") << c.text;
            EXPECT_NEAR(au, c.au, 1e-9 * std::abs(c.au)) << c.text;
        }
    }
    // 1s + 2p beat in 0.41 fs, n = 49, 50 in 18 ps: the legend's units.
    EXPECT_STREQ(render::time_unit_for(16.76).name, "as");
    // 2000 atomic units are about 48 fs.
    EXPECT_STREQ(render::time_unit_for(2000).name, "fs");
    EXPECT_STREQ(render::time_unit_for(7.6e5).name, "ps");
}

// The chunks of a PNG file: type and data.
struct Chunk {
    std::string type, data;
};
// Walks the file after its 8-byte signature. A chunk is a big-endian length, a four-letter type,
// the data and a CRC, so it takes 12 bytes more than its data. A file without the signature gives
// an empty list, which the caller's size check then reports.
std::vector<Chunk> png_chunks(const std::string& file) {
    std::vector<Chunk> chunks;
    if (file.compare(0, 8, "\x89PNG\r\n\x1A\n") != 0) return chunks;
    for (std::size_t at = 8; at + 12 <= file.size();) {
        std::uint32_t length = 0;
        // The cast to an unsigned byte comes before the OR: where char is signed, a byte of 0x80
        // or more would otherwise spread ones over the higher bits.
        for (int k = 0; k < 4; ++k) length = length << 8 | std::uint8_t(file[at + k]);
        chunks.push_back({file.substr(at + 4, 4), file.substr(at + 8, length)});
        at += 12 + length;
    }
    return chunks;
}
// Reads four bytes from position at, most significant first. The data must hold at least at + 4
// bytes.
std::uint32_t be32(const std::string& data, std::size_t at) {
    std::uint32_t v = 0;
    for (int k = 0; k < 4; ++k) v = v << 8 | std::uint8_t(data[at + k]);
    return v;
}

// Each test writes one small animation into its own temporary directory, reads it back with a
// library or a chunk walk, and compares it with frames rendered again from the same choices.
// expected_frames and write therefore have to use the same members, and a test that changes one
// must do so before calling either.
class AnimationFiles : public testing::Test {
  protected:
    void TearDown() override { render::release_font_caches(); }
    void SetUp() override {
        choices_ = choices_of({{1.0, 1, 0, 0}, {1.0, 2, 1, 0}}, "xz", PlaneShown::psi2, 10);
        animation_.frames = frames;
        output_.width_px = 96;
        output_.height_px = 64;
    }
    // The pixels of each frame as the writer is given them.
    std::vector<std::vector<std::uint32_t>> expected_frames() const {
        const render::Animation animation(choices_, output_.figure, span_of(choices_, animation_),
                                          animation_, output_.width_px, output_.height_px);
        std::vector<std::vector<std::uint32_t>> pixels(frames);
        std::string error;
        for (int k = 0; k < frames; ++k)
            EXPECT_TRUE(render::scene_pixels(animation.frame(k), output_.width_px,
                                             output_.height_px, pixels[std::size_t(k)], error));
        return pixels;
    }
    // The file name alone selects the format. The path is kept in output_ so the test can open the
    // same file afterwards. Returns the program's status, 0 for success.
    int write(const std::string& name) {
        output_.path = directory_.file(name);
        return render::render_animation(choices_, animation_, output_);
    }

    static constexpr int frames = 5;
    test_support::TempDirectory directory_;
    render::PictureChoices choices_;
    AnimationChoices animation_;
    render::OutputChoices output_;
};

TEST_F(AnimationFiles, GifLoopsAndKeepsTheColourClassesExactly) {
    ASSERT_EQ(write("a.gif"), 0);
    int status = 0;
    GifFileType* gif = DGifOpenFileName(output_.path.c_str(), &status);
    ASSERT_NE(gif, nullptr);
    ASSERT_EQ(DGifSlurp(gif), GIF_OK);
    ASSERT_EQ(gif->ImageCount, frames);
    // giflib gives the extensions before the first image with that image.
    bool loops = false;
    const SavedImage& first = gif->SavedImages[0];
    // The loop count sits in the sub-block after the one with the name, so blocks are looked at in
    // pairs and the last has no partner. Its three bytes are an identifier and the count, low byte
    // first; a count of 0 repeats forever.
    for (int k = 0; k + 1 < first.ExtensionBlockCount; ++k) {
        const ExtensionBlock& block = first.ExtensionBlocks[k];
        const ExtensionBlock& next = first.ExtensionBlocks[k + 1];
        if (block.Function == APPLICATION_EXT_FUNC_CODE && block.ByteCount == 11 &&
            std::string(reinterpret_cast<const char*>(block.Bytes), 11) == "NETSCAPE2.0")
            loops = next.ByteCount == 3 && next.Bytes[1] == 0 && next.Bytes[2] == 0;
    }
    EXPECT_TRUE(loops) << "no NETSCAPE2.0 loop of 0 (forever)";
    // Each frame drawn over the one before: its rectangle, without its transparent pixels.
    const ColorMapObject* map = gif->SColorMap;
    const std::vector<std::vector<std::uint32_t>> expected = expected_frames();
    // Lives outside the loop over the frames, because a frame may hold only what changed and
    // leaves the rest from the frames before. It holds palette indices, not colours.
    std::vector<std::uint8_t> canvas(expected.front().size());
    for (int k = 0; k < frames; ++k) {
        const SavedImage& image = gif->SavedImages[k];
        GraphicsControlBlock control;
        ASSERT_EQ(DGifSavedExtensionToGCB(gif, k, &control), GIF_OK);
        // Drawing over the previous frame is right only if that frame is left in place; another
        // disposal would make the canvas below differ from what a viewer shows.
        EXPECT_EQ(control.DisposalMode, DISPOSE_DO_NOT);
        const GifImageDesc& d = image.ImageDesc;
        for (int y = 0; y < d.Height; ++y)
            for (int x = 0; x < d.Width; ++x) {
                const GifByteType index = image.RasterBits[y * d.Width + x];
                // A transparent pixel keeps the canvas as it was. The raster is indexed by the
                // rectangle's own width, the canvas by the full picture's width with the
                // rectangle's offset added. Without a transparent colour giflib sets -1, which no
                // index equals.
                if (index != control.TransparentColor)
                    canvas[std::size_t((d.Top + y) * output_.width_px + d.Left + x)] = index;
            }
        std::size_t exact = 0, classes = 0;
        for (std::size_t i = 0; i < canvas.size(); ++i) {
            // Packs a palette entry as 0xRRGGBB, the form of the expected pixels.
            auto rgb = [&](int e) {
                return std::uint32_t(map->Colors[e].Red) << 16 |
                       std::uint32_t(map->Colors[e].Green) << 8 | map->Colors[e].Blue;
            };
            const std::uint32_t want = expected[std::size_t(k)][i];
            // The first 16 entries are the scene's colours: those pixels come back exactly.
            bool scene_colour = false;
            for (int e = 0; e < 16; ++e) scene_colour |= rgb(e) == want;
            // Pixels of other colours, such as blends at the edges of text, are left out, since
            // exactness is asked only of the scene's own colours.
            if (!scene_colour) continue;
            ++classes;
            exact += rgb(canvas[i]) == want;
        }
        EXPECT_EQ(exact, classes) << "frame " << k;
        // Guards the check above, which would also hold with 0 of 0 pixels. In a 96 by 64 picture
        // more than 3072 must have a scene colour.
        EXPECT_GT(classes, expected[std::size_t(k)].size() / 2) << "frame " << k;
    }
    DGifCloseFile(gif, &status);
}

TEST_F(AnimationFiles, ApngChunksAreInSequenceAndTheFirstFrameIsThePlainPicture) {
    ASSERT_EQ(write("a.png"), 0);
    const std::vector<Chunk> chunks = png_chunks(test_support::read_file(output_.path));
    ASSERT_GE(chunks.size(), 4u);
    EXPECT_EQ(chunks[0].type, "IHDR");
    // An ASSERT because the frame count and the number of plays are read from this chunk's data
    // next.
    ASSERT_EQ(chunks[1].type, "acTL");
    EXPECT_EQ(be32(chunks[1].data, 0), std::uint32_t(frames));
    EXPECT_EQ(be32(chunks[1].data, 4), 0u) << "plays forever";
    // fcTL, IDAT, then fcTL, fdAT for each later frame, one sequence of numbers across them.
    std::uint32_t sequence = 0;
    int controls = 0;
    std::string order;
    for (std::size_t k = 2; k < chunks.size(); ++k) {
        const Chunk& c = chunks[k];
        order += c.type + " ";
        if (c.type == "fcTL") {
            ++controls;
            EXPECT_EQ(be32(c.data, 0), sequence++);
            // Each frame is stored at the full picture size, not as a changed rectangle as a GIF
            // may do.
            EXPECT_EQ(be32(c.data, 4), std::uint32_t(output_.width_px));
            EXPECT_EQ(be32(c.data, 8), std::uint32_t(output_.height_px));
        } else if (c.type == "fdAT") {
            EXPECT_EQ(be32(c.data, 0), sequence++);
        }
    }
    EXPECT_EQ(controls, frames);
    EXPECT_EQ(order.rfind("fcTL IDAT fcTL fdAT ", 0), 0u) << order;
    EXPECT_EQ(chunks.back().type, "IEND");
    // A viewer without animations shows the first frame: the picture at t0.
    platform::PngPicture picture;
    std::string error;
    ASSERT_TRUE(platform::read_png(output_.path, picture, error)) << error;
    EXPECT_EQ(picture.pixels, expected_frames().front());
}

TEST_F(AnimationFiles, WebpHasItsFramesAndLoopsForever) {
    ASSERT_EQ(write("a.webp"), 0);
    const std::string file = test_support::read_file(output_.path);
    ASSERT_EQ(file.compare(0, 4, "RIFF"), 0);
    ASSERT_EQ(file.compare(8, 4, "WEBP"), 0);
    int frames_found = 0;
    // Starts at -1 so that a file without an ANIM chunk fails instead of passing as looping
    // forever.
    int loops = -1;
    for (std::size_t at = 12; at + 8 <= file.size();) {
        const std::string type = file.substr(at, 4);
        std::uint32_t size = 0;
        // RIFF sizes are little-endian, so the bytes are taken from the last to the first, the
        // reverse of the PNG reader.
        for (int k = 3; k >= 0; --k) size = size << 8 | std::uint8_t(file[at + 4 + std::size_t(k)]);
        // The 8-byte chunk header is followed by four bytes of background colour, which puts the
        // 16-bit loop count at offsets 12 and 13.
        if (type == "ANIM") loops = std::uint8_t(file[at + 12]) | std::uint8_t(file[at + 13]) << 8;
        if (type == "ANMF") ++frames_found;
        // RIFF pads odd data to an even length without counting the pad: a size of 13 moves on by
        // 8 + 13 + 1 = 22.
        at += 8 + size + (size & 1);
    }
    EXPECT_EQ(loops, 0) << "loops forever";
    EXPECT_EQ(frames_found, frames);
}

TEST_F(AnimationFiles, SeriesWritesOneNumberedPngAFrame) {
    ASSERT_EQ(write("f%03d.png"), 0);
    const std::vector<std::vector<std::uint32_t>> expected = expected_frames();
    for (int k = 0; k < frames; ++k) {
        platform::PngPicture picture;
        std::string error;
        ASSERT_TRUE(
            platform::read_png(directory_.file("f00" + std::to_string(k) + ".png"), picture, error))
            << error;
        EXPECT_EQ(picture.pixels, expected[std::size_t(k)]) << "frame " << k;
    }
    // Index 5 would be the end of the span, which repeats the first frame in a whole period, so
    // the series must stop at f004.png.
    EXPECT_FALSE(std::filesystem::exists(directory_.file("f005.png")));
}

TEST(AnimationFormats, ByName) {
    using render::AnimationFormat;
    // The extension is read without regard to case. A .png becomes a series only with an integer
    // pattern such as %d or %04d; a percent sign in a directory name or a %s leaves it an APNG.
    const struct {
        const char* path;
        std::optional<AnimationFormat> format;
    } cases[] = {{"a.gif", AnimationFormat::gif},
                 {"A.GIF", AnimationFormat::gif},
                 {"a.webp", AnimationFormat::webp},
                 {"a.png", AnimationFormat::apng},
                 {"out/f%04d.png", AnimationFormat::png_series},
                 {"f%d.png", AnimationFormat::png_series},
                 {"100%/a.png", AnimationFormat::apng},
                 {"f%s.png", AnimationFormat::apng},
                 {"a.bmp", std::nullopt},
                 {"a.mp4", std::nullopt}};
    for (const auto& c : cases) EXPECT_EQ(render::animation_format_of(c.path), c.format) << c.path;
    EXPECT_EQ(render::series_file_name("out/f%04d.png", 12), "out/f0012.png");
    EXPECT_EQ(render::series_file_name("f%d.png", 7), "f7.png");
}

TEST(AnimateProgram, BadInputNamesTheOptionWithStatusTwo) {
    const std::string program = test_support::built_program("orbita-render");
    if (!std::filesystem::exists(program)) GTEST_SKIP() << program << " is not built";
    test_support::TempDirectory directory;
    // The single quotes keep the shell from ending the command at the semicolon. Each term is
    // coefficient, n, l, m, so this is 1s + 2p_z.
    const std::string slosh = program + " animate --terms '1,1,0,0;1,2,1,0' --size 64x48 ";
    // Each text in named must follow the program's name in the error output directly. --P is
    // refused both out of range with --surface and, at a value accepted below, without it.
    const struct {
        std::string arguments;
        int status;
        const char* named;
    } cases[] = {
        {"--t0 1 --t1 1 -o a.gif", 2, "--t1"},
        {"--periods 0 -o a.gif", 2, "--periods"},
        {"--frames 10001 -o a.gif", 2, "--frames"},
        {"--frames 0 -o a.gif", 2, "--frames"},
        {"-o a.bmp", 2, "-o a.bmp"},
        {"--show psi -o a.gif", 2, "--show psi"},
        {"--t1 3weeks -o a.gif", 2, "--t1"},
        {"--layout screen -o a.gif", 2, "--layout"},
        {"--surface --P 1.5 -o a.gif", 2, "--P"},
        {"--P 0.5 -o a.gif", 2, "--P"},
    };
    for (const auto& c : cases) {
        const test_support::Finished f =
            test_support::run_in(directory.path(), slosh + c.arguments);
        EXPECT_EQ(f.status, c.status) << c.arguments << ": " << f.errors;
        EXPECT_NE(f.errors.find(std::string("orbita-render: ") + c.named), std::string::npos)
            << c.arguments << ": " << f.errors;
        // All cases share one directory, so a file left by one refused run would also show up in
        // the cases after it.
        EXPECT_FALSE(std::filesystem::exists(directory.file("a.gif"))) << c.arguments;
    }
    // The surface's animation itself: a shaded view a frame.
    const test_support::Finished surface =
        test_support::run_in(directory.path(), slosh + "--surface --P 0.5 --frames 2 -o s.gif");
    EXPECT_EQ(surface.status, 0) << surface.errors;
    EXPECT_TRUE(std::filesystem::exists(directory.file("s.gif")));
    // A single term has one energy and a density that stands still, so the program must refuse it
    // by the terms instead of writing identical frames.
    const test_support::Finished single =
        test_support::run_in(directory.path(), program + " animate --terms '1,2,1,0' -o a.gif");
    EXPECT_EQ(single.status, 2);
    EXPECT_NE(single.errors.find("--terms: every term has the same n"), std::string::npos)
        << single.errors;
}

}  // namespace
