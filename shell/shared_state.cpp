// The shared state and the name of its Darstellung.
#include "shell/shared_state.h"

#include "numerics/tables.h"

namespace shell {

SharedState shared_state;

std::string current_darstellung_name() {
    const numerics::Darstellung darstellung = numerics::darstellung_of(shared_state.darstellung);
    shared_state.darstellung = static_cast<std::int8_t>(darstellung);
    return numerics::darstellung_name(darstellung);
}

}  // namespace shell
