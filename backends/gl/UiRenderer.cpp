/*
 * Turns the UI draw list into textured or shaded quads and draws them in list order, without a
 * depth test. Draw walks the items; AddImage, AddIcon and AddText append quads through AddQuad,
 * which files them into runs by the kind of shader they need. Flush uploads the pending vertices,
 * draws the runs in order and empties both lists. It has to run before anything that would spoil
 * pending quads or their order: clearing the glyph atlas, or handing a model image to the painter.
 * Init must have succeeded before the first Draw, with the GL context current.
 */
#include "backends/gl/UiRenderer.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <optional>

#include "backends/gl/FontSet.hpp"
#include "backends/gl/GlApi.hpp"
#include "backends/gl/GlyphAtlas.hpp"
#include "backends/gl/IconRasterizer.hpp"
#include "engine/core/Log.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/TextLabel.hpp"
#include "engine/ui/UiSystem.hpp"

namespace Backends {

namespace {

constexpr float kTau = 2.0f * std::numbers::pi_v<float>;
// The mode travels to the shaders as a float in the fourth component of the shape attribute. The
// fragment code compares it with 0.5 and 1.5, halfway between the values, so a new mode needs new
// thresholds there.
constexpr float kModeShape = 0.0f;
constexpr float kModeGlyph = 1.0f;
constexpr float kModeCoin = 2.0f;
constexpr float kWholeTurn = kTau;
constexpr glm::vec2 kWholeShape{0.0f, 7.0f};  // a sweep past a full turn: no sector cut

// The attribute locations here must match those Init sets up. Positions are window pixels with y
// growing upwards: on an 800-pixel-wide screen x = 0, 400 and 800 become -1, 0 and 1. The flat
// outputs are equal at all corners of a quad, so they need no interpolation.
constexpr const char* kVertex = R"(layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aLocal;
layout(location = 2) in vec4 aShape;   // half size, corner radius, mode
layout(location = 3) in vec4 aColor;
layout(location = 4) in vec4 aExtra;   // uv, sector start and sweep (radians)
layout(location = 5) in vec4 aOutline; // outline colour
layout(location = 6) in vec2 aDress;   // edge softness, outline width (pixels)
uniform vec2 uScreen;
out vec2 vLocal;
flat out vec4 vShape;
out vec4 vColor;
out vec2 vUv;
flat out vec2 vSector;
flat out vec4 vOutline;
flat out vec2 vDress;
void main() {
    gl_Position = vec4(aPos / uScreen * 2.0 - 1.0, 0.0, 1.0);
    vLocal = aLocal;
    vShape = aShape;
    vColor = aColor;
    vUv = aExtra.xy;
    vSector = aExtra.zw;
    vOutline = aOutline;
    vDress = aDress;
}
)";

// Glyphs need only their place, colour and atlas position: a small vertex stage builds quicker.
constexpr const char* kGlyphVertex = R"(layout(location = 0) in vec2 aPos;
layout(location = 3) in vec4 aColor;
layout(location = 4) in vec4 aExtra;
uniform vec2 uScreen;
out vec4 vColor;
out vec2 vUv;
void main() {
    gl_Position = vec4(aPos / uScreen * 2.0 - 1.0, 0.0, 1.0);
    vColor = aColor;
    vUv = aExtra.xy;
}
)";

// Each kind of quad has a program of its own: software GL runs every line of a shader on every pixel,
// whichever branch the pixel takes, so glyphs pay for a texture read alone and plain panels for their
// rounded outline alone; only coins and cut sectors pay for the coin's rings and the angle.
constexpr const char* kGlyphFragment = R"(in vec4 vColor;
in vec2 vUv;
uniform sampler2D uAtlas;
out vec4 fragColor;
void main() {
    float a = texture(uAtlas, vUv).r;
    if (a <= 0.0) discard;
    fragColor = vec4(vColor.rgb, vColor.a * a);
}
)";

