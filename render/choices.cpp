// The menus' start values, the check against their bounds, and the parsing of the list options.
#include "render/choices.h"

#include <charconv>
#include <cmath>
#include <sstream>
#include <vector>

#include "pictures/start_values.h"

namespace render {

namespace {

// The stream's default format gives six significant digits and drops trailing zeros, so 50.0 reads
// "50" and 0.01 reads "0.01" in the messages.
std::string number_text(double value) {
    std::ostringstream out;
    out << value;
    return out.str();
}

std::string outside(const std::string& option, double value, Bounds bounds) {
    return option + " " + number_text(value) + " is outside " + number_text(bounds.lowest) +
           " to " + number_text(bounds.highest);
}

// The pieces of text between the separators.
std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> pieces;
    std::string piece;
    std::istringstream in(text);
    while (std::getline(in, piece, separator)) pieces.push_back(piece);
    // getline yields no piece for what follows a final separator, so "3,2," would pass as the two
    // pieces 3 and 2. The empty piece added here makes it three, and the callers' counts refuse
    // it. Empty text gives no pieces at all.
    if (!text.empty() && text.back() == separator) pieces.emplace_back();
    return pieces;
}

// The whole text must be one number: from_chars skips no leading blanks, takes no plus sign and
// stops at the first character it cannot use, so "1.5x" ends before end and fails. It does accept
// "inf" and "nan", which isfinite turns away. Value may already be written when the result is
// false, as with "1.5x".
bool read_number(const std::string& text, double& value) {
    const char* end = text.data() + text.size();
    auto [at, error] = std::from_chars(text.data(), end, value);
    return error == std::errc{} && at == end && std::isfinite(value);
}

// A number too large for 16 bits, such as 40000, comes back as an out-of-range error instead of
// wrapping to a negative quantum number. "3.0" fails because reading stops at the point.
bool read_integer(const std::string& text, std::int16_t& value) {
    const char* end = text.data() + text.size();
    auto [at, error] = std::from_chars(text.data(), end, value);
    return error == std::errc{} && at == end;
}

// The quantum numbers of a term, by the program's own term check.
std::string check_term(const std::string& option, const numerics::Zustand& term,
                       const MenuBounds& bounds) {
    // The allowed range of l depends on n and that of m on l, so those messages are built from the
    // term itself: n = 3 with l = 3 reports "outside 0 to n - 1 = 2". Only the n message takes its
    // range from the menu's bounds.
    switch (numerics::term_fault(term)) {
        case numerics::TermFault::none:
            return {};
        case numerics::TermFault::n:
            return outside(option + " n", term.n, bounds.n);
        case numerics::TermFault::l:
            return option + " l " + std::to_string(term.l) +
                   " is outside 0 to n - 1 = " + std::to_string(term.n - 1);
        case numerics::TermFault::m:
            return option + " m " + std::to_string(term.m) + " is outside -l to l = -" +
                   std::to_string(term.l) + " to " + std::to_string(term.l);
    }
    return {};
}

}  // namespace

// Fields that a kind does not use keep the defaults of PictureChoices, and range stays empty for
// each kind, which means the automatic range. Lines and fmax are copied for just the kinds in
// which check_choices tests them.
PictureChoices menu_start_values(PictureKind kind) {
    const pictures::StartValues start = pictures::start_values(kind);
    PictureChoices c;
    c.kind = kind;
    c.liste = start.liste;
    c.radius = start.radius;
    if (kind == PictureKind::surface) c.lines = start.lines;
    if (kind == PictureKind::radial_plots) c.fmax = start.range.fmax;
    // The menu opens with empty terms, which no picture can be drawn from.
    if (kind == PictureKind::superposition)
        c.liste = numerics::zustandsliste_of({pictures::sample_superposition_term});
    return c;
}

// The first fault found is the one reported. Radius and a given range are tested for every kind,
// before the tests of the kind's own options.
std::string check_choices(const PictureChoices& c, const MenuBounds& bounds) {
    if (!bounds.radius.holds(c.radius)) return outside("--radius", c.radius, bounds.radius);
    if (c.range) {
        if (!bounds.range.holds(c.range->fmin))
            return outside("--range fmin", c.range->fmin, bounds.range);
        if (!bounds.range.holds(c.range->fmax))
            return outside("--range fmax", c.range->fmax, bounds.range);
        // An empty or reversed range has no colour classes to spread its values over.
        if (c.range->fmin >= c.range->fmax)
            return "--range " + number_text(c.range->fmin) + ":" + number_text(c.range->fmax) +
                   ": fmin must be below fmax";
    }
    switch (c.kind) {
        case PictureKind::density:
        case PictureKind::surface:
            // The count is settled before term(1) is read, since terms are numbered from 1 and an
            // empty list has none.
            if (c.liste.count != 1) return "--n, --l, --m: one state";
            if (std::string e = check_term("--n/--l/--m:", c.liste.term(1), bounds); !e.empty())
                return e;
            if (c.kind == PictureKind::surface && !bounds.lines.holds(c.lines))
                return outside("--lines", c.lines, bounds.lines);
            return {};
        case PictureKind::superposition:
            if (c.liste.count < 1 || c.liste.count > bounds.most_terms)
                return "--terms: 1 to " + std::to_string(bounds.most_terms) + " terms";
            // k is both the list's own index and the number shown to the user, so the second term
            // is reported as "--terms term 2".
            for (int k = 1; k <= c.liste.count; ++k) {
                const numerics::Zustand& term = c.liste.term(k);
                const std::string option = "--terms term " + std::to_string(k);
                if (!bounds.coefficient.holds(term.coefficient))
                    return outside(option + " coefficient", term.coefficient, bounds.coefficient);
                if (std::string e = check_term(option, term, bounds); !e.empty()) return e;
            }
            return {};
        case PictureKind::radial_plots:
            if (c.liste.count < 1 || c.liste.count > bounds.most_curves)
                return "--pairs: 1 to " + std::to_string(bounds.most_curves) + " pairs n,l";
            // Coefficients are not tested here, as a pair has none of its own: parse_pairs gives
            // each curve 1, and m = 0, which lies within -l to l for any valid l.
            for (int k = 1; k <= c.liste.count; ++k) {
                const std::string option = "--pairs pair " + std::to_string(k);
                if (std::string e = check_term(option, c.liste.term(k), bounds); !e.empty())
                    return e;
            }
            if (!bounds.curve_fmax.holds(c.fmax))
                return outside("--fmax", c.fmax, bounds.curve_fmax);
            return {};
    }
    return {};
}

