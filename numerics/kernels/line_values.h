// The function values of the tables at the points of lines across the picture plane, the same as
// numerics::function_value gives point by point, at a fraction of its cost.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "numerics/tables.h"

namespace numerics::kernels {

// What the lines share: the tables and the a coordinates of the points, the same on every line.
// It holds references to both; one instance may serve several threads at once.
class LineValues {
  public:
    LineValues(const FunctionTables& tables, std::span<const double> xs);

    // values[k] = function_value(tables, xs[k], b) for every k, bit for bit, at every lane
    // width. values holds at least as many entries as xs.
    void on_line(double b, std::span<double> values) const;

  private:
    const FunctionTables& tables_;
    std::span<const double> xs_;
    double extent_ = 0;
    // 1000/extent, or 0 where the quick way is not taken for the radius.
    double radial_scale_ = 0;
    std::vector<double> inverse_abs_xs_;
    // For each group of four points from the first, a bit for each whose reciprocal is there.
    std::vector<std::uint8_t> quick_groups_;
};

}  // namespace numerics::kernels