// A macro, so that the compiler can join it to the literal of kShapeFragment. Edge returns a
// signed distance in pixels, negative inside. With half size (50, 20) and radius 10, the point
// (50, 0) gives q = (10, -10) and d = 10 + 0 - 10 = 0, on the edge; the centre gives q = (-40,
// -10) and d = -20. The step() switches the band off at outline width 0, where the clamp alone
// would still tint the outermost half pixel.
#define TRIMLINE_UI_SHAPE_HEAD                                                                    \
    "in vec2 vLocal;\n"                                                                           \
    "flat in vec4 vShape;\n"                                                                      \
    "in vec4 vColor;\n"                                                                           \
    "flat in vec2 vSector;\n"                                                                     \
    "flat in vec4 vOutline;\n"                                                                    \
    "flat in vec2 vDress;\n"                                                                      \
    "out vec4 fragColor;\n"                                                                       \
    "// The distance to the rounded rectangle's edge, and the colour with its outline band.\n"    \
    "float Edge(out vec3 rgb) {\n"                                                                \
    "    vec2 h = vShape.xy;\n"                                                                   \
    "    float r = min(vShape.z, min(h.x, h.y));\n"                                               \
    "    vec2 q = abs(vLocal) - h + vec2(r);\n"                                                   \
    "    float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;\n"                          \
    "    float band = vOutline.a * step(1e-6, vDress.y) * clamp(0.5 + d + vDress.y, 0.0, 1.0);\n" \
    "    rgb = mix(vColor.rgb, vOutline.rgb, band);\n"                                            \
    "    return d;\n"                                                                             \
    "}\n"

// With softness 1 the alpha falls from 1 at d = -0.5 through 0.5 on the edge to 0 at d = 0.5; with
// softness 8 the same ramp runs from -4 to 4. The max() keeps the divisor at 1 or more.
constexpr const char* kShapeFragment = TRIMLINE_UI_SHAPE_HEAD R"(
void main() {
    vec3 rgb;
    float d = Edge(rgb);
    float a = clamp(0.5 - d / max(vDress.x, 1.0), 0.0, 1.0);
    if (a <= 0.0) discard;
    fragColor = vec4(rgb, vColor.a * a);
}
)";

// The body of the coin and sector program, which the one program for every kind shares.
constexpr const char* kRichBody = R"(    vec3 rgb;
    float d = Edge(rgb);
    float a = clamp(0.5 - d / max(vDress.x, 1.0), 0.0, 1.0);
    if (vShape.w > 1.5) {
        // A coin: a darker rim, an inner ring and a light crescent on its upper left.
        vec2 h = vShape.xy;
        float depth = -d / max(min(h.x, h.y), 1.0);
        float ring = smoothstep(0.2, 0.23, depth) * (1.0 - smoothstep(0.29, 0.32, depth));
        float rim = 1.0 - smoothstep(0.07, 0.1, depth);
        rgb *= 1.0 - 0.2 * max(ring, rim);
        float shine = smoothstep(0.35, 0.6, depth) * (1.0 - smoothstep(0.6, 0.85, depth)) *
                      clamp(dot(normalize(vLocal + 1e-4), vec2(-0.6, 0.8)), 0.0, 1.0);
        rgb = mix(rgb, vec3(1.0), 0.45 * shine);
    }
    if (vSector.y < 6.2831853) {
        float rel = mod(atan(vLocal.y, vLocal.x) - vSector.x, 6.2831853);
        if (rel > vSector.y) a = 0.0;
    }
    if (a <= 0.0) discard;
    fragColor = vec4(rgb, vColor.a * a);
)";

const std::string& RichFragment() {
    // Joined at run time because kRichBody is a variable, not a literal. Being static, the text is
    // put together on the first call and the returned reference stays valid afterwards.
    static const std::string text =
        std::string(TRIMLINE_UI_SHAPE_HEAD) + "void main() {\n" + kRichBody + "}\n";
    return text;
}

// Every kind in one program, for the first frame: glyphs read the atlas, the rest is drawn as a coin's.
const std::string& AnyFragment() {
    // The glyph branch returns before the shared body, which would otherwise cut the letter to a
    // rounded rectangle. A plain shape passes through the coin and sector tests untouched and ends
    // with the same formula as kShapeFragment, so changing one formula means changing the other.
    static const std::string text = std::string(TRIMLINE_UI_SHAPE_HEAD) + R"(in vec2 vUv;
uniform sampler2D uAtlas;
void main() {
    if (vShape.w > 0.5 && vShape.w < 1.5) {
        float g = texture(uAtlas, vUv).r;
        if (g <= 0.0) discard;
        fragColor = vec4(vColor.rgb, vColor.a * g);
        return;
    }
)" + kRichBody + "}\n";
    return text;
}

}  // namespace

