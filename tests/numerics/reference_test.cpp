// The radial and angular functions against values computed once in arbitrary precision
// (fixtures/make_reference.py): for n up to 50 with r up to 14150, and l up to 49 near the polar
// axis, the equator and the opposite axis.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "numerics/angular.h"
#include "numerics/radial.h"

namespace {

struct ReferenceValue {
    char kind = 'R';  // R radial, A angular
    int n = 0, l = 0, m = 0;
    double x = 0.0;
    long double value = 0.0L;
    // |value|, or near a node the largest magnitude of the lobes beside it.
    long double scale = 0.0L;
};

std::vector<ReferenceValue> load_reference() {
    std::ifstream file(ORBITA_TEST_DATA "/numerics/fixtures/reference.csv");
    std::vector<ReferenceValue> rows;
    std::string line;
    std::getline(file, line);  // the column names
    while (std::getline(file, line)) {
        std::istringstream fields(line);
        std::string kind, n, l, m, x, value, scale;
        std::getline(fields, kind, ',');
        std::getline(fields, n, ',');
        std::getline(fields, l, ',');
        std::getline(fields, m, ',');
        std::getline(fields, x, ',');
        std::getline(fields, value, ',');
        std::getline(fields, scale, ',');
        // Values beyond the range of long double read as 0, as the program computes them.
        rows.push_back(ReferenceValue{
            kind.at(0), std::stoi(n), std::stoi(l), std::stoi(m), std::strtod(x.c_str(), nullptr),
            std::strtold(value.c_str(), nullptr), std::strtold(scale.c_str(), nullptr)});
    }
    return rows;
}

constexpr long double tolerance = 1e-12L;

// The error in units of the scale. A scale below the smallest normal double counts as that double:
// a subnormal result cannot carry more digits.
long double scaled_error(double computed, const ReferenceValue& reference) {
    const long double error = std::fabs(static_cast<long double>(computed) - reference.value);
    return error /
           std::max(reference.scale, static_cast<long double>(std::numeric_limits<double>::min()));
}

TEST(ReferenceValues, FixtureCoversEveryNAndEveryL) {
    std::map<char, std::map<int, int>> counts;
    for (const ReferenceValue& row : load_reference())
        ++counts[row.kind][row.kind == 'R' ? row.n : row.l];
    EXPECT_EQ(counts['R'].size(), 50u);
    EXPECT_EQ(counts['A'].size(), 50u);
}

TEST(ReferenceValues, RadialFunctionsAgreeTo1e12UpToN50) {
    std::map<int, long double> worst_per_n;
    for (const ReferenceValue& row : load_reference()) {
        if (row.kind != 'R') continue;
        numerics::prepare_radial(static_cast<std::int16_t>(row.n),
                                 static_cast<std::int16_t>(row.l));
        const double computed = numerics::radial_value(static_cast<std::int16_t>(row.n),
                                                       static_cast<std::int16_t>(row.l), row.x);
        const long double error = scaled_error(computed, row);
        EXPECT_LE(error, tolerance)
            << "R(n=" << row.n << ", l=" << row.l << ", r=" << row.x << "): expected "
            << static_cast<double>(row.value) << ", computed " << computed;
        worst_per_n[row.n] = std::max(worst_per_n[row.n], error);
    }
    for (const auto& [n, worst] : worst_per_n)
        std::printf("radial n=%2d worst scaled error %.2Le\n", n, worst);
}

TEST(ReferenceValues, AngularFunctionsAgreeTo1e12UpToL49) {
    std::map<int, long double> worst_per_l;
    for (const ReferenceValue& row : load_reference()) {
        if (row.kind != 'A') continue;
        numerics::prepare_angular(static_cast<std::int16_t>(row.l),
                                  static_cast<std::int16_t>(row.m));
        const double computed = numerics::angular_value(static_cast<std::int16_t>(row.l),
                                                        static_cast<std::int16_t>(row.m), row.x);
        const long double error = scaled_error(computed, row);
        EXPECT_LE(error, tolerance)
            << "Theta(l=" << row.l << ", m=" << row.m << ", theta=" << row.x << "): expected "
            << static_cast<double>(row.value) << ", computed " << computed;
        worst_per_l[row.l] = std::max(worst_per_l[row.l], error);
    }
    for (const auto& [l, worst] : worst_per_l)
        std::printf("angular l=%2d worst scaled error %.2Le\n", l, worst);
}

}  // namespace
