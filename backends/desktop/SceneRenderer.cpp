/*
 * Draws the 3D scene of the running program with OpenGL 3.3: solid shapes first, then see-through
 * shapes, then particles and world-space text as one batch of sprites. Draw empties the per-frame
 * lists, Collect walks the game objects and fills them through AddMesh and AddText, and DrawMeshes
 * turns a list of shapes into instance data and draws it run by run. DrawModelPicture paints a
 * single model into a rectangle over the same mesh path and borrows the solid list, so it must not
 * run between Draw's collecting and drawing. Init has to succeed, with a GL context current,
 * before anything is drawn.
 */
#include "backends/desktop/SceneRenderer.hpp"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <functional>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <limits>
#include <optional>

#include "backends/desktop/FontSet.hpp"
#include "backends/desktop/GlyphAtlas.hpp"
#include "backends/desktop/MeshBuilder.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Runtime.hpp"
#include "engine/media/ParticleEffect.hpp"
#include "engine/media/TextMesh.hpp"
#include "engine/ui/TextLayout.hpp"

namespace Backends {

namespace {

// The mode travels in each sprite vertex and the fragment shader splits at 0.5. It also decides
// what the uv means: for a dot the place in the quad from -1 to 1, for a glyph the place in the
// atlas.
constexpr float kModeDot = 0.0f;
constexpr float kModeGlyph = 1.0f;
// World labels are rasterized at this one size whatever their fontSize, and the quads do the
// scaling, so a label that grows or comes nearer asks for no new atlas entries.
constexpr int kWorldGlyphPixels = 64;

// The locations must agree with the attribute setup in Init and DrawMeshes. A matrix takes one
// location per column, so iModel fills 2 to 5 and iNormal 7 to 9, with the colour between them.
constexpr const char* kMeshVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in mat4 iModel;   // per instance, locations 2 to 5
layout(location = 6) in vec4 iColor;
layout(location = 7) in mat3 iNormal;  // locations 7 to 9
uniform mat4 uViewProj;
out vec3 vNormal;
out vec3 vWorld;
flat out vec4 vColor;
void main() {
    vec4 world = iModel * vec4(aPos, 1.0);
    vWorld = world.xyz;
    vNormal = iNormal * aNormal;
    vColor = iColor;
    gl_Position = uViewProj * world;
}
)";

// One sun, a sky-coloured ambient, a touch of shine; surfaces are lit from the side facing the viewer,
// so open shapes (planes) and mirrored transforms look right from both sides. Far surfaces fade into
// the sky colour.
constexpr const char* kMeshFragment = R"(#version 330 core
in vec3 vNormal;
in vec3 vWorld;
flat in vec4 vColor;
uniform vec3 uLightDir;
uniform vec3 uEye;
uniform vec3 uFogColor;
out vec4 fragColor;
void main() {
    vec3 toEye = normalize(uEye - vWorld);
    vec3 n = normalize(vNormal);
    if (dot(n, toEye) < 0.0) n = -n;
    float diffuse = max(dot(n, -uLightDir), 0.0);
    vec3 h = normalize(toEye - uLightDir);
    float shine = pow(max(dot(n, h), 0.0), 32.0) * 0.2;
    vec3 lit = vColor.rgb * (0.42 + 0.58 * diffuse) + vec3(shine);
    float fog = clamp((length(uEye - vWorld) - 80.0) / 220.0, 0.0, 0.7);
    fragColor = vec4(mix(lit, uFogColor, fog), vColor.a);
}
)";

// Positions arrive in world space, since AddText and Collect transform the corners on the CPU;
// only the camera's matrix is left to apply.
constexpr const char* kSpriteVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in float aMode;
uniform mat4 uViewProj;
out vec2 vUv;
out vec4 vColor;
flat out float vMode;
void main() {
    gl_Position = uViewProj * vec4(aPos, 1.0);
    vUv = aUv;
    vColor = aColor;
    vMode = aMode;
}
)";