// The glyph program's vertex stage reads locations 0, 3 and 4 of the same vertex layout, so one
// vertex array serves all the programs. Any leaves the switch and takes the return at the end.
ProgramSource UiRenderer::SourceOf(Pass pass) {
    switch (pass) {
        case Pass::Glyph:
            return {"UI glyph", kGlyphVertex, kGlyphFragment};
        case Pass::Shape:
            return {"UI shape", kVertex, kShapeFragment};
        case Pass::Rich:
            return {"UI coin and sector", kVertex, RichFragment()};
        case Pass::Any:
            break;
    }
    return {"UI", kVertex, AnyFragment()};
}

// A new Pass must be added here and in SourceOf by hand, and kPasses raised, since it sizes the
// arrays that are indexed by Pass.
std::vector<ProgramSource> UiRenderer::ProgramSources() {
    return {SourceOf(Pass::Any), SourceOf(Pass::Glyph), SourceOf(Pass::Shape), SourceOf(Pass::Rich)};
}

// One corner of a quad, copied to the GPU as it lies in memory. `local` is the offset from the
// quad's centre, `shape` holds half size, radius and mode, `extra` the atlas position and the
// sector, `dress` softness and outline width. A changed field needs the matching change in Init's
// attributes and in the vertex shaders.
struct UiRenderer::Vertex {
    glm::vec2 position;
    glm::vec2 local;
    glm::vec4 shape;
    glm::vec4 color;
    glm::vec4 extra;
    glm::vec4 outline;
    glm::vec2 dress;
};

// Defined here rather than in the header because the vector of Vertex needs the complete type to
// be constructed and destroyed.
UiRenderer::UiRenderer() = default;

// Needs the GL context still current. The handles are 0 until Init has built its program, so a
// renderer that never got that far deletes nothing here.
UiRenderer::~UiRenderer() {
    if (_vbo)
        glDeleteBuffers(1, &_vbo);
    if (_vao)
        glDeleteVertexArrays(1, &_vao);
}

// The program is built before any buffer is made, so a failure returns with `error` filled by
// Build and both handles still 0.
bool UiRenderer::Init(std::string& error) {
    GlProgram& any = _programs[static_cast<std::size_t>(Pass::Any)];
    if (!any.Build(SourceOf(Pass::Any), error))
        return false;
    _screenUniforms[static_cast<std::size_t>(Pass::Any)] = any.Uniform("uScreen");
    any.Use();
    // A sampler setting belongs to the program in use, hence Use() first. It persists, so it is
    // set once; unit 0 is the one BeginBatch binds the atlas to.
    glUniform1i(any.Uniform("uAtlas"), 0);
    glGenVertexArrays(1, &_vao);
    glGenBuffers(1, &_vbo);
    glBindVertexArray(_vao);
    // The buffer must be bound before the attributes are described: the vertex array records for
    // each attribute the buffer bound at that moment.
    glBindBuffer(GL_ARRAY_BUFFER, _vbo);
    const auto attribute = [](unsigned index, int size, std::size_t offset) {
        FloatAttribute(index, size, sizeof(Vertex), offset);
    };
    attribute(0, 2, offsetof(Vertex, position));
    attribute(1, 2, offsetof(Vertex, local));
    attribute(2, 4, offsetof(Vertex, shape));
    attribute(3, 4, offsetof(Vertex, color));
    attribute(4, 4, offsetof(Vertex, extra));
    attribute(5, 4, offsetof(Vertex, outline));
    attribute(6, 2, offsetof(Vertex, dress));
    glBindVertexArray(0);
    return true;
}

