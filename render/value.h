// orbita-render value: ψ of a state at given points as text, one line a point, for scripts that
// want the exact values without a picture.
#pragma once

#include <CLI/CLI.hpp>
#include <complex>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "numerics/complex_psi.h"

namespace render {

// A points file may hold at most this many bytes: a batch keeps a job's lines until it ends.
constexpr long long largest_points_file_bytes = 1LL << 30;
// A line of a points file longer than this is not a point.
constexpr std::size_t longest_point_line = 1000;

// A coefficient as written in --terms: a real number, an imaginary one (2i, -i) or both
// (0.3+0.4i, 1e-3-2e-3i); nullopt for anything else or a value that is not finite.
std::optional<std::complex<double>> parse_complex(std::string_view text);

// "c,n,l,m;..." with complex c into terms, at most max_complex_terms; empty on success, else what
// is wrong, naming --terms.
std::string parse_complex_terms(const std::string& text, std::vector<numerics::ComplexTerm>& terms);

// A point of space in a0.
struct SpacePoint {
    double x = 0, y = 0, z = 0;
};

// "X,Y,Z" of --at; nullopt unless three finite numbers.
std::optional<SpacePoint> parse_at(std::string_view text);

// A line of a points file: "x y z" parted by blanks or tabs, or nothing (a blank line, a comment
// from #). Nullopt for a line that is neither; else the point, if the line has one.
std::optional<std::optional<SpacePoint>> parse_point_line(std::string_view line);

// The state's fault in words naming the option, as the state was given: by --n, --l, --m when
// single, else by --terms; empty when it has none.
std::string state_problem(const numerics::ComplexState& state, bool single);

// A state as the commands take it: --n, --l, --m (the menu's 4, 2, 0), or --terms, in --basis for
// the charge --Z.
struct StateOptions {
    std::int16_t n = 4, l = 2, m = 0;
    std::string terms, basis = "complex";
    int nuclear_charge = 1;
};
// Adds those options to the command; terms_help says what its --terms takes beyond the terms.
void add_state_options(CLI::App& command, StateOptions& options, const std::string& terms_help);
// The state the given options name; what is wrong, naming the option, else empty.
std::string state_of_options(const CLI::App& command, const StateOptions& options,
                             numerics::ComplexState& state);

// What the value subcommand computes: the state (checked by state_problem) and where its points
// come from, the --at points or the file (- for standard input).
struct ValueChoices {
    numerics::ComplexState state;
    std::vector<SpacePoint> at;
    std::optional<std::string> points_file;
};

// "x y z re im abs2" of ψ at a point, each with 17 significant digits, and a line end.
std::string value_line(const SpacePoint& point, std::complex<double> psi);

// The coefficients normalised as the program normalises its lists, then one line a point on
// standard output in the points' order; the exit status (1 for a file that cannot be read or is too
// large, 2 for a bad line or no point), what went wrong said on standard error.
int print_values(const ValueChoices& choices);

}  // namespace render
