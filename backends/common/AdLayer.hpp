#pragma once

#include <string>

namespace Engine {
class Button;
class Canvas;
class GameObject;
class Image;
class RectTransform;
class Runtime;
class TextLabel;
}  // namespace Engine

namespace Services {
class LocalAdNetwork;
}

namespace Backends {

// What the window shows of the local ad network: a full-screen advert above the game (the house
// advert, its countdown, then its close button; a rewarded one says when the reward is earned) and
// the banner strip of the network's reported height along the bottom. It is a canvas of the engine's
// UI model above every other, kept across scene loads and updated once a frame from the network, so
// the UI draws it and routes the pointer to it: while an advert is up its backdrop takes every touch,
// and nothing reaches the game under it. The game itself never sees this layer.
class AdLayer {
public:
    // Adds the layer's frame hook to `runtime`; the objects are made on the first frame with a network.
    static void Attach(Engine::Runtime& runtime);

private:
    struct Parts;
    static void Update(Engine::Runtime& runtime, Parts& parts);
    static void Build(Engine::Runtime& runtime, Parts& parts);
};

}  // namespace Backends