// `min` is the lower-left corner in window pixels and takes `uvMin`; a caller that wants a bitmap
// upright swaps the v coordinates itself. Shapes pass zero uvs, since their shader path does not
// read the atlas.
void UiRenderer::AddQuad(glm::vec2 min, glm::vec2 max, glm::vec2 uvMin, glm::vec2 uvMax, glm::vec4 color,
                         float radius, float mode, glm::vec2 sector, const UiDress& dress) {
    const glm::vec2 centre = (min + max) * 0.5f, half = (max - min) * 0.5f;
    // `fx` and `fy` are used as flags: 0 picks the min side, 1 the max side.
    const auto corner = [&](float fx, float fy) {
        const glm::vec2 p{fx ? max.x : min.x, fy ? max.y : min.y};
        const glm::vec2 uv{fx ? uvMax.x : uvMin.x, fy ? uvMax.y : uvMin.y};
        return Vertex{p,
                      p - centre,
                      {half, radius, mode},
                      color,
                      {uv, sector},
                      dress.outlineColor,
                      {dress.softness, dress.outline}};
    };
    // Counter-clockwise from the lower left, drawn as the triangles a-b-c and a-c-d. A quad from
    // (10, 20) to (30, 60) has its centre at (20, 40), so corner a gets the local position (-10,
    // -20) and c gets (10, 20).
    const Vertex a = corner(0, 0), b = corner(1, 0), c = corner(1, 1), d = corner(0, 1);
    // The sweep decides between the plain and the rich program: kWholeShape's 7 is more than a
    // full turn of about 6.28, so an uncut shape stays with the cheaper one.
    const Pass pass = mode == kModeGlyph                           ? Pass::Glyph
                      : mode == kModeCoin || sector.y < kWholeTurn ? Pass::Rich
                                                                   : Pass::Shape;
    // A run starts at the present vertex count, so this must come before the insert below. Two
    // glyphs followed by a panel give the runs {Glyph, 0, 12} and {Shape, 12, 6}.
    if (_runs.empty() || _runs.back().pass != pass)
        _runs.push_back({pass, _vertices.size(), 0});
    _runs.back().count += 6;
    _vertices.insert(_vertices.end(), {a, b, c, a, c, d});
}

// Answers true only for the plain case: a Simple image, no model, no button state, full alpha,
// square and without outline. A square that ends exactly on the drawable's border is enough, since
// the outermost pixel centres lie half a pixel inside it, where the edge ramp already gives alpha
// 1.
bool UiRenderer::CoversScreen(const Engine::UiDrawItem& item, glm::ivec2 drawable) const {
    if (!item.image || !item.image->GetModel().empty() ||
        item.image->GetType() != Engine::ImageType::Simple || item.button != Engine::ButtonState::None ||
        item.Color().a < 1.0f)
        return false;
    const Engine::UiStyle::Look& look = _style.LookOf(item.image->GetSprite());
    if (look.shape != Engine::UiStyle::Shape::Square || look.outline > 0.0f)
        return false;
    const Engine::UiRect rect = item.image->FilledPart(item.screenRect);
    return rect.min.x <= 0.0f && rect.min.y <= 0.0f && rect.Max().x >= static_cast<float>(drawable.x) &&
           rect.Max().y >= static_cast<float>(drawable.y);
}

// The counter is not reset with the names: if the first style used ids 0 to 2, the next one starts
// at 3. Icons the new style lacks lose their id, and AddIcon then draws nothing for them.
void UiRenderer::SetStyle(Engine::UiStyle style) {
    _style = std::move(style);
    _iconIds.clear();
    for (const auto& [name, icon] : _style.icons)
        _iconIds[name] = _nextIconId++;
}

void UiRenderer::AddIcon(const Engine::UiStyle::Look& look, glm::vec2 centre, int pixels, glm::vec4 color,
                         GlyphAtlas& atlas) {
    const auto id = _iconIds.find(look.icon);
    const auto icon = _style.icons.find(look.icon);
    if (id == _iconIds.end() || icon == _style.icons.end() || color.a <= 0.0f)
        return;
    // Clamped before the key is made, so the key names the size really rasterised. An icon asked
    // for at 2 pixels is drawn at 4, and one above the limit is drawn at the limit, not stretched.
    pixels = std::clamp(pixels, 4, GlyphAtlas::kMaxPixelSize);
    const std::uint64_t key = GlyphAtlas::PictureKey(id->second, pixels);
    const GlyphAtlas::Glyph* picture = atlas.FindPicture(key);
    if (!picture) {
        // Kept in a local so that the same bitmap can be offered again after the atlas has been
        // cleared.
        const std::vector<std::uint8_t> coverage = IconRasterizer::Draw(icon->second, pixels);
        picture = atlas.PutPicture(key, {pixels, pixels}, coverage.data());
        if (!picture) {
            // The atlas is full: draw what uses it, start it afresh.
            Flush();
            // Only after the flush: pending quads hold atlas positions of pictures that are about
            // to be dropped.
            atlas.Clear();
            picture = atlas.PutPicture(key, {pixels, pixels}, coverage.data());
        }
    }
    // Still null with the atlas emptied: the icon is left out and the rest of the list goes on.
    if (!picture)
        return;
    // On whole pixels, pixel for pixel.
    const glm::vec2 min = glm::round(centre - glm::vec2(static_cast<float>(pixels) * 0.5f));
    // The quad's lower edge takes uvMax.y, the picture's bottom row, which is why the v
    // coordinates are crossed. A 16-pixel icon centred at x = 100.3 starts at 92.3, rounded to 92,
    // and covers 92 to 108.
    AddQuad(min, min + glm::vec2(static_cast<float>(pixels)), {picture->uvMin.x, picture->uvMax.y},
            {picture->uvMax.x, picture->uvMin.y}, color, 0.0f, kModeGlyph, kWholeShape);
}

