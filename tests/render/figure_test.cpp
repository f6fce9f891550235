// Figures: texts as wide in a PNG as on a PDF page, the layouts' shapes, the backgrounds, the
// physical size, the legend's numbers and the sheet's labels.
#include "render/figure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/png.h"
#include "render/scene_output.h"
#include "render/sheet.h"
#include "tests/support/pc_fixture.h"

namespace {

// The columns between the first and the last with a pixel brighter than half.
int inked_width(const platform::PngPicture& picture) {
    // Both bounds start past the picture's edges, so the first bright pixel sets both. A picture
    // without ink gives -1 - width + 1, a negative number, which the width checks reject.
    int first = picture.width, last = -1;
    // The shift binds tighter than the mask, so the test reads bits 8 to 15, the green of a
    // 0xRRGGBB pixel. The rows don't matter, only the columns, so the scan covers the whole
    // picture.
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            if ((picture.pixels[static_cast<std::size_t>(y * picture.width + x)] >> 8 & 0xFF) >
                128) {
                first = std::min(first, x);
                last = std::max(last, x);
            }
    return last - first + 1;
}

// A failed read is recorded with EXPECT_TRUE, because gtest's ASSERT macros return without a value
// and so don't compile in a function that returns one. The test then goes on with the picture as
// read_png left it.
platform::PngPicture read(const std::string& path) {
    platform::PngPicture picture;
    std::string error;
    EXPECT_TRUE(platform::read_png(path, picture, error, 4096)) << path << ": " << error;
    return picture;
}

// The same scene is written in both formats, the PDF page is turned back into pixels by pdftoppm,
// and the ink of the two pictures is measured in the same way. The test therefore needs pdftoppm
// on the machine.
TEST(FigureText, IsAsWideInAPngAsOnAPdfPage) {
    render::Scene scene;
    scene.width = 1280;
    scene.height = 700;
    // The text is drawn in colour 15, and white puts its strokes well over the brightness that
    // inked_width counts as ink.
    scene.palette[15] = 0xFFFFFF;
    scene.items.emplace_back(render::Text{100, 100, 16, 16, "-0.0093923", 15});
    test_support::TempDirectory directory;
    std::string error;
    ASSERT_TRUE(render::write_scene(scene, directory.file("t.png"), render::OutputFormat::png, 1280,
                                    700, {}, error))
        << error;
    ASSERT_TRUE(render::write_scene(scene, directory.file("t.pdf"), render::OutputFormat::pdf, 1280,
                                    700, {}, error))
        << error;
    // The page is 1280 x 700 pixels of 1/96 inch.
    ASSERT_EQ(std::system(("pdftoppm -r 96 -singlefile -png '" + directory.file("t.pdf") + "' '" +
                           directory.file("page") + "'")
                              .c_str()),
              0);
    // With -singlefile pdftoppm adds no page number to the name, which is why the page is found
    // below as page.png.
    const int png_width = inked_width(read(directory.file("t.png")));
    const int pdf_width = inked_width(read(directory.file("page.png")));
    // The text has ten characters in cells of 16 pixels, 160 in all, and its ink must span more
    // than 128 of them. Without this bound two equally narrow or empty pictures would pass the
    // comparison that follows.
    EXPECT_GT(png_width, 10 * 16 * 0.8);
    EXPECT_NEAR(png_width, pdf_width, 2);
    // The font caches the drawing filled, freed as the renderer frees them at its end.
    render::release_font_caches();
}

// The renderer run in a directory of its own, the exit status kept.
class FigureProgram : public testing::Test {
  protected:
    // GTEST_SKIP leaves SetUp and keeps gtest from running the test's body, so the tests of this
    // fixture can take the program as present.
    void SetUp() override {
        program_ = test_support::built_program("orbita-render");
        if (!std::filesystem::exists(program_)) GTEST_SKIP() << program_ << " is not built";
    }
    // The program runs inside the test's directory, so a bare name after -o ends up where file()
    // looks for it. The arguments go into the command as they stand, and any quoting is up to the
    // caller.
    int render(const std::string& arguments) const {
        return test_support::run_in(directory_.path(), program_ + " " + arguments).status;
    }
    std::string file(const std::string& name) const { return directory_.file(name); }
    // Collects what a command writes to its standard output. fgets takes at most 511 characters at
    // a time and keeps the newline, so appending the pieces restores long lines. The result is
    // empty if the pipe can't be opened, and the command's exit status is dropped.
    std::string text_of(const std::string& command) const {
        std::string out;
        if (FILE* pipe = popen(command.c_str(), "r")) {
            char buffer[512];
            while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
            pclose(pipe);
        }
        return out;
    }

