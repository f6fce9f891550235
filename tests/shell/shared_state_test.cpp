// The Darstellung names in code page 437.
#include "shell/shared_state.h"

#include <gtest/gtest.h>

namespace {

// Sets each number in the shared state and reads the name back, with 4 just past the last name and
// 127 the largest value the int8_t holds.
TEST(CurrentDarstellungName, NamesInCodePage437AndOutOfRangeGoesBackToPsi) {
    const std::pair<int, const char*> cases[] = {
        {0, "Psi"}, {1, "Psi\xFD"}, {2, "r\xF9Psi\xFD"}, {3, "r\xFD\xF9Psi\xFD"},
        {4, "Psi"}, {127, "Psi"},
    };
    for (const auto& [darstellung, name] : cases) {
        shell::shared_state.darstellung = static_cast<std::int8_t>(darstellung);
        EXPECT_EQ(shell::current_darstellung_name(), name) << darstellung;
    }
    // The last case stored 127, so the 0 shows that the call corrects the state itself.
    EXPECT_EQ(shell::shared_state.darstellung, 0);
}

}  // namespace