// A dot is solid up to 0.45 of its radius and fades to nothing at 1: at 0.725, halfway, its alpha
// is 0.5. The quad's corners lie about 1.41 from the middle and are discarded.
constexpr const char* kSpriteFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
flat in float vMode;
uniform sampler2D uAtlas;
out vec4 fragColor;
void main() {
    float a = vMode > 0.5 ? texture(uAtlas, vUv).r : 1.0 - smoothstep(0.45, 1.0, length(vUv));
    if (a <= 0.0) discard;
    fragColor = vec4(vColor.rgb, vColor.a * a);
}
)";

// The way the light travels, not the way to the sun, which is why the shader negates it. It must
// have unit length, as the shader uses it in dot products without normalizing.
const glm::vec3 kLightDirection = glm::normalize(glm::vec3(0.35f, -1.0f, 0.45f));

// The name and the play count fix the seed, so the frames of one play agree on their particles
// while the next play gets other ones. Two effects on objects of the same name with equal play
// counts share a seed.
std::uint64_t EffectSeed(const Engine::ParticleEffect& effect) {
    const std::uint64_t name = std::hash<std::string>{}(effect.GetGameObject().GetName());
    return name * 0x9E3779B97F4A7C15ULL + static_cast<std::uint64_t>(effect.GetPlayCount());
}

}  // namespace

// ---------------------------------------------------------------- camera

glm::mat4 SceneCamera::View() const {
    // The columns of the rotation are the camera's axes in the world: 0 is right, 1 is up and 2 is
    // forward. The view is left-handed, so depth in view space grows away from the eye.
    return glm::lookAtLH(position, position + rotation[2], rotation[1]);
}

// The field of view is the vertical one, and aspect is width over height. The NO form maps depth
// to -1 to 1, as OpenGL's clip space has it by default.
glm::mat4 SceneCamera::Projection(float aspect) const {
    return glm::perspectiveLH_NO(glm::radians(fieldOfViewDegrees), aspect, nearPlane, farPlane);
}

// A null camera is allowed and leaves the defaults of SceneCamera in place; Draw relies on this
// when no camera is enabled.
SceneCamera SceneCamera::From(const Engine::Camera* camera) {
    SceneCamera view;
    if (camera) {
        const Engine::Transform& t = camera->GetTransform();
        view.position = t.GetPosition();
        view.rotation = glm::mat3_cast(t.GetRotation());
        view.fieldOfViewDegrees = camera->GetFieldOfView();
        view.nearPlane = camera->GetNearClipPlane();
        view.farPlane = camera->GetFarClipPlane();
    }
    return view;
}

// ---------------------------------------------------------------- renderer

SceneRenderer::SceneRenderer() = default;

// Deleting needs the GL context that made these objects to be current still, so the renderer has
// to go before the context does. Names that are zero are passed over.
SceneRenderer::~SceneRenderer() {
    for (GpuMesh& m : _meshes) {
        if (m.vao)
            glDeleteVertexArrays(1, &m.vao);
        if (m.vbo)
            glDeleteBuffers(1, &m.vbo);
        if (m.ibo)
            glDeleteBuffers(1, &m.ibo);
    }
    if (_spriteVao)
        glDeleteVertexArrays(1, &_spriteVao);
    if (_spriteVbo)
        glDeleteBuffers(1, &_spriteVbo);
    if (_instanceVbo)
        glDeleteBuffers(1, &_instanceVbo);
}