void UiRenderer::DrawByKind() {
    // Set before building, so that later calls do nothing and a failed program is not tried again.
    if (_byKind)
        return;
    _byKind = true;
    // Rich is left out because Ready builds it when a run first needs it.
    for (const Pass pass : {Pass::Glyph, Pass::Shape}) {
        GlProgram& program = _programs[static_cast<std::size_t>(pass)];
        std::string error;
        if (!program.Build(SourceOf(pass), error)) {
            // Nothing is marked here: Ready tells the failure by the program's Id() being 0.
            Engine::Log::Error("UI: {}; its quads are drawn by the program for every kind", error);
            continue;
        }
        _screenUniforms[static_cast<std::size_t>(pass)] = program.Uniform("uScreen");
        if (pass == Pass::Glyph) {
            program.Use();
            glUniform1i(program.Uniform("uAtlas"), 0);
        }
    }
}

// Flush asks this for each run, so the answer may change from one flush to the next, but the quads
// need no change: the program for every kind reads the same vertices.
UiRenderer::Pass UiRenderer::Ready(Pass pass) {
    if (!_byKind)
        return Pass::Any;
    if (pass != Pass::Rich)
        return _programs[static_cast<std::size_t>(pass)].Id() != 0 ? pass : Pass::Any;
    GlProgram& rich = _programs[static_cast<std::size_t>(Pass::Rich)];
    // Tried once. After a failure the flag keeps later flushes from compiling and logging again,
    // and Any takes these runs.
    if (rich.Id() == 0 && !_richFailed) {
        std::string error;
        if (rich.Build(SourceOf(Pass::Rich), error)) {
            _screenUniforms[static_cast<std::size_t>(Pass::Rich)] = rich.Uniform("uScreen");
        } else {
            _richFailed = true;
            Engine::Log::Error("UI: {}; coins and cut sectors are drawn as plain shapes", error);
        }
    }
    return _richFailed ? Pass::Any : Pass::Rich;
}

