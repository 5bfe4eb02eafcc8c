#pragma once

#include <functional>
#include <glm/glm.hpp>
#include <memory>
#include <string_view>
#include <vector>

#include "backends/desktop/GlProgram.hpp"

namespace Engine {
class Image;
struct UiDrawItem;
class TextMeasurer;
}  // namespace Engine

namespace Backends {

class FontSet;
class GlyphAtlas;

// How a picture name looks when drawn: the UI has no picture files, so each picture is a shape of the
// image's colour. Backgrounds and plain rectangles are square, names that speak of round things
// (circle, round, dot, coin, ball) are ellipses, every other picture is a rounded rectangle.
struct PictureShape {
    enum class Kind { Square, Rounded, Ellipse };
    Kind kind = Kind::Square;
    // Corner radius in pixels for a rectangle of `size` pixels.
    float RadiusFor(glm::vec2 size) const;

    static PictureShape Of(std::string_view picture);
};

// Draws the UI draw list over the scene in window pixels: images as shapes (linear fills cut the
// rectangle, radial fills cut a sector), text from the glyph atlas at the positions of the layout the
// UI system measured, in one batch wherever the atlas allows. Images that show a model are handed to
// the model painter in their place in the list (the batch so far is drawn first, so what comes after
// them in the list covers them).
class UiRenderer {
public:
    // Draws `image`'s model into the window-pixel rectangle (lower-left `min`, `size`) tinted by `color`.
    using ModelPainter =
        std::function<void(const Engine::Image& image, glm::vec2 min, glm::vec2 size, glm::vec4 color)>;

    UiRenderer();
    ~UiRenderer();
    UiRenderer(const UiRenderer&) = delete;
    UiRenderer& operator=(const UiRenderer&) = delete;

    bool Init(std::string& error);
    // Without one, model images are not drawn.
    void SetModelPainter(ModelPainter painter) { _paintModel = std::move(painter); }
    void Draw(const std::vector<Engine::UiDrawItem>& items, const Engine::TextMeasurer& measure,
              FontSet& fonts, GlyphAtlas& atlas, glm::ivec2 drawable);

private:
    struct Vertex;
    void AddImage(const Engine::UiDrawItem& item);
    void AddText(const Engine::UiDrawItem& item, const Engine::TextMeasurer& measure, FontSet& fonts,
                 GlyphAtlas& atlas);
    void AddQuad(glm::vec2 min, glm::vec2 max, glm::vec2 uvMin, glm::vec2 uvMax, glm::vec4 color,
                 float radius, float mode, glm::vec2 sector);
    void Flush();
    // The state the UI batch draws with.
    void BeginBatch(const GlyphAtlas& atlas);

    GlProgram _program;
    unsigned _vao = 0, _vbo = 0;
    int _screenUniform = -1;
    glm::ivec2 _drawable{1};
    std::vector<Vertex> _vertices;
    ModelPainter _paintModel;
};

}  // namespace Backends