// Meant to be called once, since each call makes new GL names. When a shader program fails to
// build, it returns false with the reason in error, before any buffer is created.
bool SceneRenderer::Init(std::string& error) {
    if (!_meshProgram.Build("mesh", kMeshVertex, kMeshFragment, error) ||
        !_spriteProgram.Build("sprite", kSpriteVertex, kSpriteFragment, error))
        return false;
    glGenBuffers(1, &_instanceVbo);
    // The position in _meshes is the value of the enum, and DrawMeshes picks a shape's buffers by
    // the same cast. The array's size and the enum's values have to stay in step.
    for (std::size_t i = 0; i < _meshes.size(); ++i) {
        const MeshData data = MeshBuilder::Build(static_cast<Engine::PrimitiveMesh>(i), 32);
        GpuMesh& m = _meshes[i];
        glGenVertexArrays(1, &m.vao);
        glGenBuffers(1, &m.vbo);
        glGenBuffers(1, &m.ibo);
        // The vertex array has to be bound first: it records the index buffer bound from here on
        // and, for each attribute, the buffer that is bound when its pointer is set.
        glBindVertexArray(m.vao);
        glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(MeshVertex)),
                     data.vertices.data(), GL_STATIC_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(data.indices.size() * sizeof(std::uint32_t)),
                     data.indices.data(), GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                              reinterpret_cast<const void*>(offsetof(MeshVertex, position)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                              reinterpret_cast<const void*>(offsetof(MeshVertex, normal)));
        m.count = static_cast<int>(data.indices.size());
        glBindBuffer(GL_ARRAY_BUFFER, _instanceVbo);
        // These are the per-instance attributes; the divisor of 1 moves them on once per instance
        // instead of once per vertex. Their pointers are left to DrawMeshes, because they change
        // with every run.
        for (GLuint location = 2; location <= 9; ++location) {
            glEnableVertexAttribArray(location);
            glVertexAttribDivisor(location, 1);
        }
    }
    glGenVertexArrays(1, &_spriteVao);
    glGenBuffers(1, &_spriteVbo);
    glBindVertexArray(_spriteVao);
    glBindBuffer(GL_ARRAY_BUFFER, _spriteVbo);
    // The indexes used below are the layout locations of kSpriteVertex, and each offset comes from
    // SpriteVertex, so a change to either needs the other changed too.
    const auto attribute = [](unsigned index, int size, std::size_t offset) {
        FloatAttribute(index, size, sizeof(SpriteVertex), offset);
    };
    attribute(0, 3, offsetof(SpriteVertex, position));
    attribute(1, 2, offsetof(SpriteVertex, uv));
    attribute(2, 4, offsetof(SpriteVertex, color));
    attribute(3, 1, offsetof(SpriteVertex, mode));
    glBindVertexArray(0);
    // glUniform1i acts on the program in use, hence Use comes first. The value stays with the
    // program, so texture unit 0 is set once here and Draw only binds the atlas there.
    _spriteProgram.Use();
    glUniform1i(_spriteProgram.Uniform("uAtlas"), 0);
    return true;
}

// Puts one shape into the solid or the see-through list by its alpha: 1 and above is solid, less
// is see-through, and 0 or below is dropped.
void SceneRenderer::AddMesh(Engine::PrimitiveMesh mesh, const glm::mat4& model, glm::vec4 color,
                            const glm::mat4& view) {
    if (color.a <= 0.0f)
        return;
    // The fourth column of the model matrix is the shape's origin, so the depth is that of the
    // origin alone. With a camera at the world's origin looking along +z, a shape at z = 5 gets
    // depth 5. Only the see-through list is sorted by it.
    const float depth = (view * model[3]).z;
    (color.a < 1.0f ? _transparent : _opaque).push_back({mesh, model, color, depth});
}

