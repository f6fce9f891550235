// Stands in until the mesh pictures are built: an empty figure of the size asked for.
#include "render/mesh_figure.h"

namespace render {

Scene mesh_figure(const solids::Mesh&, const MeshView&, const FigureChoices&,
                  const std::vector<std::string>&, int width, int height) {
    Scene scene;
    scene.width = width;
    scene.height = height;
    return scene;
}

}  // namespace render
