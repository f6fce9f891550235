// The graphics screen for tests: a fresh stand-in PC with graphics open on a chosen adapter.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/input_fixture.h"

namespace test_support {

// Resets the PC (with the key script) and the graphics state and leaves the adapter chosen
// (VGA, EGA or CGA) for the next start, without starting.
void prepare_graphics(const char* adapter, const std::string& key_script = "");
// The same, then opens graphics, at 640 x 480 on a VGA when vga is set; the world window is the
// identity.
void open_graphics_on(const char* adapter, bool vga = false, const std::string& key_script = "");

// The pixels in which the screen differs from an earlier copy of it.
int pixels_differing_from(const std::vector<std::uint8_t>& earlier);

// Hardcopies go to a fresh printer file, the printer's stream open; graphics are closed after.
class PrinterFileTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    TempDirectory directory_;
    std::string sink_ = directory_.file("lpt1.prn");
};

}  // namespace test_support