// Adds up to four layers from back to front: shadow, button lip, face, icon. The order of the
// AddQuad calls is what makes each cover the one before.
void UiRenderer::AddImage(const Engine::UiDrawItem& item, GlyphAtlas& atlas) {
    const Engine::Image& image = *item.image;
    if (image.GetVisibleFraction() <= 0.0f)
        return;
    const Engine::UiStyle::Look& look = _style.LookOf(image.GetSprite());
    const bool radial =
        image.GetType() == Engine::ImageType::Filled && image.GetFillMethod() == Engine::FillMethod::Radial;
    glm::vec2 sector = kWholeShape;
    Engine::UiRect rect = item.screenRect;
    if (radial) {
        const Engine::Image::Sector s = image.FilledSector();
        // A sweep of 360 degrees or more, either way, keeps kWholeShape and so avoids the sector
        // test.
        if (std::abs(s.sweepDegrees) < 360.0f) {
            float start = glm::radians(s.startDegrees), sweep = glm::radians(s.sweepDegrees);
            // The shader wants a start and a positive sweep, so a negative one is turned round.
            // Start 30 and sweep -90 degrees become -60 and 90, and the start is then wrapped to
            // 300. A pixel at 330 degrees is 30 past the start and kept; one at 60 is 120 past it
            // and cut.
            if (sweep < 0.0f) {
                start += sweep;
                sweep = -sweep;
            }
            sector = {start - kTau * std::floor(start / kTau), sweep};
        }
    } else {
        // From here on `rect` is the filled part alone, so corner radius, shadow, lip and icon all
        // follow the cut rectangle. A radial fill keeps the whole one.
        rect = image.FilledPart(item.screenRect);
    }
    if (rect.size.x <= 0.0f || rect.size.y <= 0.0f)
        return;
    const float ppu = item.pixelsPerUnit.y;
    const float shortSide = std::min(rect.size.x, rect.size.y);
    float radius = 0.0f;
    switch (look.shape) {
        case Engine::UiStyle::Shape::Square:
            break;
        case Engine::UiStyle::Shape::Rounded:
            // Held to half the short side: a 12-unit radius at 2 pixels per unit is 24, but on a
            // panel 40 pixels high it becomes 20.
            radius = std::min(look.cornerRadius * ppu, shortSide * 0.5f);
            break;
        case Engine::UiStyle::Shape::Ellipse:
        // A square rectangle becomes a circle; one of 100 by 40 gets radius 20, straight long
        // sides with round ends.
        case Engine::UiStyle::Shape::Coin:
            radius = shortSide * 0.5f;
            break;
    }
    const float mode = look.shape == Engine::UiStyle::Shape::Coin ? kModeCoin : kModeShape;
    const Engine::UiStyle::ButtonFace face = _style.FaceFor(item.button, item.Color());
    // Both are lengths downwards: y grows upwards, so they are subtracted from the rectangle.
    const glm::vec2 down{0.0f, face.offset * ppu};
    const glm::vec2 lip{0.0f, face.lip * ppu};
    // See-through panels cast none: it would only darken what shows through them.
    if (look.shadow && item.button != Engine::ButtonState::Disabled && face.color.a >= 0.9f) {
        const Engine::UiStyle::Shadow& shadow = _style.shadow;
        const float soft = std::max(1.0f, shadow.softness * ppu);
        // The shadow is set below the lip, and follows the face's own shift by half.
        const glm::vec2 at = shadow.offset * ppu - lip - down * 0.5f;
        glm::vec4 color = shadow.color;
        color.a *= face.color.a;
        // Grown by half the softness on each side, with the radius grown alike to keep the corners
        // concentric. With softness 8 the quad is 4 pixels larger all round, and the ramp reaches
        // full strength 4 pixels in, on the outline of the ungrown shape.
        AddQuad(rect.min + at - glm::vec2(soft * 0.5f), rect.Max() + at + glm::vec2(soft * 0.5f),
                glm::vec2(0.0f), glm::vec2(0.0f), color, radius + soft * 0.5f, kModeShape, sector, {soft});
    }
    // The same shape lowered by the lip, so only the strip below the face stays visible. The lip
    // does not move with `down`: with a lip of 6 pixels, a face shifted by 4 leaves 2 of them
    // showing.
    if (face.lip > 0.0f)
        AddQuad(rect.min - lip, rect.Max() - lip, glm::vec2(0.0f), glm::vec2(0.0f), face.lipColor, radius,
                kModeShape, sector);
    UiDress dress;
    if (look.outline > 0.0f) {
        dress.outline = look.outline * ppu;
        dress.outlineColor = look.outlineColor;
    }
    AddQuad(rect.min - down, rect.Max() - down, glm::vec2(0.0f), glm::vec2(0.0f), face.color, radius, mode,
            sector, dress);
    if (!look.icon.empty()) {
        glm::vec4 color = look.iconColor;
        color.a *= face.color.a;
        // `iconAt` is a fraction of the rectangle from its lower left, (0.5, 0.5) being the
        // middle, and the icon shifts with the face. Its size is a fraction of the short side: 0.5
        // on an 80 by 40 panel gives 20 pixels.
        AddIcon(look, rect.min - down + rect.size * look.iconAt,
                static_cast<int>(std::lround(shortSide * look.iconSize)), color, atlas);
    }
}

