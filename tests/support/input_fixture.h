// A fresh stand-in PC with a fresh input state, for the tests of the layers on the input.
#pragma once

#include <string>

#include "tests/support/pc_fixture.h"

namespace test_support {

// Resets the PC as fresh_platform does and the input state, looks for the mouse, and installs the
// key script.
void fresh_input(const std::string& key_script = "");

}  // namespace test_support