// Lays the label out in the local XY plane of its object, places it round the object's origin by
// its alignment, and appends two triangles per visible glyph, already in world space, to _sprites.
void SceneRenderer::AddText(const Engine::TextMesh& label, const glm::mat4& model, FontSet& fonts,
                            GlyphAtlas& atlas) {
    // Written as a negated comparison so that a fontSize that is not a number is turned away along
    // with zero and negative ones.
    if (label.text.empty() || label.color.a <= 0.0f || !(label.fontSize > 0.0f))
        return;
    // fontSize is the line height; glyph pixels map to local units by this factor.
    const float em = label.fontSize / std::max(fonts.LineHeight(), 1e-3f);
    // With a fontSize of 1.2 and a LineHeight of 1.2, em is 1 and a pixel is 1/64 of a unit, so a
    // glyph 32 pixels wide covers half a unit.
    const float unitsPerPixel = em / static_cast<float>(kWorldGlyphPixels);
    std::vector<std::string_view> lines;
    // Empty lines are kept because they take up height: "a\n\nb" gives three lines, and a trailing
    // newline adds an empty last one.
    for (std::string_view rest = label.text;;) {
        const auto nl = rest.find('\n');
        lines.push_back(rest.substr(0, nl));
        if (nl == std::string_view::npos)
            break;
        rest.remove_prefix(nl + 1);
    }
    const float blockHeight = label.fontSize * static_cast<float>(lines.size());
    // Alignments are numbered row by row, three to a row. Value 5 gives row 1 and column 2: the
    // block is centred vertically and each line ends at the origin.
    const int row = static_cast<int>(label.alignment) / 3, column = static_cast<int>(label.alignment) % 3;
    // Height of the block's upper edge above the origin. Three lines of fontSize 1 give 0 for row
    // 0 (the text hangs below), 1.5 for row 1 and 3 for row 2 (the text stands on the origin).
    const float top = row == 0 ? 0.0f : row == 1 ? blockHeight * 0.5f : blockHeight;
    // How far the baseline lies below the top of its line, with the spare height split evenly
    // above and below. Descent is negative below the baseline: fontSize 1.2, em 1, ascent 0.9 and
    // descent -0.2 give (1.2 - 1.1) / 2 + 0.9 = 0.95.
    const float baselineInLine =
        (label.fontSize - (fonts.Ascent() - fonts.Descent()) * em) * 0.5f + fonts.Ascent() * em;
    for (std::size_t l = 0; l < lines.size(); ++l) {
        const float width = fonts.TextWidth(lines[l]) * em;
        // Each line is placed by its own width, so the lines of a centred label are centred one by
        // one.
        float pen = column == 0 ? 0.0f : column == 1 ? -width * 0.5f : -width;
        const float baseline = top - label.fontSize * static_cast<float>(l) - baselineInLine;
        for (std::size_t i = 0; i < lines[l].size();) {
            char32_t cp;
            i += Engine::Utf8Next(lines[l], i, cp);
            const int font = fonts.FontFor(cp);
            const GlyphAtlas::Glyph* glyph = atlas.Get(fonts, font, cp, kWorldGlyphPixels);
            if (!glyph) {
                // Glyphs gathered so far point into the old atlas: this frame's labels may show wrong
                // letters once; the next frame builds them again.
                atlas.Clear();
                glyph = atlas.Get(fonts, font, cp, kWorldGlyphPixels);
            }
            // Characters without ink, such as blanks, and glyphs the emptied atlas still could not
            // give get no quad, but the pen moves on for them all the same.
            if (glyph && glyph->size.x > 0) {
                // The bearing leads from the pen on the baseline to the upper left corner of the
                // ink, so x0 and y1 come first and the size is then taken rightwards and
                // downwards.
                const float x0 = pen + static_cast<float>(glyph->bearing.x) * unitsPerPixel;
                const float y1 = baseline + static_cast<float>(glyph->bearing.y) * unitsPerPixel;
                const float x1 = x0 + static_cast<float>(glyph->size.x) * unitsPerPixel;
                const float y0 = y1 - static_cast<float>(glyph->size.y) * unitsPerPixel;
                const auto at = [&](float x, float y) {
                    return glm::vec3(model * glm::vec4(x, y, 0.0f, 1.0f));
                };
                // The atlas rows run downwards while the label's y runs upwards, so the lower
                // corners take uvMax.y and the upper ones uvMin.y.
                const SpriteVertex a{at(x0, y0), {glyph->uvMin.x, glyph->uvMax.y}, label.color, kModeGlyph};
                const SpriteVertex b{at(x1, y0), {glyph->uvMax.x, glyph->uvMax.y}, label.color, kModeGlyph};
                const SpriteVertex c{at(x1, y1), {glyph->uvMax.x, glyph->uvMin.y}, label.color, kModeGlyph};
                const SpriteVertex d{at(x0, y1), {glyph->uvMin.x, glyph->uvMin.y}, label.color, kModeGlyph};
                _sprites.insert(_sprites.end(), {a, b, c, a, c, d});
            }
            pen += fonts.Advance(font, cp) * em;
        }
    }
}

