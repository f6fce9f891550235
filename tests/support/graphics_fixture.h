// The graphics screen for tests: a fresh stand-in PC with graphics open on a chosen adapter, and
// function tables made by hand.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace test_support {

// Resets the PC (with the key script) and the graphics state and leaves the adapter chosen
// (VGA, EGA or CGA) for the next start, without starting.
void prepare_graphics(const char* adapter, const std::string& key_script = "");
// The same, then opens graphics; the world window is the identity.
void open_graphics_on(const char* adapter, bool vga_argument = false,
                      const std::string& key_script = "");

// One term whose radial entries are all 1 and whose angular entry j is angular(j): the value at a
// point depends on its polar angle alone.
void hand_made_tables(double radius, const std::function<float(int)>& angular);
void set_range(double radius, double fmin, double fmax);

// The pixels in which the screen differs from an earlier copy of it.
int pixels_differing_from(const std::vector<std::uint8_t>& earlier);

}  // namespace test_support