    // gtest builds a new fixture object for each test, so tests that use the same file names, such
    // as t.png, don't meet in one directory.
    test_support::TempDirectory directory_;
    std::string program_;
};

// The menu's start values with one state and radius put in. Callers that want another kind of
// picture change kind afterwards, and those that want several terms replace liste as a whole.
render::PictureChoices density_state(int n, int l, int m, double radius) {
    render::PictureChoices c = render::menu_start_values(render::PictureKind::density);
    // The casts are needed because braces refuse an implicit narrowing from int to std::int16_t.
    c.liste.term(1) = {1.0, static_cast<std::int16_t>(n), static_cast<std::int16_t>(l),
                       static_cast<std::int16_t>(m)};
    c.radius = radius;
    return c;
}

// The reference points into the scene's items, so the scene has to be a named object that outlives
// it. A scene passed as a temporary would leave the reference dangling.
const render::Image& first_image(const render::Scene& scene) {
    for (const render::SceneItem& item : scene.items)
        if (const auto* image = std::get_if<render::Image>(&item)) return *image;
    // A static empty image gives a scene without one something valid to refer to, and the size
    // checks of the caller then fail instead of the program crashing.
    static const render::Image none;
    return none;
}

// The strings are copied out, so unlike first_image this may be called on a temporary scene, as
// the readouts' tests do.
std::vector<std::string> texts_of(const render::Scene& scene) {
    std::vector<std::string> texts;
    for (const render::SceneItem& item : scene.items)
        if (const auto* text = std::get_if<render::Text>(&item)) texts.push_back(text->cp437);
    return texts;
}

// Only a whole text counts as found, not a part of a longer one.
bool has_text(const std::vector<std::string>& texts, const std::string& text) {
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

TEST(FigureLayout, TheSquareFillsTheHeightBesideItsLegendOrStandsAlone) {
    struct Case {
        render::Layout layout;
        int width, height;
        double left, top, side;
        bool legend;
        // These two have defaults so that a row names them only where it departs from one state
        // with readouts.
        bool superposition = false;
        bool readouts = true;
    };
    // The expected places follow from centring. In the bare picture of 1000 x 600 the side is 600
    // and the left edge (1000 - 600) / 2 = 200. With the column beside, 1728 of 2400 leaves (2400
    // - 1728) / 2 = 336 above. With rows under the square, a side of 985 in a width of 1200 leaves
    // 107.5 at the left, and 1800 - 985 = 815 pixels for the rows.
    const Case cases[] = {
        {render::Layout::figure, 1800, 1200, 0, 0, 1200, true},
        // A square output: the legend in rows under the square, which has more room so.
        {render::Layout::figure, 2400, 2400, 1300.0 / 6, 0, 5900.0 / 3, true, false, false},
        // The readouts in rows under it would leave the square less room than the column.
        {render::Layout::figure, 2400, 2400, 0, 336, 1728, true},
        // A tall output keeps the rows under the square, 16.3 text heights with the readouts.
        {render::Layout::figure, 1200, 1800, 107.5, 0, 985, true},
        // A superposition's terms keep the column beside.
        {render::Layout::figure, 2400, 2400, 0, 336, 1728, true, true},
        {render::Layout::picture, 1200, 1200, 0, 0, 1200, false},
        {render::Layout::picture, 1000, 600, 200, 0, 600, false},
    };
    for (const Case& c : cases) {
        pictures::PictureRun run;
        render::PictureChoices choices = density_state(2, 1, 0, 10);
        if (c.superposition) {
            choices.kind = render::PictureKind::superposition;
            // Each entry is a weight followed by n, l and m, here 2p and 3d with equal weights.
            choices.liste = numerics::zustandsliste_of({{1, 2, 1, 0}, {1, 3, 2, 1}});
        }
        render::FigureChoices figure{c.layout};
        figure.readouts = c.readouts;
        const render::Scene scene = render::figure_scene(choices, figure, c.width, c.height, run);
        const render::Image& image = first_image(scene);
        EXPECT_NEAR(image.left, c.left, 0.5) << c.width << "x" << c.height;
        EXPECT_NEAR(image.top, c.top, 0.5) << c.width << "x" << c.height;
        EXPECT_NEAR(image.width, c.side, 0.5);
        EXPECT_NEAR(image.height, c.side, 0.5);
        // The picture is computed with one column for each output pixel of its side, rounded: a
        // side of 5900 / 3 = 1966.67 takes 1967 columns.
        EXPECT_EQ(image.columns, std::lround(c.side));
        // The legend is the only source of texts here, so a scene has texts exactly when the row
        // expects a legend.
        EXPECT_EQ(texts_of(scene).empty(), !c.legend);
    }
}

TEST(FigureLayout, TheReliefAndTheCurvesFillTheHeight) {
    for (render::PictureKind kind :
         {render::PictureKind::surface, render::PictureKind::radial_plots}) {
        pictures::PictureRun run;
        const render::Scene scene = render::figure_scene(render::menu_start_values(kind),
                                                         {render::Layout::figure}, 3000, 900, run);
        // The bounds start far on the wrong side, so a scene without a single line leaves top at
        // 1e9 and fails the check instead of passing unnoticed.
        double top = 1e9, bottom = -1e9, right = -1e9;
        for (const render::SceneItem& item : scene.items)
            if (const auto* line = std::get_if<render::Polyline>(&item))
                for (const render::Point& p : line->points) {
                    top = std::min(top, p.y);
                    bottom = std::max(bottom, p.y);
                    right = std::max(right, p.x);
                }
        EXPECT_NEAR(top, 0, 2);
        EXPECT_NEAR(bottom, 900, 2);
        // The legend beside, inside the output.
        EXPECT_LT(right, 3000 - 300);
        EXPECT_FALSE(texts_of(scene).empty());
    }
}

TEST(FigureLayout, TextsOfAPhysicalSizeAreAtLeastSevenPointsAndAllStaysInside) {
    struct Case {
        render::PictureKind kind;
        int width, height;
        // Zero stands for an output without a physical size: px_per_point becomes 0, the smallest
        // text height becomes 0 too, and only the checks on staying inside still bite.
        double dpi;
        bool axes;
    };
    const Case cases[] = {
        {render::PictureKind::density, 1890, 1890, 600, false},
        {render::PictureKind::superposition, 1890, 1890, 600, true},
        {render::PictureKind::density, 300, 200, 96, true},
        {render::PictureKind::surface, 1890, 1890, 600, true},
        {render::PictureKind::radial_plots, 1890, 1000, 300, true},
        {render::PictureKind::density, 2400, 2400, 0, false},
        // With the readouts: in rows under the square, and where the legend has room for few.
        {render::PictureKind::density, 1200, 1800, 300, false},
        {render::PictureKind::surface, 400, 300, 96, false},
        {render::PictureKind::superposition, 500, 300, 96, false},
        {render::PictureKind::density, 300, 300, 96, false},
    };
    for (const Case& c : cases) {
        render::FigureChoices figure{render::Layout::figure};
        figure.axes = c.axes;
        // A point is 1/72 inch, so 600 dots an inch make 8.33 pixels a point, and seven points are
        // 58.3 pixels.
        figure.px_per_point = c.dpi / 72;
        pictures::PictureRun run;
        const render::PictureChoices choices = render::menu_start_values(c.kind);
        const render::Scene scene = render::figure_scene(choices, figure, c.width, c.height, run);
        // The same function that words the legend's readouts gives the list to recognise them by.
        // It is empty for the curves, so the overlap check has nothing to compare there.
        const std::vector<std::string> readouts = render::readout_lines(choices, figure.language);
        // The pointers refer into scene.items and hold because the scene is const and lives to the
        // end of the loop's body.
        std::vector<const render::Text*> texts;
        for (const render::SceneItem& item : scene.items)
            if (const auto* text = std::get_if<render::Text>(&item)) texts.push_back(text);
        auto right = [](const render::Text* t) {
            // CP437 has one byte for each character, so the string's size is also its number of
            // cells.
            return t->left + t->cp437.size() * t->cell_width;
        };
        // No readout overlaps another text of the legend or the axes.
        for (const render::Text* readout : texts)
            for (const render::Text* other : texts)
                if (readout != other && has_text(readouts, readout->cp437)) {
                    // Two boxes overlap when each begins before the other ends, both across and
                    // down. The strict comparisons let texts touch edge to edge. The pointers are
                    // compared above, not the words, so two texts of the same wording are still
                    // checked against each other.
                    EXPECT_FALSE(readout->left < right(other) && other->left < right(readout) &&
                                 readout->top < other->top + other->cell_height &&
                                 other->top < readout->top + readout->cell_height)
                        << readout->cp437 << " over " << other->cp437 << " in " << c.width << " x "
                        << c.height;
                }
        for (const render::SceneItem& item : scene.items)
            if (const auto* text = std::get_if<render::Text>(&item)) {
                // The small allowance takes up rounding in heights that are meant to be exactly
                // seven points.
                EXPECT_GE(text->cell_height, 7 * c.dpi / 72 - 1e-9) << text->cp437;
                EXPECT_GE(text->left, 0) << text->cp437;
                EXPECT_GE(text->top, 0) << text->cp437;
                EXPECT_LE(text->left + text->cp437.size() * text->cell_width, c.width + 1e-9)
                    << text->cp437;
                EXPECT_LE(text->top + text->cell_height, c.height + 1e-9) << text->cp437;
            } else if (const auto* line = std::get_if<render::Polyline>(&item)) {
                for (const render::Point& p : line->points) {
                    EXPECT_TRUE(p.x >= 0 && p.x <= c.width && p.y >= 0 && p.y <= c.height)
                        << p.x << ", " << p.y << " of " << c.width << " x " << c.height;
                }
            }
    }
}

TEST(LegendNumber, FourSignificantDigitsWithAnExponentWhereNeeded) {
    // Trailing zeros are kept to fill four digits, as in 1.800. 12340 has five digits before the
    // point and changes to an exponent, while 0.0001234 still stands without one. The exponent has
    // no plus sign and no leading zero, unlike printf's 1.234e+04.
    const std::pair<double, const char*> cases[] = {
        {-0.0093923, "-0.009392"}, {0.0187847, "0.01878"}, {1.8, "1.800"},
        {1234.4, "1234"},          {12340, "1.234e4"},     {0, "0"},
        {1.23456e-9, "1.235e-9"},  {-5e-12, "-5.000e-12"}, {0.0001234, "0.0001234"},
    };
    for (const auto& [value, text] : cases) EXPECT_EQ(render::legend_number(value), text) << value;
}

TEST(LegendNumber, TellsTheEndsApartForAStateFarOut) {
    // At n = 50 over a radius of 4000 the values are about 1e-6: both ends once printed as zero.
    pictures::PictureRun run;
    const render::Scene scene = render::figure_scene(density_state(50, 0, 0, 4000),
                                                     {render::Layout::figure}, 600, 400, run);
    // figure_scene fills run.range while it computes the picture, so the range can only be read
    // after that call.
    const std::string fmin = render::legend_number(run.range.fmin);
    const std::string fmax = render::legend_number(run.range.fmax);
    EXPECT_NE(fmin, fmax);
    const std::vector<std::string> texts = texts_of(scene);
    EXPECT_NE(std::find(texts.begin(), texts.end(), fmin), texts.end()) << fmin;
    EXPECT_NE(std::find(texts.begin(), texts.end(), fmax), texts.end()) << fmax;
    // An exponent is what keeps values this small from being written as a row of zeros.
    EXPECT_NE(fmin.find('e'), std::string::npos) << fmin;
    EXPECT_NE(std::find(texts.begin(), texts.end(), "[a0^-3/2]"), texts.end());
}

TEST(LegendWords, AreEnglishOnRequestFromTheCatalogueOrTheRenderersOwn) {
    using platform::Language;
    // The German wording is itself the key, so asking for German gives it back unchanged.
    EXPECT_EQ(render::legend_word("Darstellung:", Language::german), "Darstellung:");
    EXPECT_EQ(render::legend_word("Darstellung:", Language::english), "Display:");
    EXPECT_EQ(
        render::legend_word("jeder Zustand in seinem eigenen Wertebereich", Language::english),
        "each state in its own range");
}

// The probability within rho of the nodeless state (n, n - 1): R² r² ∝ r^2n e^(-2r/n), whose
// integral is the Poisson tail 1 - e^-x Σ_{k <= 2n} x^k / k! at x = 2rho/n.
double nodeless_probability_within(int n, double rho) {
    const double x = 2 * rho / n;
    // term holds x^k / k! and starts at its value for k = 0, which is 1 and is already in the sum.
    double term = 1, sum = 1;
    // Each term comes from the one before by a factor x / k, which avoids large powers and
    // factorials. For n = 2 and rho = 20, x is 20 and the terms 1, 20, 200, 1333.3 and 6666.7 sum
    // to 8221; times e^-20 that leaves about 1.7e-5 outside.
    for (int k = 1; k <= 2 * n; ++k) sum += term *= x / k;
    return 1 - std::exp(-x) * sum;
}

TEST(Readouts, OfAnEigenstateAndASuperpositionInGermanOrEnglish) {
    // 1s within 10 a0: 1 - e^-20 (1 + 20 + 200) = 1 - 4.555e-7.
    EXPECT_EQ(render::readout_lines(density_state(1, 0, 0, 10), platform::Language::german),
              (std::vector<std::string>{"Energie -0.5000 Eh", "        -13.61 eV", "<r> 1.500 a0",
                                        "<r\xFD> 3.000 a0\xFD", "Radialknoten 0", "Winkelknoten 0",
                                        "P(im Bild) 1 - 4.6e-7"}));
    // The expected values for 4d: the energy is -1 / (2 * 16) = -0.03125, <r> is (3 * 16 - 6) / 2
    // = 21, <r²> is 8 * (81 - 18) = 504, and there are 4 - 2 - 1 = 1 radial and l = 2 angular
    // nodes. The byte FD in the texts is the raised 2 of CP437.
    render::PictureChoices relief = density_state(4, 2, -1, 50);
    relief.kind = render::PictureKind::surface;
    EXPECT_EQ(render::readout_lines(relief, platform::Language::english),
              (std::vector<std::string>{"Energy -0.03125 Eh", "       -0.8504 eV", "<r> 21.00 a0",
                                        "<r\xFD> 504.0 a0\xFD", "radial nodes 1", "angular nodes 2",
                                        "P(r < R) 99.97 %"}));
    // Equal weights of 2p and 3d: the means of their energies, <r> and <r²> and probabilities
    // (different l, no cross terms), and no nodes.
    render::PictureChoices superposition = density_state(1, 0, 0, 20);
    superposition.kind = render::PictureKind::superposition;
    // This replaces the whole list, so only the radius of 20 is left from the state above. The
    // weights 3 and -3 count by their squares, hence equally: the energy is (-0.125 - 0.05556) / 2
    // = -0.09028, <r> is (5 + 10.5) / 2 = 7.75 and <r²> is (30 + 126) / 2 = 78.
    superposition.liste = numerics::zustandsliste_of({{3, 2, 1, 0}, {-3, 3, 2, 1}});
    // The closed form applies to both states because 2p and 3d have l = n - 1 and so no radial
    // nodes.
    const double within =
        (nodeless_probability_within(2, 20) + nodeless_probability_within(3, 20)) / 2;
    EXPECT_EQ(render::readout_lines(superposition, platform::Language::english),
              (std::vector<std::string>{"Energy -0.09028 Eh", "       -2.457 eV", "<r> 7.750 a0",
                                        "<r\xFD> 78.00 a0\xFD",
                                        "P(r < R) " + render::probability_text(within)}));
    render::PictureChoices curves = render::menu_start_values(render::PictureKind::radial_plots);
    // The radial curves have no readouts at all, which the layout must cope with as an empty list.
    EXPECT_TRUE(render::readout_lines(curves, platform::Language::german).empty());
}

TEST(Readouts, ProbabilitiesAsPercentagesOrTheirRestBelowOne) {
    // Four digits serve until they would round to 100.0 %. 0.999949 still gives 99.99 %, but 1 -
    // 1e-5 would not, so the distance from one is written instead, with two digits. At exactly 1
    // that distance is given only as a bound.
    const std::pair<double, const char*> cases[] = {
        {0.98943, "98.94 %"},          {0.999949, "99.99 %"},
        {1 - 4.5551e-7, "1 - 4.6e-7"}, {1 - 1e-5, "1 - 1.0e-5"},
        {1 - 3.2e-9, "1 - 3.2e-9"},    {1, "1 - <1e-12"},
        {0.001, "0.1000 %"},           {0, "0 %"},
    };
    for (const auto& [probability, text] : cases)
        EXPECT_EQ(render::probability_text(probability), text) << probability;
}

TEST(Readouts, StandInTheLegendUnlessTurnedOff) {
    for (render::PictureKind kind : {render::PictureKind::density, render::PictureKind::surface}) {
        render::PictureChoices choices = density_state(1, 0, 0, 10);
        choices.kind = kind;
        render::FigureChoices figure{render::Layout::figure};
        pictures::PictureRun run;
        EXPECT_TRUE(has_text(texts_of(render::figure_scene(choices, figure, 1800, 1200, run)),
                             "P(im Bild) 1 - 4.6e-7"));
        // Nothing but this switch changes between the two scenes, so the missing text can be put
        // down to it.
        figure.readouts = false;
        EXPECT_FALSE(has_text(texts_of(render::figure_scene(choices, figure, 1800, 1200, run)),
                              "P(im Bild) 1 - 4.6e-7"));
    }
}

TEST(NiceTicks, RoundStepsOverTheRange) {
    // The step is a round number and the ticks are its multiples inside the range, so the ends
    // appear only if they are multiples themselves. A width of 100 for 5 ticks gives steps of 20
    // from -40 to 40, and 1.8 / 5 = 0.36 goes up to 0.5.
    EXPECT_EQ(render::nice_ticks(-50, 50, 5), (std::vector<double>{-40, -20, 0, 20, 40}));
    EXPECT_EQ(render::nice_ticks(0, 1.8, 5), (std::vector<double>{0, 0.5, 1, 1.5}));
    // A range without width offers no step to advance by, so the answer is an empty list.
    EXPECT_TRUE(render::nice_ticks(1, 1, 5).empty());
}

TEST(SheetLabels, AreAtLeastSevenPointsAtTheLargestSheet) {
    render::SheetChoices choices;
    choices.n_max = render::largest_sheet_n;
    // 96 pixels an inch, at which 794 x 1123 pixels are an A4 page and seven points are 9.33
    // pixels.
    choices.px_per_point = 96.0 / 72;
    const render::Scene scene = render::sheet_scene(choices, 794, 1123, 1);
    // pitch becomes the smallest distance between the left edges of neighbouring pictures.
    // previous is -1 until the first picture has been seen.
    double pitch = 1e9, previous = -1;
    for (const render::SceneItem& item : scene.items)
        if (const auto* image = std::get_if<render::Image>(&item)) {
            // At the start of a new row the left edge jumps back, so that pair is passed over.
            if (previous >= 0 && image->left > previous)
                pitch = std::min(pitch, image->left - previous);
            previous = image->left;
        }
    for (const render::SceneItem& item : scene.items)
        if (const auto* text = std::get_if<render::Text>(&item)) {
            EXPECT_GE(text->cell_height, 7 * 96.0 / 72 - 1e-9) << text->cp437;
            // Labels that begin with a bracket must be no wider than the pitch, or they would run
            // into the label of the next picture.
            if (text->cp437.starts_with("(")) {
                EXPECT_LE(text->cp437.size() * text->cell_width, pitch) << text->cp437;
            }
        }
}

TEST_F(FigureProgram, BackgroundsAreWhiteOrTransparentWithDarkInk) {
    ASSERT_EQ(render("density --n 2 --l 1 --m 0 --size 300x200 --background white -o w.png"), 0);
    const platform::PngPicture white = read(file("w.png"));
    ASSERT_EQ(white.width, 300);
    // Pixels are stored row by row, so y * width + x with y = 199 and x = 299 is the bottom right
    // corner, which lies outside the square and the legend.
    EXPECT_EQ(white.pixels[static_cast<std::size_t>(199 * 300 + 299)], 0xFFFFFFu);
    // The legend beside the 200-pixel square has dark texts.
    bool dark_text = false;
    // The search starts five pixels right of the square so that its own dark pixels can't count.
    // The mask keeps the top two bits of each channel, and a result of zero means that red, green
    // and blue are all below 64.
    for (int y = 0; y < 200; ++y)
        for (int x = 205; x < 300; ++x)
            dark_text |= (white.pixels[static_cast<std::size_t>(y * 300 + x)] & 0xC0C0C0) == 0;
    EXPECT_TRUE(dark_text);
    ASSERT_EQ(render("density --n 2 --l 1 --m 0 --size 300x200 --background transparent -o t.png"),
              0);
    const platform::PngPicture clear = read(file("t.png"));
    // One alpha for each pixel is required before the indexing below, since a PNG read without
    // transparency need not have any.
    ASSERT_EQ(clear.alpha.size(), clear.pixels.size());
    EXPECT_EQ(clear.alpha[static_cast<std::size_t>(199 * 300 + 299)], 0) << "the page";
    // The square stays opaque even where the wave function is faint: only the page around it is
    // see-through.
    EXPECT_EQ(clear.alpha[static_cast<std::size_t>(100 * 300 + 50)], 255) << "the square";
    ASSERT_EQ(render("density --n 2 --l 1 --m 0 --size 300x200 --background transparent -o t.svg"),
              0);
    std::ifstream svg(file("t.svg"));
    std::stringstream text;
    text << svg.rdbuf();
    EXPECT_EQ(text.str().find("<rect"), std::string::npos) << "no background rectangle";
}

TEST_F(FigureProgram, DpiGivesThePngsPixelSizeAndThePagesInches) {
    ASSERT_EQ(render("density --size 1890x1890 --dpi 600 -o f.png"), 0);
    const platform::PngPicture picture = read(file("f.png"));
    // PNG states its resolution in pixels per metre: 600 / 0.0254 = 23622.05, stored as a whole
    // number.
    EXPECT_EQ(picture.pixel_size.x, 23622u);
    EXPECT_EQ(picture.pixel_size.y, 23622u);
    EXPECT_TRUE(picture.pixel_size.per_metre);
    // 1890 pixels at 600 an inch: 3.15 inches, 226.8 points.
    ASSERT_EQ(render("density --size 1890x1890 --dpi 600 -o f.pdf"), 0);
    EXPECT_NE(text_of("pdfinfo '" + file("f.pdf") + "'").find("226.8 x 226.8 pts"),
              std::string::npos);
    // Without --dpi the page is reckoned at 96 pixels an inch: 1890 / 96 * 72 = 1417.5 points.
    ASSERT_EQ(render("density --size 1890x1890 -o g.pdf"), 0);
    EXPECT_NE(text_of("pdfinfo '" + file("g.pdf") + "'").find("1417.5 x 1417.5 pts"),
              std::string::npos);
}

TEST_F(FigureProgram, ReadoutsAreOnInTheFigureUnlessTurnedOffEitherWay) {
    // The space at the end separates the options appended to it.
    const std::string state = "density --n 2 --l 1 --m 0 --size 300x200 ";
    ASSERT_EQ(render(state + "-o on.png"), 0);
    ASSERT_EQ(render(state + "--readouts -o given.png"), 0);
    ASSERT_EQ(render(state + "--no-readouts -o off.png"), 0);
    ASSERT_EQ(render(state + "--readouts=false -o false.png"), 0);
    EXPECT_EQ(read(file("on.png")).pixels, read(file("given.png")).pixels);
    // This shows that the readouts do change pixels at this size; without it the two equalities
    // around it could hold for a switch that does nothing.
    EXPECT_NE(read(file("on.png")).pixels, read(file("off.png")).pixels);
    EXPECT_EQ(read(file("off.png")).pixels, read(file("false.png")).pixels);
}

TEST_F(FigureProgram, TheAspectScreenIsSharpAtFourByThree) {
    ASSERT_EQ(render("screen --aspect -o s.png"), 0);
    const platform::PngPicture picture = read(file("s.png"));
    // 1440 to 1080 is 4 to 3, so the shape lies in the number of pixels itself.
    EXPECT_EQ(picture.width, 1440);
    EXPECT_EQ(picture.height, 1080);
    EXPECT_FALSE(picture.indices.empty()) << "the screen's colour numbers, no blending";
    // Equal densities across and down mean square pixels, so a viewer has nothing to stretch.
    EXPECT_EQ(picture.pixel_size.x, picture.pixel_size.y);
}

TEST_F(FigureProgram, OptionsThatDoNotFitTheLayoutAreRefused) {
    const char* refused[] = {
        "density --layout screen --axes -o a.png",
        "density --layout screen --lang en -o a.png",
        "screen --lang en -o a.png",
        "sheet --aspect -o a.png",
        "density --layout picture --lang en -o a.png",
        "screen --aspect -o a.pdf",
        "density --background white -o a.qua",
        // Readouts need a legend of one state: not the curves, the screen or the bare picture.
        "curves --readouts -o a.png",
        "curves --no-readouts -o a.png",
        "density --layout picture --readouts -o a.png",
        "relief --layout screen --no-readouts -o a.png",
        "screen --readouts -o a.png",
        "density --readouts=false -o a.qua",
    };
    // Status 2 is demanded, not just any failure, so a crash or another error doesn't pass for a
    // refusal. EXPECT lets the loop go on and name every command line that was accepted.
    for (const char* arguments : refused) EXPECT_EQ(render(arguments), 2) << arguments;
    // A refusal has to come before the output is opened. The commands share these three names, so
    // one look after the loop covers them all.
    EXPECT_FALSE(std::filesystem::exists(file("a.png")));
    EXPECT_FALSE(std::filesystem::exists(file("a.pdf")));
    EXPECT_FALSE(std::filesystem::exists(file("a.qua")));
}

}  // namespace
