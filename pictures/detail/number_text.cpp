// Right-aligned fixed-point and integer texts for the legends.
#include "pictures/detail/number_text.h"

#include <algorithm>
#include <cstdio>

namespace pictures::detail {

std::string fixed_point_text(double value, int width, int decimals) {
    if (value == 0) value = 0;  // drops the sign of -0
    width = std::clamp(width, 0, 64);
    decimals = std::clamp(decimals, 0, 20);
    // The largest double has 309 integer digits; sign, point and 20 decimals fit beside them.
    char buffer[400];
    std::snprintf(buffer, sizeof buffer, "%*.*f", width, decimals, value);
    return buffer;
}

std::string integer_text(long value, int width) {
    width = std::clamp(width, 0, 64);
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "%*ld", width, value);
    return buffer;
}

}  // namespace pictures::detail
