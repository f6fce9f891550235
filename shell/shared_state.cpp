// The shared state and the Darstellung names.
#include "shell/shared_state.h"

#include <array>

namespace shell {

SharedState shared_state;

namespace {
// Code page 437: F9h is the bullet operator, FDh the superscript two.
constexpr std::array<const char*, 4> darstellung_names = {"Psi", "Psi\xFD", "r\xF9Psi\xFD",
                                                          "r\xFD\xF9Psi\xFD"};
}  // namespace

std::string current_darstellung_name() {
    if (shared_state.darstellung > 3 || shared_state.darstellung < 0) shared_state.darstellung = 0;
    return darstellung_names[static_cast<std::size_t>(shared_state.darstellung)];
}

}  // namespace shell
