// The mouse driver of interrupt 33h as the program uses it: reset, press counts per button,
// motion counters in mickeys and pointer ranges. Front-ends feed it; the input subsystem reads it.
#pragma once

#include <array>
#include <cstdint>

namespace platform {

struct MouseDriver {
    bool installed = false;
    std::array<int, 2> presses{};  // 0 left, 1 right, since the last query
    int motion_x_mickeys = 0;      // since the last query, positive right
    int motion_y_mickeys = 0;      // positive down
    int range_x_min = 0, range_x_max = 639;
    int range_y_min = 0, range_y_max = 199;
};

extern MouseDriver mouse_driver;

// Function 0: true (0FFFFh) when a driver is installed.
bool mouse_reset();
// Function 5: presses of the button since the last call; the count is reset.
int mouse_button_presses(int button);
// Function 0Bh: motion since the last call; the counters are reset.
void mouse_read_motion(std::int16_t& dx_mickeys, std::int16_t& dy_mickeys);
// Functions 7 and 8.
void mouse_set_horizontal_range(int minimum, int maximum);
void mouse_set_vertical_range(int minimum, int maximum);

// Front-end side.
void mouse_add_motion(int dx_mickeys, int dy_mickeys);
void mouse_add_press(int button);
bool mouse_has_pending();

}  // namespace platform
