/*
 * Draws one frame as a cleared background, then the world, then the UI, using fonts and a glyph
 * atlas that both layers share. The UI's draw list is built before the world is drawn, because its
 * contents decide whether the world is needed at all. Layout measures text through the same font
 * set that drawing uses, so the two agree on widths. The scene renderer is set up on first need,
 * and a failure there leaves the UI working.
 */
#include "backends/gl/FrameRenderer.hpp"

#include <algorithm>

#include "backends/common/AdLayer.hpp"
#include "backends/gl/FontSet.hpp"
#include "backends/gl/GlApi.hpp"
#include "backends/gl/GlyphAtlas.hpp"
#include "backends/gl/SceneRenderer.hpp"
#include "backends/gl/UiRenderer.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Runtime.hpp"
#include "engine/ui/Image.hpp"

namespace Backends {

std::unique_ptr<FrameRenderer> FrameRenderer::Open(const std::vector<std::string>& fontPaths,
                                                   const std::string& displayFontPath, std::string& error,
                                                   const std::vector<std::string>& heavyFontPaths) {
    // The constructor is private, so std::make_unique could not call it.
    std::unique_ptr<FrameRenderer> renderer(new FrameRenderer());
    renderer->_fonts = FontSet::Open(fontPaths, error);
    if (!renderer->_fonts)
        return nullptr;
    // The result is dropped: headings fall back to the chain, so a missing display face must not
    // fail Open.
    renderer->_fonts->OpenDisplayFace(displayFontPath);
    renderer->_fonts->AddHeavyFaces(heavyFontPaths);
    renderer->_measurer = std::make_shared<FontTextMeasurer>(renderer->_fonts);
    return renderer;
}

// Defined here because the unique_ptr members need their complete types, which the header only
// forward-declares.
FrameRenderer::~FrameRenderer() = default;

bool FrameRenderer::InitGl(std::string& error) {
    _atlas = std::make_unique<GlyphAtlas>();
    _scene = std::make_unique<SceneRenderer>();
    _ui = std::make_unique<UiRenderer>();
    if (!_atlas->Init()) {
        error = "the glyph texture cannot be made";
        return false;
    }
    return _ui->Init(error);
}

void FrameRenderer::Attach(Engine::Runtime& runtime) {
    Engine::UiSystem::Of(runtime).SetTextMeasurer(_measurer);
    AdLayer::Attach(runtime);
}

bool FrameRenderer::SceneReady() {
    if (!_sceneInitTried) {
        // Set before the attempt, so a failed Init is logged once and not repeated each frame.
        _sceneInitTried = true;
        std::string error;
        _sceneUsable = _scene->Init(error);
        if (!_sceneUsable)
            Engine::Log::Error("RENDER: the world cannot be drawn, only the UI: {}", error);
    }
    return _sceneUsable;
}

void FrameRenderer::Prepare() {
    SceneReady();
    _ui->DrawByKind();
}

void FrameRenderer::Mark(const char* step) const {
    // Calling an empty std::function would throw, and setting a marker is optional.
    if (_mark)
        _mark(step);
}

void FrameRenderer::Draw(Engine::Runtime& runtime, glm::ivec2 drawable) {
    // A window reported as 0 pixels wide or high is treated as 1.
    drawable = glm::max(drawable, glm::ivec2(1));
    glViewport(0, 0, drawable.x, drawable.y);
    const glm::vec4 sky = SceneRenderer::ClearColor();
    glClearColor(sky.r, sky.g, sky.b, sky.a);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    const Engine::UiSystem* ui = Engine::UiSystem::Find(runtime);
    _uiItems.clear();
    if (ui) {
        ui->BuildDrawList(_uiItems);
        if (!_styleRead) {
            _ui->SetStyle(Engine::UiStyle::Load(runtime.GetResources()));
            _styleRead = true;
        }
    }
    // What lies under an opaque picture over the whole window never shows: while the loading screen
    // is up neither the world nor the UI beneath it is drawn.
    std::size_t firstShown = _uiItems.size();
    // Searches from the topmost item down and stops one past the covering item, or at 0 when none
    // covers. With five items where index 2 covers, firstShown goes 5, 4, 3; the first two are
    // erased and the picture becomes item 0.
    while (firstShown > 0 && !_ui->CoversScreen(_uiItems[firstShown - 1], drawable))
        --firstShown;
    if (firstShown > 0)
        _uiItems.erase(_uiItems.begin(), _uiItems.begin() + static_cast<std::ptrdiff_t>(firstShown - 1));
    else if (SceneReady())
        _scene->Draw(runtime, drawable, *_fonts, *_atlas);
    Mark("scene draw");
    if (ui) {
        // Model pictures (the shop's slots and preview) are drawn by the scene renderer in their place.
        _ui->SetModelPainter([this, &runtime, drawable](const Engine::Image& image, glm::vec2 min,
                                                        glm::vec2 size, glm::vec4 color) {
            // This can be the first use of the scene renderer, since a covering picture skips the
            // world branch above.
            if (SceneReady())
                _scene->DrawModelPicture(runtime.GetResources(), image.GetModel(), image.GetModelRotation(),
                                         min, size, color, drawable);
        });
        _ui->Draw(_uiItems, ui->GetTextMeasurer(), *_fonts, *_atlas, drawable);
    }
    Mark("UI draw");
}

std::vector<std::uint8_t> FrameRenderer::ReadPixels(glm::ivec2 drawable) const {
    drawable = glm::max(drawable, glm::ivec2(1));
    const auto width = static_cast<std::size_t>(drawable.x), height = static_cast<std::size_t>(drawable.y);
    // From the framebuffer bound for reading (the window's back buffer unless told otherwise). RGBA is
    // the one layout every GL ES reads back; the rows come bottom first.
    std::vector<std::uint8_t> rgba(width * height * 4);
    // Rows must be tightly packed to fit the buffer: at width 3 a row is 12 bytes, which an
    // alignment of 8 would pad to 16.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, drawable.x, drawable.y, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    std::vector<std::uint8_t> rgb(width * height * 3);
    for (std::size_t y = 0; y < height; ++y) {
        // Flips the rows: with height 3, output row 0 comes from row 2 of the read.
        const std::uint8_t* from = rgba.data() + (height - 1 - y) * width * 4;
        std::uint8_t* to = rgb.data() + y * width * 3;
        for (std::size_t x = 0; x < width; ++x)
            std::copy_n(from + x * 4, 3, to + x * 3);
    }
    return rgb;
}

}  // namespace Backends
