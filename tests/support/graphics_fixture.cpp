// Graphics fixtures for tests.
#include "tests/support/graphics_fixture.h"

#include <cstdlib>

#include "graphics/graphics_mode.h"
#include "graphics/world.h"
#include "numerics/tables.h"
#include "platform/graphics_library.h"
#include "shell/shared_state.h"
#include "tests/support/mask_fixture.h"

namespace test_support {

void prepare_graphics(const char* adapter, const std::string& key_script) {
    fresh_pc(key_script);
    setenv("ORBITA_ADAPTER", adapter, 1);
    platform::graph::reset_graphics_library();
    graphics::reset_graphics_state();
    graphics::reset_world_state();
}

void open_graphics_on(const char* adapter, bool vga_argument, const std::string& key_script) {
    prepare_graphics(adapter, key_script);
    shell::shared_state.vga_argument = vga_argument;
    graphics::open_graphics();
    unsetenv("ORBITA_ADAPTER");
}

void hand_made_tables(double radius, const std::function<float(int)>& angular) {
    numerics::FunctionTables& t = numerics::function_tables;
    t = numerics::FunctionTables{};
    t.count = 1;
    t.radius = radius;
    t.radial[0].assign(numerics::radial_table_size, 1.0f);
    t.angular[0].resize(numerics::angular_table_size);
    for (int j = -numerics::angular_steps_per_pi; j <= numerics::angular_steps_per_pi; ++j) {
        t.angular[0][static_cast<std::size_t>(j + numerics::angular_steps_per_pi)] = angular(j);
    }
}

void set_range(double radius, double fmin, double fmax) {
    shell::shared_state.radius = radius;
    shell::shared_state.fmin = fmin;
    shell::shared_state.fmax = fmax;
}

int pixels_differing_from(const std::vector<std::uint8_t>& earlier) {
    const std::vector<std::uint8_t>& now = platform::graph::framebuffer();
    int count = 0;
    for (std::size_t i = 0; i < now.size() && i < earlier.size(); ++i)
        count += now[i] != earlier[i];
    return count;
}

}  // namespace test_support
