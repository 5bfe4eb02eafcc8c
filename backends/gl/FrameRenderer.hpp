#pragma once

#include <cstdint>
#include <functional>
#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <vector>

#include "engine/ui/UiSystem.hpp"

namespace Engine {
class Runtime;
}

namespace Backends {

class FontSet;
class FontTextMeasurer;
class GlyphAtlas;
class SceneRenderer;
class UiRenderer;

// Draws the game's frames with OpenGL 3.3 core (the desktop) or OpenGL ES 3.0 (WebGL2 in the browser):
// the running scenes' world under the active scene's looks, shaken as its camera says, then the UI over
// it, with the advert layer above the game's own UI. It owns what that takes: the fonts and their glyph
// atlas, the scene renderer and the UI renderer. A platform holds one and calls it; everything it draws
// with is here, so every platform draws the game alike.
//
// Use, in this order:
//   1. Open (no GL needed): reads the fonts.
//   2. InitGl, with the platform's GL context current.
//   3. Attach the runtime before its first scene loads, so that the UI lays text out with these fonts.
//   4. Draw from the platform's Platform::Draw, each frame, with the context current; ReadPixels after
//      it to keep the frame (before it is shown); Prepare once the first frame is on the screen.
//   5. Destroy it while the context is still current (it deletes its GL objects).
// The framebuffer needs a depth buffer (for WebGL, the context's `depth: true`, its default).
class FrameRenderer {
public:
    // The body fonts `fontPaths` in order of preference (each character is drawn with the first that
    // has it; see FontSet) and the display face for headings, `displayFontPath` (headings are body
    // text without it, which is said once). Font files are read whole from these paths. nullptr with
    // `error` when no font of the chain can be read. `heavyFontPaths` are the heavy faces of headings
    // the display face cannot draw whole (FontSet::AddHeavyFaces), opened when one needs them.
    static std::unique_ptr<FrameRenderer> Open(const std::vector<std::string>& fontPaths,
                                               const std::string& displayFontPath, std::string& error,
                                               const std::vector<std::string>& heavyFontPaths = {});
    ~FrameRenderer();
    FrameRenderer(const FrameRenderer&) = delete;
    FrameRenderer& operator=(const FrameRenderer&) = delete;

    // Makes the glyph texture and the one UI program the first frame draws with. The scene renderer's
    // programs wait until the world is first drawn, or Prepare. False with `error` when it cannot draw.
    bool InitGl(std::string& error);
    // Gives `runtime`'s UI the fonts' text measures and adds the advert layer to it.
    void Attach(Engine::Runtime& runtime);
    // Draws `runtime`'s frame into the bound framebuffer (the window's or the canvas's), `drawable`
    // pixels: clears it, draws the world (unless an opaque picture covers the whole screen, as the
    // loading screen does) and the UI.
    void Draw(Engine::Runtime& runtime, glm::ivec2 drawable);
    // Makes what the first frame could leave out, so that no later frame waits for it: the scene
    // renderer, and the UI programs by kind of quad, which draw quicker than the first frame's one.
    // Called once the first frame is shown, while the loading screen is still up.
    void Prepare();
    // The frame just drawn, `drawable` pixels, as 8-bit RGB with the top row first. Read it before the
    // frame is shown (swapped, or handed back to the browser).
    std::vector<std::uint8_t> ReadPixels(glm::ivec2 drawable) const;
    // Called with the name of each part of Draw as it ends ("scene draw", "UI draw").
    void SetStepMarker(std::function<void(const char*)> mark) { _mark = std::move(mark); }

    const FontSet& Fonts() const { return *_fonts; }

private:
    FrameRenderer() = default;
    // Makes the scene renderer ready the first time the world is drawn; false when it cannot draw.
    bool SceneReady();
    void Mark(const char* step) const;

    std::shared_ptr<FontSet> _fonts;
    std::shared_ptr<FontTextMeasurer> _measurer;
    std::unique_ptr<GlyphAtlas> _atlas;
    std::unique_ptr<SceneRenderer> _scene;
    std::unique_ptr<UiRenderer> _ui;
    std::vector<Engine::UiDrawItem> _uiItems;
    std::function<void(const char*)> _mark;
    bool _styleRead = false;
    bool _sceneInitTried = false;
    bool _sceneUsable = false;
};

}  // namespace Backends
