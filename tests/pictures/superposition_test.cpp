// The superposition's normalised coefficients and its term list.
#include "pictures/superposition.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "graphics/graphics_mode.h"
#include "graphics/world.h"
#include "platform/graphics_library.h"
#include "tests/pictures/screen_text.h"
#include "tests/support/graphics_fixture.h"

namespace {

namespace graph = platform::graph;

// Each coefficient is expected divided by the root of the sum of squares, keeping its sign: -2
// over 2 gives -1. A sum of zero must leave the zeros as they are instead of dividing by it.
TEST(NormaliseCoefficients, SquaresSumToOneUnlessAllAreZero) {
    struct Case {
        std::vector<double> before, after;
    };
    const Case cases[] = {
        {{3, 4}, {0.6, 0.8}},
        {{-2}, {-1}},
        {{1, 1}, {0.70710678118654746, 0.70710678118654746}},
        {{1, -1, 1, -1}, {0.5, -0.5, 0.5, -0.5}},
        {{0, 0, 0}, {0, 0, 0}},
        {{}, {}},
    };
    for (const Case& c : cases) {
        std::vector<numerics::Zustand> terms;
        for (const double coefficient : c.before) terms.push_back({coefficient, 2, 1, 0});
        numerics::Zustandsliste liste = numerics::zustandsliste_of(terms);
        // A term beyond count is not part of the sum and keeps its coefficient.
        liste.terms[4].coefficient = 7;
        pictures::normalise_coefficients(liste);
        // The empty case makes no pass here, so only the check on the term beyond count applies to
        // it.
        for (std::size_t k = 0; k < c.after.size(); ++k) {
            EXPECT_DOUBLE_EQ(liste.terms[k].coefficient, c.after[k])
                << "term " << k + 1 << " of " << c.before.size();
        }
        // Compared exactly, because an untouched value has no rounding.
        EXPECT_EQ(liste.terms[4].coefficient, 7);
    }
}

class TermList : public ::testing::Test {
  protected:
    void SetUp() override { test_support::open_graphics_on("EGA"); }
    void TearDown() override { graphics::close_graphics(); }
};

// Lines stand 14 pixels apart from y 266, so the fourth is at 266 + 3 * 14 = 308. Coefficients are
// rounded to three decimals, 0.0004 showing as 0.000, and a minus sign lengthens the text without
// moving its start. shows_text puts the screen back after comparing, which lets the four checks
// share one drawing.
TEST_F(TermList, OneLinePerTermWithItsCoefficientAndQuantumNumbers) {
    pictures::draw_term_list(
        graphics::pc_canvas(),
        numerics::zustandsliste_of(
            {{0.6, 2, 1, 0}, {-0.70710678, 3, 2, -2}, {0.0004, 50, 49, 49}, {1, 1, 0, 0}}));
    EXPECT_TRUE(test_support::shows_text(472, 266, "0.600 * (2 1 0)"));
    EXPECT_TRUE(test_support::shows_text(472, 280, "-0.707 * (3 2 -2)"));
    EXPECT_TRUE(test_support::shows_text(472, 294, "0.000 * (50 49 49)"));
    EXPECT_TRUE(test_support::shows_text(472, 308, "1.000 * (1 0 0)"));
}

TEST_F(TermList, NoTermsDrawNothing) {
    pictures::draw_term_list(graphics::pc_canvas(), numerics::zustandsliste_of({}));
    // ASSERT ends the test at the first coloured pixel, where EXPECT could report thousands.
    for (const std::uint8_t pixel : graph::framebuffer()) ASSERT_EQ(pixel, 0);
}

}  // namespace
