// The normalised radial functions R_nl(r) of the hydrogen atom, r in Bohr radii.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace numerics {

// What prepare_radial leaves for radial_value: the (n, l) it was made for and the logarithm of the
// normalisation constant. One instance for the whole program; it holds the last term prepared.
struct RadialPreparation {
    std::int16_t n = 0;
    std::int16_t l = 0;
    bool ready = false;
    long double log_norm = 0.0L;
};

extern RadialPreparation radial_preparation;

// Prepares the evaluation of R_nl; an (n, l) that no valid term has prepares nothing.
void prepare_radial(std::int16_t n, std::int16_t l);
// The same preparation, returned instead of kept, for evaluations on several threads.
RadialPreparation radial_preparation_of(std::int16_t n, std::int16_t l);

// R_nl(r) with the normalisation that makes the integral of R² r² over r equal to 1. The value is
// exactly 0 where the polynomial part R·e^(r/n) is below 1e-32 in magnitude (so R_nl(0) = 0 for
// l >= 1), for an (n, l) outside 1 <= n <= 50, 0 <= l < n, and at r = ±infinity. R depends on the
// distance only, so a negative r gives the value at -r. An (n, l) other than the prepared one is
// prepared first.
double radial_value(std::int16_t n, std::int16_t l, double r);

// The polynomial L(ρ) of radial_value's recurrence at count radii (ρ = 2|r|/n), each value
// exactly the one radial_value forms for that radius; plain[i] is false where radial_value would
// rescale the recurrence, or r[i] is not finite, and current[i] then means nothing.
void laguerre_at_radii(std::int16_t n, std::int16_t l, const double* r, std::size_t count,
                       long double* current, bool* plain);

// radial_value of the prepared term, reading nothing but the preparation: 0 for one that is not
// ready.
double prepared_radial_value(const RadialPreparation& preparation, double r);

// What radial_curve_value and radial_curve_estimate need for one term: the normalisation constant
// itself, prepared once per curve. ready is false for an (n, l) that no valid term has.
struct RadialCurve {
    std::int16_t n = 0;
    std::int16_t l = 0;
    bool ready = false;
    long double norm = 0.0L;
    double norm_in_double = 0.0;
    double inverse_n = 0.0;  // 1/n, rounded once
};

// Prepares a curve of R_nl; prepares radial_value for the same term too.
RadialCurve prepare_radial_curve(std::int16_t n, std::int16_t l);

// R_nl(r) for the many radii of one curve, without the logarithm and exponential in long double
// that radial_value pays: the same recurrence, the factors multiplied directly and e^(-r/n) in
// double. The result lies within a relative 1e-14 of radial_value's, or is NaN where that cannot
// be promised (r/n beyond 64, a rescaled recurrence, a polynomial part at the cut of 1e-32, a
// result outside the normal doubles, an unprepared curve).
double radial_curve_value(const RadialCurve& curve, double r);

// R_nl(r) in double arithmetic throughout, cheaper again, with a bound on how far radial_value's
// result may lie from it.
struct RadialEstimate {
    double value = 0.0;
    double error = 0.0;  // |value - radial_value(n, l, r)| <= error
};

// The estimate by the same recurrence, in double, with a bound carried along through it; where
// radial_value's cut at 1e-32 may make it 0, 0 lies within the bound too. The bound is tight for
// the low states and grows with n, where the recurrence's errors may add up. The value is NaN
// where no bound is given: r/n beyond 600, a factor outside the normal doubles, a radius that is
// not finite, an unprepared curve.
RadialEstimate radial_curve_estimate(const RadialCurve& curve, double r);
// The same with e^(-|r|/n) given, within a relative exponential_error of its true value, as a
// curve can carry it along from point to point.
RadialEstimate radial_curve_estimate(const RadialCurve& curve, double r, double exponential,
                                     double exponential_error);
// The estimates at many radii of one curve, several at a time: values[k] and errors[k] are those of
// radial_curve_estimate(curve, rs[k], exponentials[k], exponential_errors[k]), bit for bit. All
// spans hold as many entries as rs.
void radial_curve_estimates(const RadialCurve& curve, std::span<const double> rs,
                            std::span<const double> exponentials,
                            std::span<const double> exponential_errors, std::span<double> values,
                            std::span<double> errors);

}  // namespace numerics