// The words match exactly, case included. The underscore alone tells the two radial forms apart:
// rpsi2 has r once, rpsi_2 has it squared.
std::optional<numerics::Darstellung> darstellung_of_word(const std::string& word) {
    using numerics::Darstellung;
    if (word == "psi") return Darstellung::psi;
    if (word == "psi2") return Darstellung::psi_squared;
    if (word == "rpsi2") return Darstellung::r_psi_squared;
    if (word == "rpsi_2") return Darstellung::r_squared_psi_squared;
    return std::nullopt;
}

// Only the form and the number of terms are tested here; whether n, l and m fit together is left
// to check_choices. Liste is assigned once everything has passed, so a failure leaves the caller's
// list as it was.
std::string parse_terms(const std::string& text, int most_terms, numerics::Zustandsliste& liste) {
    std::vector<numerics::Zustand> terms;
    for (const std::string& piece : split(text, ';')) {
        const std::vector<std::string> parts = split(piece, ',');
        numerics::Zustand term;
        // The count comes first because the reads after it index parts[0] to parts[3]. An empty
        // piece, as after the last semicolon of "1,3,2,1;", splits into no parts and is refused
        // here.
        if (parts.size() != 4 || !read_number(parts[0], term.coefficient) ||
            !read_integer(parts[1], term.n) || !read_integer(parts[2], term.l) ||
            !read_integer(parts[3], term.m))
            return "--terms: \"" + piece + "\" is not c,n,l,m (such as 1,3,2,1)";
        terms.push_back(term);
    }
    // Terms is empty only when the text itself is, since any other text yields at least one piece,
    // which either becomes a term or returns above.
    if (terms.empty() || terms.size() > static_cast<std::size_t>(most_terms))
        return "--terms: 1 to " + std::to_string(most_terms) + " terms";
    liste = numerics::zustandsliste_of(terms);
    return {};
}

std::string parse_pairs(const std::string& text, int most_curves, numerics::Zustandsliste& liste) {
    std::vector<numerics::Zustand> terms;
    for (const std::string& piece : split(text, ';')) {
        const std::vector<std::string> parts = split(piece, ',');
        numerics::Zustand term{1.0, 0, 0, 0};
        if (parts.size() != 2 || !read_integer(parts[0], term.n) || !read_integer(parts[1], term.l))
            return "--pairs: \"" + piece + "\" is not n,l (such as 3,2)";
        terms.push_back(term);
    }
    if (terms.empty() || terms.size() > static_cast<std::size_t>(most_curves))
        return "--pairs: 1 to " + std::to_string(most_curves) + " pairs n,l";
    liste = numerics::zustandsliste_of(terms);
    return {};
}

std::string parse_range(const std::string& text, numerics::Wertebereich& range) {
    // The search starts at the second character, so fmin has at least one: "-0.01:0.02" splits at
    // position 5, while ":5" finds no colon and is refused. A second colon stays in the fmax piece
    // and fails there. The order of the two ends is tested in check_choices.
    const std::size_t colon = text.find(':', text.empty() ? 0 : 1);
    if (colon == std::string::npos || !read_number(text.substr(0, colon), range.fmin) ||
        !read_number(text.substr(colon + 1), range.fmax))
        return "--range: \"" + text + "\" is not fmin:fmax (such as -0.01:0.02)";
    return {};
}

std::string parse_size(const std::string& text, int& width_px, int& height_px) {
    const std::size_t x = text.find('x');
    // Like read_integer, but into an int. Reading to the end refuses a second x: "800x600x2"
    // leaves "600x2" as the height.
    auto whole = [](const std::string& piece, int& value) {
        const char* end = piece.data() + piece.size();
        auto [at, error] = std::from_chars(piece.data(), end, value);
        return error == std::errc{} && at == end;
    };
    if (x == std::string::npos || !whole(text.substr(0, x), width_px) ||
        !whole(text.substr(x + 1), height_px))
        return "--size: \"" + text + "\" is not WIDTHxHEIGHT (such as 2400x1800)";
    // A negative or zero side parses as a number and is refused only here, by which time width_px
    // and height_px are already overwritten; callers should use them only after an empty result.
    const Bounds sides{smallest_side_px, largest_side_px};
    if (!sides.holds(width_px) || !sides.holds(height_px))
        return "--size " + text + ": each side " + std::to_string(smallest_side_px) + " to " +
               std::to_string(largest_side_px) + " pixels";
    return {};
}

}  // namespace render
