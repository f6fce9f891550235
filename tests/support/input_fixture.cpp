// Test fixture for the input layer.
#include "tests/support/input_fixture.h"

#include "input/taste.h"

namespace test_support {

void fresh_input(const std::string& key_script) {
    fresh_platform(key_script);
    input::input_state = input::InputState{};
    input::detect_mouse();
}

}  // namespace test_support
