// Which quantum numbers a term may carry.
#include "numerics/zustand.h"

#include <gtest/gtest.h>

namespace {

struct ValidityCase {
    int n, l, m;
    double coefficient;
    bool valid;
};

TEST(ZustandIsValid, AcceptsExactlyTheHydrogenQuantumNumbersUpToN50) {
    const ValidityCase cases[] = {
        {1, 0, 0, 1.0, true},     {0, 0, 0, 1.0, false},   {0, -1, 0, 1.0, false},
        {50, 49, -49, 1.0, true}, {50, 49, 49, 1.0, true}, {51, 0, 0, 1.0, false},
        {4, 4, 0, 1.0, false},    {4, -1, 0, 1.0, false},  {3, 2, 3, 1.0, false},
        {3, 2, -3, 1.0, false},   {3, 2, -2, 0.0, true},   {0, 0, 0, 0.0, false},
        {-1, 0, 0, 1.0, false},   {50, 50, 0, 1.0, false},
    };
    for (const ValidityCase& c : cases) {
        numerics::Zustandsliste liste;
        liste.count = 1;
        liste.term(1) =
            numerics::Zustand{c.coefficient, static_cast<std::int16_t>(c.n),
                              static_cast<std::int16_t>(c.l), static_cast<std::int16_t>(c.m)};
        EXPECT_EQ(numerics::zustand_is_valid(liste, 1), c.valid)
            << "n=" << c.n << " l=" << c.l << " m=" << c.m << " coefficient=" << c.coefficient;
    }
}

TEST(ZustandIsValid, LooksAtTheNumberedTermOnly) {
    numerics::Zustandsliste liste;
    liste.term(3) = numerics::Zustand{1.0, 2, 1, -1};
    EXPECT_TRUE(numerics::zustand_is_valid(liste, 3));
    EXPECT_FALSE(numerics::zustand_is_valid(liste, 1));
    EXPECT_FALSE(numerics::zustand_is_valid(liste, 0));
    EXPECT_FALSE(numerics::zustand_is_valid(liste, 6));
}

}  // namespace
