// Lists of terms, and the validation of their quantum numbers.
#include "numerics/zustand.h"

namespace numerics {

Zustandsliste zustandsliste_of(const std::vector<Zustand>& terms) {
    Zustandsliste liste;
    for (const Zustand& term : terms) {
        // Testing before the increment keeps term() within its five slots; further terms are
        // dropped.
        if (liste.count == zustand_slots) break;
        liste.term(++liste.count) = term;
    }
    return liste;
}

TermFault term_fault(const Zustand& zustand) {
    // The order matters: the bound of l needs a valid n, that of m a valid l.
    if (zustand.n < 1 || zustand.n > max_n) return TermFault::n;
    if (zustand.l < 0 || zustand.l > zustand.n - 1) return TermFault::l;
    if (zustand.m < -zustand.l || zustand.m > zustand.l) return TermFault::m;
    return TermFault::none;
}

bool zustand_is_valid(const Zustand& zustand) {
    return term_fault(zustand) == TermFault::none;
}

bool zustand_is_valid(const Zustandsliste& liste, int k) {
    // The range is tested first because term() throws outside it. An untouched slot has n = 0 and
    // fails.
    return k >= 1 && k <= zustand_slots && zustand_is_valid(liste.term(k));
}

}  // namespace numerics
