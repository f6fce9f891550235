// Which quantum numbers a term may carry.
#include "numerics/zustand.h"

#include <gtest/gtest.h>

namespace {

// Pins down which quantum numbers a term may carry, 1 ≤ n ≤ 50, 0 ≤ l < n and |m| ≤ l, and how
// terms are stored in a list numbered from one. zustand_is_valid answers yes or no for a numbered
// slot, while term_fault names the broken number of a single term. A zero coefficient does not
// make a term invalid.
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
        // The casts are required: brace initialisation rejects narrowing a run-time int to
        // int16_t.
        liste.term(1) =
            numerics::Zustand{c.coefficient, static_cast<std::int16_t>(c.n),
                              static_cast<std::int16_t>(c.l), static_cast<std::int16_t>(c.m)};
        EXPECT_EQ(numerics::zustand_is_valid(liste, 1), c.valid)
            << "n=" << c.n << " l=" << c.l << " m=" << c.m << " coefficient=" << c.coefficient;
    }
}

TEST(TermFault, NamesTheFirstBrokenQuantumNumberInTheOrderNLM) {
    using numerics::TermFault;
    // {0, 7, 9} breaks all three rules and must report n; {3, 3, 9} breaks two and must report l.
    const struct {
        numerics::Zustand term;
        TermFault fault;
    } cases[] = {
        {{1.0, 0, 7, 9}, TermFault::n},  {{1.0, 51, 0, 0}, TermFault::n},
        {{1.0, 3, 3, 9}, TermFault::l},  {{1.0, 3, -1, 0}, TermFault::l},
        {{1.0, 3, 2, -3}, TermFault::m}, {{0.0, 50, 49, 49}, TermFault::none},
    };
    for (const auto& c : cases)
        EXPECT_EQ(numerics::term_fault(c.term), c.fault)
            << "n=" << c.term.n << " l=" << c.term.l << " m=" << c.term.m;
}

TEST(ZustandIsValid, LooksAtTheNumberedTermOnly) {
    numerics::Zustandsliste liste;
    // Only slot 3 is filled and count is not set here, so the answer must come from the slot
    // itself. Slot 1 still has n = 0, and 0 and 6 lie outside the numbering 1 to 5.
    liste.term(3) = numerics::Zustand{1.0, 2, 1, -1};
    EXPECT_TRUE(numerics::zustand_is_valid(liste, 3));
    EXPECT_FALSE(numerics::zustand_is_valid(liste, 1));
    EXPECT_FALSE(numerics::zustand_is_valid(liste, 0));
    EXPECT_FALSE(numerics::zustand_is_valid(liste, 6));
}

TEST(ZustandslisteOf, NumbersTheTermsFromOneAndKeepsAtMostFive) {
    const numerics::Zustand a{0.5, 2, 1, 0}, b{-1.0, 3, 0, 0};
    const numerics::Zustandsliste two = numerics::zustandsliste_of({a, b});
    EXPECT_EQ(two.count, 2);
    EXPECT_EQ(two.term(1).n, 2);
    EXPECT_EQ(two.term(2).coefficient, -1.0);
    EXPECT_EQ(two.term(3).n, 0) << "unused terms stay empty";
    EXPECT_EQ(numerics::zustandsliste_of({}).count, 0);
    // Of six terms the last is dropped, and count reports what was kept, not what was passed.
    EXPECT_EQ(numerics::zustandsliste_of({a, a, a, a, a, b}).count, numerics::zustand_slots);
}

}  // namespace
