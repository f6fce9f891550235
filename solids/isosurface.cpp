// Stands in until the surfaces are built: every request is refused.
#include "solids/isosurface.h"

namespace solids {

Surface isosurface(const numerics::ComplexState&, const SurfaceChoices&, std::string& error) {
    error = "surfaces are not built yet";
    return {};
}

}  // namespace solids
