// The renderer's choices: the list options parsed or refused with a message naming the option,
// the checks of the menus' bounds, and those bounds as the compiled mask file gives them.
#include "render/choices.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

using render::PictureKind;

// The bounds of the compiled orbita.poy that the build writes.
const render::MenuBounds& built_bounds() {
    // Read once, on the first call, and shared by every later one, so a failure in here is
    // reported in whichever test asks first.
    static const render::MenuBounds bounds =
        [] {
            const char* build = std::getenv("ORBITA_BUILD_DIR");
            // Not fatal, because the fatal checks return without a value and this lambda must
            // return one. Without the variable the file is looked for in the working directory.
            EXPECT_NE(build, nullptr)
                << "ctest gives the build directory, where orbita.poy is compiled";
            std::ifstream file(std::string(build ? build : ".") + "/orbita.poy", std::ios::binary);
            std::ostringstream bytes;
            bytes << file.rdbuf();
            render::MenuBounds read;
            // An empty string means success, here as in the parse and check functions below;
            // anything else is the message.
            EXPECT_EQ(render::menu_bounds_of(bytes.str(), "orbita.poy", read), "");
            return read;
        }();
    return bounds;
}

struct ParseCase {
    const char* text;
    const char* error_part;  // empty: parses
};

// Lets the checks below print a case by its option text alone.
std::ostream& operator<<(std::ostream& out, const ParseCase& c) {
    return out << '"' << c.text << '"';
}

TEST(ParseTerms, TakesOneToFourTermsOfFourNumbers) {
    // Commas part the numbers of a term and semicolons the terms. The coefficient may be a
    // fraction, as in -0.5,2,1,0, but n may not, so 1,3.5,2,1 is refused. A semicolon at the end
    // opens a further term that is then incomplete, while an empty text is refused for its number
    // of terms.
    const ParseCase cases[] = {
        {"1,3,2,1;2,4,3,-2", ""},
        {"-0.5,2,1,0", ""},
        {"1,1,0,0;1,2,0,0;1,2,1,0;1,3,0,0", ""},
        {"1,3,2", "not c,n,l,m"},
        {"1,3,2,1,5", "not c,n,l,m"},
        {"a,3,2,1", "not c,n,l,m"},
        {"1,3.5,2,1", "not c,n,l,m"},
        {"1,3,2,1;", "not c,n,l,m"},
        {"", "1 to 4 terms"},
        {"1,1,0,0;1,2,0,0;1,2,1,0;1,3,0,0;1,3,1,0", "1 to 4 terms"},
    };
    for (const ParseCase& c : cases) {
        numerics::Zustandsliste liste;
        const std::string error = render::parse_terms(c.text, 4, liste);
        if (*c.error_part == '\0') {
            EXPECT_EQ(error, "") << c;
        } else {
            EXPECT_NE(error.find(c.error_part), std::string::npos) << c << " gave: " << error;
            // Searching backwards from position 0 can match only at the very start, so the message
            // has to begin with the option.
            EXPECT_EQ(error.rfind("--terms", 0), 0u) << c << " names the option";
        }
    }
    numerics::Zustandsliste liste;
    // Terms are counted from 1: term(2) is the text after the semicolon, 2,4,3,-2, with
    // coefficient 2 and m -2.
    ASSERT_EQ(render::parse_terms("1,3,2,1;2,4,3,-2", 4, liste), "");
    EXPECT_EQ(liste.count, 2);
    EXPECT_EQ(liste.term(2).coefficient, 2.0);
    EXPECT_EQ(liste.term(2).m, -2);
}

TEST(ParsePairs, TakesOneToFiveCurvesOfNAndL) {
    numerics::Zustandsliste liste;
    ASSERT_EQ(render::parse_pairs("1,0;2,0;2,1;3,0;3,2", 5, liste), "");
    EXPECT_EQ(liste.count, 5);
    EXPECT_EQ(liste.term(5).n, 3);
    EXPECT_EQ(liste.term(5).l, 2);
    // The second pair lacks its l. The next text is well formed but has six pairs where the caller
    // allows five, and that message must state the allowed number.
    EXPECT_NE(render::parse_pairs("1,0;2", 5, liste).find("--pairs"), std::string::npos);
    EXPECT_NE(render::parse_pairs("1,0;2,0;2,1;3,0;3,2;4,0", 5, liste).find("1 to 5"),
              std::string::npos);
}

TEST(ParseRangeAndSize, ReadTheirTwoNumbers) {
    numerics::Wertebereich range;
    ASSERT_EQ(render::parse_range("-0.01:0.02", range), "");
    EXPECT_EQ(range.fmin, -0.01);
    EXPECT_EQ(range.fmax, 0.02);
    // No colon, a word for a number, either end left out, and nan, which must be refused although
    // C++ can read it as a floating-point value.
    for (const char* bad : {"0.01", "x:1", "1:", ":1", "1:nan"})
        EXPECT_NE(render::parse_range(bad, range).find("--range"), std::string::npos) << bad;

    int width = 0, height = 0;
    ASSERT_EQ(render::parse_size("2400x1800", width, height), "");
    EXPECT_EQ(width, 2400);
    EXPECT_EQ(height, 1800);
    // Each call has one side just past a limit and the other within it, 15 below 16 for the width
    // and 16385 above 16384 for the height, so both sides are shown to be checked.
    EXPECT_NE(render::parse_size("15x100", width, height).find("16 to 16384"), std::string::npos);
    EXPECT_NE(render::parse_size("100x16385", width, height).find("16 to 16384"),
              std::string::npos);
    EXPECT_NE(render::parse_size("100*100", width, height).find("WIDTHxHEIGHT"), std::string::npos);
}

