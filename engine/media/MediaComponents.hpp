#pragma once

namespace Engine {

class ComponentRegistry;

// Makes Animator, ParticleEffect, MeshRenderer, AudioSource, TextMesh and Camera known to data files and
// template copies.
void RegisterMediaComponents(ComponentRegistry& registry);

}  // namespace Engine
