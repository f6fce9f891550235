// Function tables made by hand for the picture tests, so that a picture's expected classes and
// heights follow from a chosen angular shape.
#pragma once

#include <cstddef>
#include <functional>

#include "numerics/tables.h"

namespace test_support {

// One term whose radial entries are all 1 and whose angular entry j is angular(j): the value at a
// point depends on its polar angle alone.
inline numerics::FunctionTables hand_made_tables(double radius,
                                                 const std::function<float(int)>& angular) {
    numerics::FunctionTables t;
    t.count = 1;
    t.radius = radius;
    t.radial[0].assign(numerics::radial_table_size, 1.0f);
    t.angular[0].resize(numerics::angular_table_size);
    for (int j = -numerics::angular_steps_per_pi; j <= numerics::angular_steps_per_pi; ++j) {
        t.angular[0][static_cast<std::size_t>(j + numerics::angular_steps_per_pi)] = angular(j);
    }
    return t;
}

}  // namespace test_support