void UiRenderer::AddText(const Engine::UiDrawItem& item, const Engine::TextMeasurer& measure, FontSet& fonts,
                         GlyphAtlas& atlas) {
    const Engine::TextLabel& label = *item.text;
    // Written as a negation so that a NaN size is turned away too.
    if (!(label.GetFontSize() > 0.0f))
        return;
    const Engine::TextLayout& layout = item.Layout(measure);
    // The size the layout chose (smaller than the label's when best fit shrank it).
    const float fontSize = layout.FontSize();
    if (!(fontSize > 0.0f))
        return;
    const std::vector<Engine::TextRun>& runs = label.GetRuns();
    const glm::vec2 ppu = item.pixelsPerUnit;
    const float pixelSize = fontSize * ppu.y;
    const int rasterSize = std::clamp(static_cast<int>(std::lround(pixelSize)), 1, GlyphAtlas::kMaxPixelSize);
    // Glyphs are drawn pixel for pixel, on whole pixels, unless they are larger than the atlas keeps them;
    // the pen positions stay those of the layout either way.
    const bool stretched = pixelSize > static_cast<float>(GlyphAtlas::kMaxPixelSize) + 0.5f;
    // Glyphs above the atlas limit are rasterised at the limit and enlarged. Were the limit 96, a
    // size of 144 would give 1.5, while 96.4 rounds to 96 and is still drawn unscaled.
    const float scale = stretched ? pixelSize / static_cast<float>(rasterSize) : 1.0f;
    // The glyphs' common box centred in the line, as the layout's line height allows.
    const float lineHeight = measure.LineHeight(fontSize, layout.Font());
    const float ascent = fonts.Ascent() * fontSize, descent = fonts.Descent() * fontSize;
    // The height of the baseline above the line's bottom, with `descent` negative. A line height
    // of 30, ascent 20 and descent -5 give (30 - 25) / 2 + 5 = 7.5, so the glyph box runs from 2.5
    // to 27.5.
    const float baselineInLine = (lineHeight - (ascent - descent)) * 0.5f - descent;

    // Headings first lay down their shadow, then their glyphs over it.
    const bool heading = label.GetFont() == FontSet::kDisplayFamily && _style.textShadow.color.a > 0.0f;
    // Pass 0 is the shadow, pass 1 the text itself; labels without a shadow start at 1. All spans
    // get their shadow first, so no shadow falls on a neighbouring span's glyphs.
    for (int pass = heading ? 0 : 1; pass < 2; ++pass) {
        // The shadow offset is given for font size 100, so size 50 gets half of it. Rounding keeps
        // the shadow's glyphs on whole pixels as well.
        const glm::vec2 shift =
            pass == 0 ? glm::round(_style.textShadow.offset * ppu * (fontSize / 100.0f)) : glm::vec2(0.0f);
        for (const Engine::TextLayout::Span& span : layout.Spans()) {
            const Engine::TextRun& run = runs[span.run];
            glm::vec4 color = item.RunColor(run);
            // Skipping a span does not move the others, since each starts at its own span.x.
            if (color.a <= 0.0f)
                continue;
            if (pass == 0)
                color = glm::vec4(glm::vec3(_style.textShadow.color), _style.textShadow.color.a * color.a);
            const Engine::TextLayout::Line& line = layout.Lines()[span.line];
            const std::string_view text =
                std::string_view(run.text).substr(span.begin, span.end - span.begin);
            // Rounded once per line, so its glyphs share one pixel row; the shift is already whole
            // and can be added afterwards.
            const float baseline =
                std::round(item.screenRect.min.y + (line.y + baselineInLine) * ppu.y) + shift.y;
            // The pen counts in layout units, so the pixel shift is divided by the scale it is
            // multiplied with again below.
            float pen = span.x + shift.x / ppu.x;
            for (std::size_t i = 0; i < text.size();) {
                char32_t cp;
                // Moves `i` past the bytes of one character; the loop has no other step.
                i += Engine::Utf8Next(text, i, cp);
                const int font = fonts.FontFor(cp, layout.Font());
                // The advance is kept unrounded and only the drawn position is rounded, so errors
                // do not add up: at one pixel per unit, advances of 7.4 put the pen at 0, 7.4 and
                // 14.8, drawn at 0, 7 and 15.
                const float advance = fonts.Advance(font, cp) * fontSize;
                const GlyphAtlas::Glyph* glyph = atlas.Get(fonts, font, cp, rasterSize);
                if (!glyph) {
                    // The atlas is full: draw what uses it, start it afresh.
                    Flush();
                    // Quads already queued point into the old atlas, so this must follow the
                    // flush. The glyph is then fetched again into the empty atlas.
                    atlas.Clear();
                    glyph = atlas.Get(fonts, font, cp, rasterSize);
                }
                // A glyph with no bitmap, or one still not available, adds no quad, but the pen
                // moves on below.
                if (glyph && glyph->size.x > 0) {
                    float x =
                        item.screenRect.min.x + pen * ppu.x + static_cast<float>(glyph->bearing.x) * scale;
                    // bearing.y is the height of the bitmap's top above the baseline, in raster
                    // pixels, hence the scale.
                    float top = baseline + static_cast<float>(glyph->bearing.y) * scale;
                    if (!stretched) {
                        x = std::round(x);
                        top = std::round(top);
                    }
                    const glm::vec2 size = glm::vec2(glyph->size) * scale;
                    // The bitmap's top row is at uvMin.y.
                    AddQuad({x, top - size.y}, {x + size.x, top}, {glyph->uvMin.x, glyph->uvMax.y},
                            {glyph->uvMax.x, glyph->uvMin.y}, color, 0.0f, kModeGlyph, kWholeShape);
                }
                pen += advance;
            }
        }
    }
}