// Fills the lists from the components of the objects the runtime hands over. The order in which
// the sprites are collected here is also the order in which they are drawn.
void SceneRenderer::Collect(Engine::Runtime& runtime, const glm::mat4& view, const SceneCamera& camera,
                            FontSet& fonts, GlyphAtlas& atlas) {
    const double now = runtime.GetTime().GameTime();
    const glm::vec3 right = camera.rotation[0], up = camera.rotation[1];
    runtime.ForEachObject(
        [&](Engine::GameObject& object) {
            bool haveMatrix = false;
            glm::mat4 model(1.0f);
            // The matrix is worked out on first use and at most once per object, so objects with
            // nothing to draw do not pay for it. The reference points to a local and holds only
            // within this callback.
            const auto world = [&]() -> const glm::mat4& {
                if (!haveMatrix) {
                    model = object.GetTransform().LocalToWorldMatrix();
                    haveMatrix = true;
                }
                return model;
            };
            for (const auto& component : object.GetComponentList()) {
                if (!component->IsAlive())
                    continue;
                if (const auto* renderer = dynamic_cast<const Engine::MeshRenderer*>(component.get())) {
                    if (!renderer->IsVisible())
                        continue;
                    const glm::vec4 color = renderer->GetMaterialColor();
                    // A primitive comes first, then a model found by name. A mesh that is neither
                    // is drawn as a box in its own colour, so that an object with an unknown mesh
                    // still shows in the scene.
                    if (const auto primitive = renderer->GetPrimitive()) {
                        AddMesh(*primitive, world(), color, view);
                    } else if (const Model* m = _models.Find(runtime.GetResources(), renderer->mesh)) {
                        // A part's transform is relative to the model, so the object's matrix goes
                        // on the left; each part becomes a draw of its own and is sorted by its
                        // own depth.
                        for (const ModelPart& part : m->parts)
                            AddMesh(part.mesh, world() * part.transform, part.ColorUnder(color), view);
                    } else {
                        AddMesh(Engine::PrimitiveMesh::Box, world(), color, view);
                    }
                } else if (const auto* effect =
                               dynamic_cast<const Engine::ParticleEffect*>(component.get())) {
                    if (!effect->IsActiveAndEnabled() || !effect->HasLiveParticles())
                        continue;
                    EmitterState state;
                    state.playTime = effect->GetPlayTime();
                    state.stopTime = effect->GetStopTime();
                    state.rate = effect->rate;
                    state.burst = effect->burst;
                    state.lifetime = effect->lifetime;
                    state.size = effect->size;
                    state.speed = effect->speed;
                    state.gravity = effect->gravity;
                    state.color = effect->color;
                    state.seed = EffectSeed(*effect);
                    // The buffer is shared by all effects and must be emptied for each, or the
                    // particles of the one before would be drawn again.
                    _particles.clear();
                    // Only the object's position is passed on; its rotation and scale do not reach
                    // the particles.
                    SimulateParticles(state, glm::vec3(world()[3]), now, kParticlesPerEffect, _particles);
                    for (const Particle& p : _particles) {
                        // Half the particle's size along the camera's own axes, which turns each
                        // quad to face the viewer however the object is rotated.
                        const glm::vec3 r = right * (p.size * 0.5f), u = up * (p.size * 0.5f);
                        const SpriteVertex a{p.position - r - u, {-1, -1}, p.color, kModeDot};
                        const SpriteVertex b{p.position + r - u, {1, -1}, p.color, kModeDot};
                        const SpriteVertex c{p.position + r + u, {1, 1}, p.color, kModeDot};
                        const SpriteVertex d{p.position - r + u, {-1, 1}, p.color, kModeDot};
                        _sprites.insert(_sprites.end(), {a, b, c, a, c, d});
                    }
                } else if (const auto* text = dynamic_cast<const Engine::TextMesh*>(component.get())) {
                    if (text->IsVisible())
                        AddText(*text, world(), fonts, atlas);
                }
            }
            return true;
        },
        false);
}

