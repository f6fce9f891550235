// The |ψ|² whose level surface encloses a given probability, from the exact density: for one
// eigenstate by its separable form (the radial intervals above a level found by root-finding on
// each lobe of R), for a superposition by scans along rays.
#pragma once

#include <vector>

#include "numerics/complex_psi.h"
#include "numerics/tables.h"
#include "solids/detail/profiles.h"

namespace solids::detail {

// The nodes and weights of the n-point Gauss–Legendre rule on [a, b].
void gauss_legendre_rule(int n, double a, double b, std::vector<double>& nodes,
                         std::vector<double>& weights);

// count Gauss–Legendre points on [a, b] crowded towards both ends through
// x = a + (b - a)(1 - cos πs)/2, where a root-like onset then integrates as a smooth function;
// appended to nodes and weights.
void crowded_points(int count, double a, double b, std::vector<double>& nodes,
                    std::vector<double>& weights);

// Runs body(first, last) over [0, count) in pieces through parallel_for (serially when empty).
void for_pieces(const numerics::ParallelFor& parallel_for, std::size_t count,
                const std::function<void(std::size_t first, std::size_t last)>& body);

// The probability of |ψ|² = R²·a·b above a level, for one eigenstate. Each lobe k of R holds
// F_k(t) = ∫ R²r² dr where R² > t; with b(φ), the lobe's ring H_k(s) = ⟨b·F_k(s/b)⟩ over φ takes
// its place, so that the level's probability is one integral over θ of a(θ)·Σ H_k(level/a(θ)),
// cut where each lobe sets in.
class SeparableMeasure {
  public:
    SeparableMeasure(const RadialFactor& radial, const AngularFactor& angular);

    // ∫ |ψ|² over the region where |ψ|² > level.
    double probability_above(double level, const numerics::ParallelFor& parallel_for) const;
    // The polar angles from 0 to π where the region above the level changes its kind: the nodes
    // and peaks of a(θ) and where each lobe of R (its ring) sets in; the region's rims are there.
    std::vector<double> polar_cuts(double level) const;
    // The radial part alone: ∫ R²r² dr where R² > level.
    double radial_above(double level) const;
    // The largest |ψ|².
    double peak() const { return peak_; }

  private:
    // A function of a level that is 0 from the peak up, smooth in w = √(ln(peak/level)) below.
    struct Series {
        double peak = 0;
        std::vector<double> coefficients{};  // Chebyshev in w over [0, widest_w]
        double at(double level) const;
    };
    // The cuts of one side of a lobe of a(θ) (2k rising, 2k + 1 falling), its ends included.
    std::vector<double> side_cuts(std::size_t side, double level) const;
    const AngularFactor* angular_ = nullptr;
    std::vector<Series> radial_{};  // F_k
    std::vector<Series> rings_{};   // H_k, or F_k again without b(φ)
    double peak_ = 0;
};

// The probability of |ψ|² above a level for a superposition, from samples along rays.
class SampledMeasure {
  public:
    SampledMeasure(const numerics::PreparedState& state, double extent, int largest_n,
                   int largest_l, int largest_order, const numerics::ParallelFor& parallel_for);

    double probability_above(double level, const numerics::ParallelFor& parallel_for) const;
    double peak() const { return peak_; }
    // The largest radius where a sample is above the level.
    double outer_radius(double level) const;

  private:
    std::vector<double> radii_{};
    std::vector<double> ray_weights_{};
    std::vector<float> samples_{};  // |ψ|², radii_.size() a ray
    double peak_ = 0;
};

// The zero of f between a and b, whose values fa and fb differ in sign, by the Illinois method:
// once |f| is at most value_tolerance or the bracket narrower than width.
double illinois_zero(const std::function<double(double)>& f, double a, double b, double fa,
                     double fb, double value_tolerance, double width);

// The level whose region above encloses the probability, by the Illinois method on ln level.
double level_for_probability(double probability, double peak,
                             const std::function<double(double level)>& probability_above);

}  // namespace solids::detail