// Needs the state of BeginBatch, the vertex array above all. With nothing pending it makes no GL
// call.
void UiRenderer::Flush() {
    if (_vertices.empty())
        return;
    // The vertex array does not hold this binding, so it is made anew before each upload.
    glBindBuffer(GL_ARRAY_BUFFER, _vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(_vertices.size() * sizeof(Vertex)),
                 _vertices.data(), GL_STREAM_DRAW);
    // Runs of one kind in the order they came, each with its program: what comes later covers what
    // came before, as in one draw.
    std::optional<Pass> current;
    for (const Run& run : _runs) {
        const Pass pass = Ready(run.pass);
        // Compared after Ready, so neighbouring runs that share a program do not switch. `current`
        // starts empty and differs from any pass, so the first run selects its program.
        if (pass != current) {
            const auto index = static_cast<std::size_t>(pass);
            _programs[index].Use();
            // Uniforms belong to a program and the drawable may have been resized, so the size is
            // set at each switch.
            glUniform2f(_screenUniforms[index], static_cast<float>(_drawable.x),
                        static_cast<float>(_drawable.y));
            current = pass;
        }
        glDrawArrays(GL_TRIANGLES, static_cast<GLint>(run.first), static_cast<GLsizei>(run.count));
    }
    // Both go together, as the runs index into the vertices. clear() keeps the capacity for the
    // next batch.
    _vertices.clear();
    _runs.clear();
}

void UiRenderer::BeginBatch(const GlyphAtlas& atlas) {
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    // Alpha has factors of its own so that it builds up as coverage: 0.5 drawn over an opaque 1
    // gives 0.5 + 1 * 0.5 = 1. With the colour factors it would drop to 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, atlas.Texture());
    glBindVertexArray(_vao);
}

void UiRenderer::Draw(const std::vector<Engine::UiDrawItem>& items, const Engine::TextMeasurer& measure,
                      FontSet& fonts, GlyphAtlas& atlas, glm::ivec2 drawable) {
    if (items.empty())
        return;
    // At least 1 by 1, because the vertex shaders divide by it.
    _drawable = glm::max(drawable, glm::ivec2(1));
    BeginBatch(atlas);
    for (const Engine::UiDrawItem& item : items) {
        if (item.image && !item.image->GetModel().empty()) {
            if (!_paintModel)
                continue;
            const glm::vec4 color = item.Color();
            if (color.a <= 0.0f)
                continue;
            // Draws what came earlier in the list first, so the model lands on top of it.
            Flush();
            _paintModel(*item.image, item.screenRect.min, item.screenRect.size, color);
            // The painter is free to change the GL state, so the batch's own is set up again.
            BeginBatch(atlas);
        } else if (item.image) {
            AddImage(item, atlas);
        } else if (item.text) {
            AddText(item, measure, fonts, atlas);
        }
    }
    Flush();
    glBindVertexArray(0);
    // Depth writes come back on because clearing the depth buffer obeys this mask too. The depth
    // test stays off and blending on, so whoever draws next sets those itself.
    glDepthMask(GL_TRUE);
}

}  // namespace Backends
