/*
 * Adds the media component types to the caller's registry with one Register call per type, so a
 * new media component needs its own line here before data files can name it.
 */
#include "engine/media/MediaComponents.hpp"

#include "engine/core/ComponentRegistry.hpp"
#include "engine/media/Animator.hpp"
#include "engine/media/AudioSource.hpp"
#include "engine/media/Camera.hpp"
#include "engine/media/MeshRenderer.hpp"
#include "engine/media/ParticleEffect.hpp"
#include "engine/media/TextMesh.hpp"

namespace Engine {

void RegisterMediaComponents(ComponentRegistry& registry) {
    registry.Register<Animator>();
    registry.Register<ParticleEffect>();
    registry.Register<MeshRenderer>();
    registry.Register<AudioSource>();
    registry.Register<TextMesh>();
    registry.Register<Camera>();
}

}  // namespace Engine
