/*
 * Matches a mesh name exactly, case included, against the shape names, whose order must follow the
 * PrimitiveMesh values.
 */
#include "engine/media/MeshRenderer.hpp"

namespace Engine {

std::optional<PrimitiveMesh> MeshRenderer::ParsePrimitive(std::string_view mesh) {
    const auto& names = EnumNames<PrimitiveMesh>::names;
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == mesh)
            return static_cast<PrimitiveMesh>(i);
    return std::nullopt;
}

}  // namespace Engine