TEST(CheckChoices, NamesTheOptionAndTheRangeItMustKeepTo) {
    struct Case {
        PictureKind kind;
        void (*change)(render::PictureChoices&);
        const char* message;  // empty: accepted
    };
    // The messages also depend on the menu's start values. An l of 4 is refused with "n - 1 = 3"
    // because density starts at n = 4, an m of -3 with "-2 to 2" because surface starts at l = 2,
    // and pair 3 with "n - 1 = 2" because it starts at n = 3. Other start values need other
    // messages here.
    const Case cases[] = {
        {PictureKind::density, [](render::PictureChoices&) {}, ""},
        {PictureKind::density, [](render::PictureChoices& c) { c.radius = 0.05; },
         "--radius 0.05 is outside 0.1 to 10000"},
        {PictureKind::density, [](render::PictureChoices& c) { c.liste.term(1).l = 4; },
         "--n/--l/--m: l 4 is outside 0 to n - 1 = 3"},
        {PictureKind::surface, [](render::PictureChoices& c) { c.liste.term(1).m = -3; },
         "--n/--l/--m: m -3 is outside -l to l = -2 to 2"},
        {PictureKind::surface, [](render::PictureChoices& c) { c.lines = 1; },
         "--lines 1 is outside 2 to 400"},
        {PictureKind::density,
         [](render::PictureChoices& c) {
             c.range = {{-2e10, 1}};
         },
         "--range fmin -2e+10 is outside -1e+10 to 1e+10"},
        {PictureKind::superposition,
         [](render::PictureChoices& c) { c.liste.term(1).coefficient = 1001; },
         "--terms term 1 coefficient 1001 is outside -1000 to 1000"},
        {PictureKind::radial_plots, [](render::PictureChoices& c) { c.liste.term(3).l = 3; },
         "--pairs pair 3 l 3 is outside 0 to n - 1 = 2"},
        {PictureKind::radial_plots, [](render::PictureChoices& c) { c.fmax = 0; },
         "--fmax 0 is outside 0.001 to 1000"},
    };
    for (const Case& c : cases) {
        // Fresh start values for each case, so the one change made to them is the only thing that
        // can be refused.
        render::PictureChoices choices = render::menu_start_values(c.kind);
        c.change(choices);
        EXPECT_EQ(render::check_choices(choices, built_bounds()), c.message);
    }
}

TEST(MenuBounds, AreThoseOfTheMenuFieldsInTheCompiledMaskFile) {
    const render::MenuBounds& b = built_bounds();
    const struct {
        render::Bounds bounds;
        double lowest, highest;
        const char* what;
    } cases[] = {
        {b.radius, 0.1, 10000, "radius"},
        {b.n, 1, 50, "n"},
        {b.l, 0, 49, "l"},
        {b.m, -49, 49, "m"},
        {b.range, -1e10, 1e10, "fmin"},
        {b.lines, 2, 400, "lines"},
        {b.coefficient, -1000, 1000, "coefficient"},
        {b.curve_fmax, 0.001, 1000, "curves' fmax"},
    };
    for (const auto& c : cases) {
        // Compared exactly: a bound such as 0.1 must come out of the file as the same double the
        // compiler makes of the literal.
        EXPECT_EQ(c.bounds.lowest, c.lowest) << c.what;
        EXPECT_EQ(c.bounds.highest, c.highest) << c.what;
    }
    EXPECT_EQ(b.most_terms, 4);
    EXPECT_EQ(b.most_curves, 5);
}

// The name passed in serves the message only, since the contents come as a string. The first text
// need only fail; the second must fail with that name in its error.
TEST(MenuBounds, AFileWithoutTheMenusOrUnreadableIsNamedInTheError) {
    render::MenuBounds bounds;
    EXPECT_NE(render::menu_bounds_of("kein Maskenformat", "orbita.poy", bounds), "");
    const std::string poy = "1\r\nonly_mask\r\n1 1 10 3 0 0\r\n0\r\n";
    const std::string error = render::menu_bounds_of(poy, "orbita.poy", bounds);
    EXPECT_NE(error.find("orbita.poy"), std::string::npos) << error;
}

// The underscore tells two words apart: rpsi2 has r to the first power, rpsi_2 has r squared. An
// unknown word gives an empty result.
TEST(Darstellung, ComesFromTheFourWordsOfShow) {
    EXPECT_EQ(render::darstellung_of_word("psi"), numerics::Darstellung::psi);
    EXPECT_EQ(render::darstellung_of_word("psi2"), numerics::Darstellung::psi_squared);
    EXPECT_EQ(render::darstellung_of_word("rpsi2"), numerics::Darstellung::r_psi_squared);
    EXPECT_EQ(render::darstellung_of_word("rpsi_2"), numerics::Darstellung::r_squared_psi_squared);
    EXPECT_FALSE(render::darstellung_of_word("psi3"));
}

}  // namespace
