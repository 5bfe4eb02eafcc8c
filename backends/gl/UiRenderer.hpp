#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <glm/glm.hpp>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "backends/gl/GlProgram.hpp"
#include "engine/ui/UiStyle.hpp"

namespace Engine {
class Image;
struct UiDrawItem;
class TextMeasurer;
}  // namespace Engine

namespace Backends {

class FontSet;
class GlyphAtlas;

// How a quad of the UI batch is dressed: `softness` is the width in pixels of the shape's fading edge (1: a
// sharp edge), `outline` the width of the band of `outlineColor` inside it.
struct UiDress {
    float softness = 1.0f;
    float outline = 0.0f;
    glm::vec4 outlineColor{0.0f};
};

// Draws the UI draw list over the scene in window pixels: images as the shapes the style gives their
// picture names (linear fills cut the rectangle, radial fills cut a sector), with the style's drop
// shadows, outlines and button lips, text from the glyph atlas at the positions of the layout the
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

    // Builds the one program that draws every kind of quad, which the first frame draws with: software
    // GL builds each program again at its first draw, and the first frame should pay for one.
    bool Init(std::string& error);
    // From the next draw on, each kind of quad gets the program of its own that draws it quicker
    // (built now; a kind whose program does not build stays with the one program).
    void DrawByKind();
    // The look of what is drawn from now on (UiStyle::Default() until one is set).
    void SetStyle(Engine::UiStyle style);
    const Engine::UiStyle& GetStyle() const { return _style; }
    // Whether `item` is drawn as an opaque square over the whole drawable, so that nothing drawn before
    // it shows (the loading screen's background).
    bool CoversScreen(const Engine::UiDrawItem& item, glm::ivec2 drawable) const;
    // Without one, model images are not drawn.
    void SetModelPainter(ModelPainter painter) { _paintModel = std::move(painter); }
    void Draw(const std::vector<Engine::UiDrawItem>& items, const Engine::TextMeasurer& measure,
              FontSet& fonts, GlyphAtlas& atlas, glm::ivec2 drawable);

    // Every program the UI may build, as it builds them.
    static std::vector<ProgramSource> ProgramSources();

private:
    struct Vertex;
    void AddImage(const Engine::UiDrawItem& item, GlyphAtlas& atlas);
    // The look's icon in the square of `pixels` centred at `centre`, drawn from the atlas (rasterised
    // into it the first time it is drawn at that size).
    void AddIcon(const Engine::UiStyle::Look& look, glm::vec2 centre, int pixels, glm::vec4 color,
                 GlyphAtlas& atlas);
    void AddText(const Engine::UiDrawItem& item, const Engine::TextMeasurer& measure, FontSet& fonts,
                 GlyphAtlas& atlas);
    void AddQuad(glm::vec2 min, glm::vec2 max, glm::vec2 uvMin, glm::vec2 uvMax, glm::vec4 color,
                 float radius, float mode, glm::vec2 sector, const UiDress& dress = {});
    void Flush();
    // The state the UI batch draws with.
    void BeginBatch(const GlyphAtlas& atlas);

    // The programs by the kind of quad; coins and cut sectors are rare, so theirs is built when the
    // first one is drawn.
    enum class Pass { Glyph, Shape, Rich, Any };
    struct Run {
        Pass pass;
        std::size_t first, count;
    };
    static constexpr std::size_t kPasses = 4;
    static ProgramSource SourceOf(Pass pass);
    // The pass whose program draws `pass`'s quads, building it now if it is not yet; when it does not
    // build, that is reported once and its quads are drawn as plain shapes.
    Pass Ready(Pass pass);

    std::array<GlProgram, kPasses> _programs;
    std::array<int, kPasses> _screenUniforms{-1, -1, -1, -1};
    bool _richFailed = false;
    bool _byKind = false;
    unsigned _vao = 0, _vbo = 0;
    glm::ivec2 _drawable{1};
    std::vector<Vertex> _vertices;
    std::vector<Run> _runs;
    ModelPainter _paintModel;
    Engine::UiStyle _style = Engine::UiStyle::Default();
    // Each icon name's id in the atlas; a new style gives its icons new ids, so that nothing drawn
    // for an earlier style is taken for theirs.
    std::map<std::string, std::uint32_t, std::less<>> _iconIds;
    std::uint32_t _nextIconId = 0;
};

}  // namespace Backends
