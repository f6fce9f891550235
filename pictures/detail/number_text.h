// Numbers as the legends print them: right-aligned in a field that grows when the number is longer.
#pragma once

#include <string>

namespace pictures::detail {

// Fixed-point notation with the given decimals, right-aligned in width characters; a longer number
// is printed whole. Zero has no sign.
std::string fixed_point_text(double value, int width, int decimals);
// An integer right-aligned in width characters, printed whole when longer.
std::string integer_text(long value, int width);

}  // namespace pictures::detail
