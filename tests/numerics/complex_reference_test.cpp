// ψ at points of space against values computed once at 50 digits with mpmath's own functions
// (fixtures/make_complex_reference.py): n up to 50, every l, both bases, hydrogen and ions, points
// anywhere and on several planes.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "numerics/complex_psi.h"

namespace {

// Checks numerics::state_value for single orbitals against a CSV of reference values.
// load_reference turns each line into a ReferencePsi, keeping the expected value and its scale in
// long double. The first test checks that the table is complete and varied enough; the second
// evaluates ψ at each row's point and bounds the error relative to the scale. Both load the table
// for themselves, so they share no state and can run in either order.
struct ReferencePsi {
    numerics::Basis basis = numerics::Basis::complex;
    int z = 1, n = 0, l = 0, m = 0;
    double x = 0.0, y = 0.0, zc = 0.0;
    std::complex<long double> value{};
    // A bound of |ψ| about the point that holds at the nodes too (see the script).
    long double scale = 0.0L;
};

std::vector<ReferencePsi> load_reference() {
    std::ifstream file(ORBITA_TEST_DATA "/numerics/fixtures/complex_reference.csv");
    std::vector<ReferencePsi> rows;
    std::string line;
    std::getline(file, line);  // the column names
    while (std::getline(file, line)) {
        std::istringstream fields(line);
        std::vector<std::string> f;
        for (std::string field; std::getline(fields, field, ',');) f.push_back(field);
        // A blank or cut-off line is dropped here without a message; the exact count of 1000 rows
        // in the first test is what notices the loss.
        if (f.size() != 11) continue;
        const auto number = [](const std::string& text) {
            return std::strtold(text.c_str(), nullptr);
        };
        // The columns are basis, Z, n, l, m, x, y, z, real part, imaginary part and scale. Only
        // "r" selects the real basis; other text reads as complex.
        rows.push_back(ReferencePsi{f[0] == "r" ? numerics::Basis::real : numerics::Basis::complex,
                                    std::stoi(f[1]),
                                    std::stoi(f[2]),
                                    std::stoi(f[3]),
                                    std::stoi(f[4]),
                                    std::strtod(f[5].c_str(), nullptr),
                                    std::strtod(f[6].c_str(), nullptr),
                                    std::strtod(f[7].c_str(), nullptr),
                                    {number(f[8]), number(f[9])},
                                    number(f[10])});
    }
    return rows;
}

TEST(ComplexReference, FixtureCoversEveryLBothBasesAndSeveralCharges) {
    const std::vector<ReferencePsi> rows = load_reference();
    EXPECT_EQ(rows.size(), 1000u);
    std::set<int> ls, charges, ns;
    std::set<numerics::Basis> bases;
    for (const ReferencePsi& row : rows) {
        ls.insert(row.l);
        charges.insert(row.z);
        ns.insert(row.n);
        bases.insert(row.basis);
    }
    // l runs from 0 to n - 1, so with n at most 50 there are 50 possible values, and a count of 50
    // means none is absent.
    EXPECT_EQ(ls.size(), 50u);
    EXPECT_EQ(bases.size(), 2u);
    EXPECT_GE(charges.size(), 4u);
    EXPECT_EQ(*ns.rbegin(), 50);
}

TEST(ComplexReference, PsiAgreesTo1e12OfScaleInBothBasesForIons) {
    constexpr long double tolerance = 1e-12L;
    std::map<std::pair<int, int>, long double> worst;  // by basis and Z
    for (const ReferencePsi& row : load_reference()) {
        const numerics::ComplexState state{
            {numerics::ComplexTerm{1.0, static_cast<std::int16_t>(row.n),
                                   static_cast<std::int16_t>(row.l),
                                   static_cast<std::int16_t>(row.m)}},
            row.basis,
            row.z};
        const std::complex<double> computed =
            numerics::state_value(numerics::prepare_state(state), row.x, row.y, row.zc);
        // A double widens to long double exactly, so subtracting in the wider type keeps the
        // reference's rounding out of the measured error.
        const std::complex<long double> difference =
            std::complex<long double>(computed.real(), computed.imag()) - row.value;
        // The floor keeps the divisor above 0 where ψ is too small for a normal double: a scale
        // and a difference of 1e-320 give 1e-320 / 2.2e-308, about 4.5e-13, which passes.
        const long double error =
            std::abs(difference) /
            std::max(row.scale, static_cast<long double>(std::numeric_limits<double>::min()));
        EXPECT_LE(error, tolerance)
            << (row.basis == numerics::Basis::real ? "real" : "complex") << " Z=" << row.z << " ("
            << row.n << "," << row.l << "," << row.m << ") at " << row.x << " " << row.y << " "
            << row.zc << ": computed " << computed << ", expected "
            << static_cast<double>(row.value.real()) << " "
            << static_cast<double>(row.value.imag());
        // A new key starts at 0, and EXPECT_LE does not end the loop, so failing rows enter the
        // printed maximum too.
        auto& w = worst[{static_cast<int>(row.basis), row.z}];
        w = std::max(w, error);
    }
    for (const auto& [key, error] : worst)
        std::printf("%s Z=%2d worst scaled error %.2Le\n", key.first ? "real   " : "complex",
                    key.second, error);
}

}  // namespace
