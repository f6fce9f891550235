// The terms of the superposition that every picture shows, and the check of their quantum numbers.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace numerics {

// One term c·ψ(n, l, m) of the superposition.
struct Zustand {
    double coefficient = 0.0;
    std::int16_t n = 0;
    std::int16_t l = 0;
    std::int16_t m = 0;
};

constexpr int zustand_slots = 5;
// The largest principal quantum number the radial and angular functions accept.
constexpr int max_n = 50;

// Five terms numbered 1 to 5, of which terms 1 to count are in use.
struct Zustandsliste {
    std::array<Zustand, zustand_slots> terms{};
    std::int16_t count = 0;

    // Term k, counted from 1.
    Zustand& term(int k) { return terms.at(static_cast<std::size_t>(k - 1)); }
    const Zustand& term(int k) const { return terms.at(static_cast<std::size_t>(k - 1)); }
};

// The list of the given terms, numbered from 1; count is their number, of which at most five are
// kept.
Zustandsliste zustandsliste_of(const std::vector<Zustand>& terms);

// The first quantum number of a term that breaks the rules 1 <= n <= 50, 0 <= l <= n - 1 and
// -l <= m <= l, in that order; the coefficient is not looked at.
enum class TermFault { none, n, l, m };
TermFault term_fault(const Zustand& zustand);

// True when the term has no fault.
bool zustand_is_valid(const Zustand& zustand);
// The same for term k of the list; a number outside 1 to 5 is never valid.
bool zustand_is_valid(const Zustandsliste& liste, int k);

}  // namespace numerics