// Draws the shapes in the order given. Depth test, depth writes and blending are the caller's
// business; this sets only the program, the uniforms, the buffers and the instance attributes.
void SceneRenderer::DrawMeshes(const std::vector<MeshDraw>& draws, const glm::mat4& viewProjection,
                               glm::vec3 eye) {
    _instances.clear();
    _instanceMeshes.clear();
    for (const MeshDraw& d : draws) {
        const glm::mat3 linear(d.model);
        // A shape squashed flat along an axis has no inverse; it shows nothing anyway.
        if (std::abs(glm::determinant(linear)) < 1e-12f)
            continue;
        // The inverse transpose keeps normals upright on their surface under uneven scaling:
        // stretched by 2 along x, the normal (1, 1, 0) becomes (0.5, 1, 0). Skipped shapes are
        // left out of both lists, so that equal indexes in _instances and _instanceMeshes mean the
        // same shape.
        _instances.push_back({d.model, d.color, glm::transpose(glm::inverse(linear))});
        _instanceMeshes.push_back(d.mesh);
    }
    if (_instances.empty())
        return;
    _meshProgram.Use();
    glUniformMatrix4fv(_meshProgram.Uniform("uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProjection));
    glUniform3fv(_meshProgram.Uniform("uLightDir"), 1, glm::value_ptr(kLightDirection));
    glUniform3fv(_meshProgram.Uniform("uEye"), 1, glm::value_ptr(eye));
    const glm::vec3 fog(ClearColor());
    glUniform3fv(_meshProgram.Uniform("uFogColor"), 1, glm::value_ptr(fog));
    glBindBuffer(GL_ARRAY_BUFFER, _instanceVbo);
    // Replaces the whole buffer on each call, so the driver can give it new storage while earlier
    // draws may still be reading the old one.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(_instances.size() * sizeof(Instance)),
                 _instances.data(), GL_STREAM_DRAW);
    // One instanced draw per run of the same shape, in the order given (the see-through ones are sorted).
    for (std::size_t first = 0; first < _instances.size();) {
        // Finds the end of the run, one past its last instance. The shapes A A B A give three
        // draws, 0 to 2, 2 to 3 and 3 to 4; joining the separate A's would break the back-to-front
        // order.
        std::size_t end = first + 1;
        while (end < _instances.size() && _instanceMeshes[end] == _instanceMeshes[first])
            ++end;
        const GpuMesh& mesh = _meshes[static_cast<std::size_t>(_instanceMeshes[first])];
        // Binding a vertex array leaves the GL_ARRAY_BUFFER binding alone, so the instance buffer
        // bound above is still the one the pointers below refer to.
        glBindVertexArray(mesh.vao);
        // GL 3.3 has no base instance: the instance attributes start at this run instead.
        const auto stride = static_cast<GLsizei>(sizeof(Instance));
        // A run that starts at instance 2 starts two whole Instance records into the buffer, so
        // its first instance reads record 2.
        const std::size_t base = first * sizeof(Instance);
        for (GLuint column = 0; column < 4; ++column)
            glVertexAttribPointer(
                2 + column, 4, GL_FLOAT, GL_FALSE, stride,
                reinterpret_cast<const void*>(base + offsetof(Instance, model) + column * sizeof(glm::vec4)));
        glVertexAttribPointer(6, 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(base + offsetof(Instance, color)));
        for (GLuint column = 0; column < 3; ++column)
            glVertexAttribPointer(7 + column, 3, GL_FLOAT, GL_FALSE, stride,
                                  reinterpret_cast<const void*>(base + offsetof(Instance, normal) +
                                                                column * sizeof(glm::vec3)));
        glDrawElementsInstanced(GL_TRIANGLES, mesh.count, GL_UNSIGNED_INT, nullptr,
                                static_cast<GLsizei>(end - first));
        first = end;
    }
}

// Clears neither colour nor depth and sets no viewport, so the caller must have done both. Solid
// shapes go first, because what is blended over them is tested against their depth.
void SceneRenderer::Draw(Engine::Runtime& runtime, glm::ivec2 drawable, FontSet& fonts, GlyphAtlas& atlas) {
    const Engine::Camera* main = runtime.GetMainCamera();
    const SceneCamera camera = SceneCamera::From(main);
    // Said once in the renderer's life, not once a frame.
    if (!main && !_warnedCamera) {
        Engine::Log::Warning(
            "RENDER: no enabled Camera in the running scenes; the scene is seen from the origin along +z");
        _warnedCamera = true;
    }
    // A window with no width or height counts as one pixel here, which keeps the division and the
    // projection finite.
    const float aspect =
        static_cast<float>(std::max(drawable.x, 1)) / static_cast<float>(std::max(drawable.y, 1));
    const glm::mat4 view = camera.View();
    const glm::mat4 viewProjection = camera.Projection(aspect) * view;

    _opaque.clear();
    _transparent.clear();
    _sprites.clear();
    Collect(runtime, view, camera, fonts, atlas);

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    // Planes are open and mirrored transforms turn the winding round, so both sides are drawn and
    // the shader flips the normal instead.
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    // Grouped by shape, so each shape's buffers are bound once.
    std::stable_sort(_opaque.begin(), _opaque.end(),
                     [](const MeshDraw& a, const MeshDraw& b) { return a.mesh < b.mesh; });
    DrawMeshes(_opaque, viewProjection, camera.position);

    glEnable(GL_BLEND);
    // Alpha has factors of its own so that an opaque target stays opaque: half-transparent over
    // alpha 1 gives 0.5 + 0.5 = 1, where the colour factors would give 0.25 + 0.5 = 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // See-through surfaces are still hidden by solid ones, but do not write depth, or one drawn
    // first could cut out another behind it.
    glDepthMask(GL_FALSE);
    // Farthest first, as blending needs it. Shapes of equal depth keep the order in which they
    // were collected.
    std::stable_sort(_transparent.begin(), _transparent.end(),
                     [](const MeshDraw& a, const MeshDraw& b) { return a.depth > b.depth; });
    DrawMeshes(_transparent, viewProjection, camera.position);

    // Dots and glyphs share one draw call, since dots never use the atlas sample. They are not
    // sorted by depth but blended in the order of collecting, over the see-through shapes.
    if (!_sprites.empty()) {
        _spriteProgram.Use();
        glUniformMatrix4fv(_spriteProgram.Uniform("uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProjection));
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, atlas.Texture());
        glBindVertexArray(_spriteVao);
        glBindBuffer(GL_ARRAY_BUFFER, _spriteVbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(_sprites.size() * sizeof(SpriteVertex)),
                     _sprites.data(), GL_STREAM_DRAW);
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(_sprites.size()));
    }
    glBindVertexArray(0);
    // The depth mask also governs glClear, so if it stayed off the next clearing of the depth
    // buffer would do nothing.
    glDepthMask(GL_TRUE);
}

// The box round the rotated picture, taking each part as a cube from -0.5 to 0.5 put through its
// transform. A null model, or one without parts, stands for a single primitive. The cube's corners
// are used whatever the shape, so a rotated ball gets more room than it fills.
std::pair<glm::vec3, glm::vec3> SceneRenderer::PictureBounds(const Model* model, const glm::mat4& rotation) {
    glm::vec3 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
    const auto add = [&](const glm::mat4& m) {
        for (int corner = 0; corner < 8; ++corner) {
            // The three bits of the number choose the signs: corner 5 is binary 101 and gives
            // (0.5, -0.5, 0.5).
            const glm::vec4 c((corner & 1) ? 0.5f : -0.5f, (corner & 2) ? 0.5f : -0.5f,
                              (corner & 4) ? 0.5f : -0.5f, 1.0f);
            const glm::vec3 p(m * c);
            lo = glm::min(lo, p);
            hi = glm::max(hi, p);
        }
    };
    if (model && !model->parts.empty())
        for (const ModelPart& part : model->parts)
            add(rotation * part.transform);
    else
        add(rotation);
    return {lo, hi};
}

// Paints one primitive or model, by name, into a rectangle of drawable pixels. Blending is off, so
// a tint with any alpha above zero gives a solid picture.
void SceneRenderer::DrawModelPicture(const Engine::Resources& resources, const std::string& name,
                                     glm::vec3 rotationDegrees, glm::vec2 min, glm::vec2 size, glm::vec4 tint,
                                     glm::ivec2 drawable) {
    // Grown outwards to whole pixels: min 10.4 and size 20 give 10 to 31.
    const glm::ivec2 lo = glm::ivec2(glm::floor(min)), hi = glm::ivec2(glm::ceil(min + size));
    const glm::ivec2 clippedLo = glm::max(lo, glm::ivec2(0)), clippedHi = glm::min(hi, drawable);
    // Also makes sure that the rectangle has a width and a height above zero, which the aspect
    // below divides by.
    if (clippedHi.x <= clippedLo.x || clippedHi.y <= clippedLo.y || tint.a <= 0.0f)
        return;
    // Names of primitives win over models. Unlike in the scene, an unknown name draws nothing.
    std::optional<Engine::PrimitiveMesh> primitive = Engine::MeshRenderer::ParsePrimitive(name);
    const Model* model = primitive ? nullptr : _models.Find(resources, name);
    if (!primitive && !model)
        return;

    // Read from right to left: the turn about z comes first, then x, then y.
    const glm::vec3 r = glm::radians(rotationDegrees);
    const glm::mat4 rotation = glm::rotate(glm::mat4(1.0f), r.y, glm::vec3(0, 1, 0)) *
                               glm::rotate(glm::mat4(1.0f), r.x, glm::vec3(1, 0, 0)) *
                               glm::rotate(glm::mat4(1.0f), r.z, glm::vec3(0, 0, 1));
    const auto [boxLo, boxHi] = PictureBounds(model, rotation);
    const glm::vec3 centre = (boxLo + boxHi) * 0.5f, extent = glm::max(boxHi - boxLo, glm::vec3(1e-3f));
    // The model is placed round the origin and seen from in front; the box fits the rectangle's shape.
    const glm::vec2 pixels = glm::vec2(hi - lo);
    const float aspect = pixels.x / pixels.y;
    // Whichever of width and height is tighter decides, plus a tenth of margin. An extent of 1 by
    // 1 in 200 by 100 pixels has aspect 2, so halfWidth is max(0.5, 1) * 1.1 = 1.1 and halfHeight
    // 0.55: the height fills the rectangle.
    const float halfWidth = std::max(extent.x * 0.5f, extent.y * 0.5f * aspect) * 1.1f;
    const float halfHeight = halfWidth / aspect;
    // The centred box reaches at most half its diagonal from the origin, so nothing is cut off by
    // the near or far plane.
    const float depth = glm::length(extent) + 1.0f;
    const glm::mat4 projection =
        glm::orthoLH_NO(-halfWidth, halfWidth, -halfHeight, halfHeight, -depth, depth);
    const glm::mat4 place = glm::translate(glm::mat4(1.0f), -centre) * rotation;

    _opaque.clear();
    if (primitive) {
        _opaque.push_back({*primitive, place, tint, 0.0f});
    } else {
        // The parts' own colours are multiplied by the tint, and their alpha is set to 1.
        for (const ModelPart& part : model->parts) {
            const glm::vec4 c = part.ColorUnder(glm::vec4(1.0f));
            _opaque.push_back(
                {part.mesh, place * part.transform, glm::vec4(glm::vec3(c) * glm::vec3(tint), 1.0f), 0.0f});
        }
    }
    std::stable_sort(_opaque.begin(), _opaque.end(),
                     [](const MeshDraw& a, const MeshDraw& b) { return a.mesh < b.mesh; });

    // The viewport takes the full rectangle, so a picture partly off the screen is cut and not
    // squeezed; the scissor takes the clipped one.
    glViewport(lo.x, lo.y, hi.x - lo.x, hi.y - lo.y);
    glEnable(GL_SCISSOR_TEST);
    glScissor(clippedLo.x, clippedLo.y, clippedHi.x - clippedLo.x, clippedHi.y - clippedLo.y);
    glDepthMask(GL_TRUE);
    // The scissor limits this to the picture's own pixels. Without it the scene's depth would hide
    // parts of the model.
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDisable(GL_BLEND);
    // The eye close in front, so that the fog of distant scenery never greys the picture.
    DrawMeshes(_opaque, projection, glm::vec3(0.0f, 0.0f, -depth - 5.0f));
    _opaque.clear();
    glDisable(GL_SCISSOR_TEST);
    // Only the scissor and the viewport are put back. Depth testing stays on and blending off, so
    // whoever draws next has to set the state it needs.
    glViewport(0, 0, drawable.x, drawable.y);
}

}  // namespace Backends
