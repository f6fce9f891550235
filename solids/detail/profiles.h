// The separable factors of one eigenstate, prepared for the surfaces: R(r) with its nodes, lobes
// and cumulative probability, and the angular factor with its nodes and lobes. Hydrogen (Z = 1).
#pragma once

#include <cstdint>
#include <vector>

#include "numerics/angular.h"
#include "numerics/complex_psi.h"

namespace solids::detail {

// A lobe of a factor: from one zero (or the end of the range) through its largest square to the
// next zero.
struct Lobe {
    double start = 0, peak = 0, end = 0;
    double peak_square = 0;  // the factor's square at peak
};

// R_nl(r) by the Laguerre recurrence in double, its logarithmic factors summed first so that
// nothing overflows up to n = 50 and r of some 10^4 a0; the sign that of numerics::radial_value.
class RadialFactor {
  public:
    RadialFactor(int n, int l);

    double value(double r) const;
    // R and dR/dr at r.
    void value_and_slope(double r, double& value, double& slope) const;

    int n() const { return n_; }
    int l() const { return l_; }
    const std::vector<Lobe>& lobes() const { return lobes_; }
    // The probability ∫ R² r² dr from 0 to r (1 beyond the table's end).
    double cumulative(double r) const;
    // The radius where R² falls below level for good, beyond the last lobe's peak.
    double outer_radius(double level) const;
    // The ends of the interval of a lobe where R² > level (level below the lobe's peak square).
    void level_interval(const Lobe& lobe, double level, double& from, double& to) const;

  private:
    int n_ = 1, l_ = 0;
    double log_norm_ = 0, sign_ = 1;
    std::vector<Lobe> lobes_{};
    // Cumulative probability at table_r_[i], R²r² and its slope there.
    std::vector<double> table_r_{}, table_c_{}, table_d_{}, table_s_{};
};

// The angular factor's square as a function of θ alone (a(θ) of |ψ|² = R²·a(θ)·b(φ)): Θ_lm² in the
// complex basis and for m = 0, Θ̄² (Θ_l,-|m| without sign) otherwise, with b(φ) = 2cos²|m|φ or
// 2sin²|m|φ.
class AngularFactor {
  public:
    AngularFactor(int l, int m, numerics::Basis basis);

    // Θ at θ (the signed factor whose square is a).
    double value(double theta) const;
    // d/dθ of ln Θ² at θ.
    double log_square_slope(double theta) const;
    // b(φ), and d/dφ of ln b.
    double azimuthal(double phi) const;
    double log_azimuthal_slope(double phi) const;
    // Whether b depends on φ (the real basis with m ≠ 0).
    bool has_azimuth() const { return real_ && order_ != 0; }
    int order() const { return order_; }
    bool sine() const { return sine_; }
    const std::vector<Lobe>& lobes() const { return lobes_; }

  private:
    numerics::AngularPreparation preparation_{};
    int order_ = 0;
    bool real_ = false, sine_ = false;
    std::vector<Lobe> lobes_{};
};

}  // namespace solids::detail
