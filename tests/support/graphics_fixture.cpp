// Graphics fixtures for tests.
#include "tests/support/graphics_fixture.h"

#include <cstdlib>

#include "graphics/graphics_mode.h"
#include "graphics/hardcopy.h"
#include "graphics/world.h"
#include "platform/graphics_library.h"
#include "platform/printer_port.h"

namespace test_support {

// Puts the input, the graphics library and the graphics state back to their start, with the
// adapter chosen through the environment. Tests either start graphics themselves after
// prepare_graphics or let open_graphics_on do both.
void prepare_graphics(const char* adapter, const std::string& key_script) {
    fresh_input(key_script);
    setenv("ORBITA_ADAPTER", adapter, 1);
    platform::graph::reset_graphics_library();
    graphics::reset_graphics_state();
    graphics::reset_world_state();
}

void open_graphics_on(const char* adapter, bool vga, const std::string& key_script) {
    prepare_graphics(adapter, key_script);
    graphics::open_graphics(vga);
    // The choice has served once graphics are open; left set, it would carry over into later
    // tests.
    unsetenv("ORBITA_ADAPTER");
}

int pixels_differing_from(const std::vector<std::uint8_t>& earlier) {
    const std::vector<std::uint8_t>& now = platform::graph::framebuffer();
    int count = 0;
    // Compares the common length only, so an empty earlier copy gives 0.
    for (std::size_t i = 0; i < now.size() && i < earlier.size(); ++i)
        count += now[i] != earlier[i];
    return count;
}

void PrinterFileTest::SetUp() {
    graphics::reset_hardcopy_state();
    platform::reset_printer_port();
    // Must be set before the stream is opened, so that the output goes to the temporary file.
    setenv("ORBITA_PRINTER", sink_.c_str(), 1);
    platform::open_printer_stream();
}

void PrinterFileTest::TearDown() {
    // A test may have closed graphics itself or never opened them.
    if (platform::graph::graphics_open()) graphics::close_graphics();
    platform::reset_printer_port();
    unsetenv("ORBITA_PRINTER");
}

}  // namespace test_support
