#include "backends/gl/SceneRenderer.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <functional>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <limits>
#include <optional>

#include "backends/gl/FontSet.hpp"
#include "backends/gl/GlApi.hpp"
#include "backends/gl/GlyphAtlas.hpp"
#include "backends/gl/MeshBuilder.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Resources.hpp"
#include "engine/core/Runtime.hpp"
#include "engine/media/ParticleEffect.hpp"
#include "engine/media/TextMesh.hpp"
#include "engine/ui/TextLayout.hpp"

namespace Backends {

namespace {

constexpr float kModeDot = 0.0f;
constexpr float kModeGlyph = 1.0f;
constexpr float kModePlain = 2.0f;
constexpr int kSkyRows = 24;
// A fast particle's trail: dots this many seconds of its flight apart.
constexpr float kTrailSeconds = 0.025f;
constexpr int kTrailDots = 3;
constexpr float kSkyDepth = 0.99999f;
constexpr int kWorldGlyphPixels = 64;

constexpr const char* kMeshVertex = R"(layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in mat4 iModel;   // per instance, locations 2 to 5
layout(location = 6) in vec4 iColor;
layout(location = 7) in mat3 iNormal;  // locations 7 to 9
layout(location = 10) in vec4 iSurface;
uniform mat4 uViewProj;
out vec3 vNormal;
out vec3 vWorld;
flat out vec4 vColor;
flat out vec4 vSurface;
void main() {
    vec4 world = iModel * vec4(aPos, 1.0);
    vWorld = world.xyz;
    vNormal = iNormal * aNormal;
    vColor = iColor;
    vSurface = iSurface;
    gl_Position = uViewProj * world;
}
)";

// The outlines of the long cylinders (see DrawOutlines): each is a thin quad along a line where the
// surface turns away from the eye, kHalfWidth pixels either side of it in the drawable, so that it
// looks the same at every distance. It gives the fragment stage what the surface's own vertex stage
// gives (a matte surface's sun term too), and how far across the line the pixel lies.
constexpr const char* kOutlineVertex =
    R"(layout(location = 0) in vec3 aPos;     // on the unit cylinder, at y = -0.5 or 0.5
layout(location = 1) in vec3 aNormal;
layout(location = 11) in float aSide;  // which edge of the quad: -1 or 1
layout(location = 2) in mat4 iModel;
layout(location = 6) in vec4 iColor;
layout(location = 7) in mat3 iNormal;
layout(location = 10) in vec4 iSurface;
uniform mat4 uViewProj;
uniform vec3 uLightDir;
uniform vec2 uViewport;
out vec3 vNormal;
out vec3 vWorld;
out float vSun;
out float vAcross;
flat out vec4 vColor;
flat out vec4 vSurface;
// Pixels from the middle of the line to where it has faded out: a little over one, which blends the
// surface's last row of pixels into the sky as softly as a smoothed line of one pixel did.
const float kHalfWidth = 1.25;
// The planes of the view, a little wider than the screen at its sides: a point p in clip space is
// inside where dot(plane, p) >= 0.
const vec4 kView[6] = vec4[6](vec4(-1.0, 0.0, 0.0, 1.1), vec4(1.0, 0.0, 0.0, 1.1), vec4(0.0, -1.0, 0.0, 1.1),
                              vec4(0.0, 1.0, 0.0, 1.1), vec4(0.0, 0.0, 1.0, 1.0), vec4(0.0, 0.0, -1.0, 1.0));
void main() {
    vec4 world = iModel * vec4(aPos, 1.0);
    vec4 far = iModel * vec4(aPos.x, -aPos.y, aPos.z, 1.0);
    vec4 clip = uViewProj * world;
    vec4 farClip = uViewProj * far;
    vNormal = normalize(iNormal * aNormal);
    vSun = -dot(vNormal, uLightDir);
    vColor = iColor;
    vSurface = iSurface;
    // The part of the line in view, from this end (0) to the other (1). Each end is brought to where
    // the line comes into view, so that the quad is never much larger than the screen: a thin quad
    // reaching far past it (or behind the eye) loses its narrow side to the rasteriser's precision.
    float enter = 0.0, leave = 1.0;
    for (int i = 0; i < 6; ++i) {
        float near = dot(kView[i], clip), other = dot(kView[i], farClip);
        if (near < 0.0 && other < 0.0)
            leave = -1.0;
        else if (near < 0.0)
            enter = max(enter, near / (near - other));
        else if (other < 0.0)
            leave = min(leave, near / (near - other));
    }
    if (enter >= leave) {
        // None of it in view: a point that clipping drops.
        vWorld = world.xyz;
        vAcross = 0.0;
        gl_Position = vec4(0.0, 0.0, 2.0, 1.0);
        return;
    }
    vec4 end = mix(clip, farClip, leave);
    world = mix(world, far, enter);
    clip = mix(clip, farClip, enter);
    farClip = end;
    vWorld = world.xyz;
    // How far across the line (in half widths, 1 at the quad's edges), times w: perspective-correct
    // interpolation of it, multiplied by the fragment's 1 / w, comes out linear on the screen, as a
    // distance across a line on the screen must be.
    vAcross = aSide * clip.w;
    // The line's way on the screen, from its end at y = -0.5 to the other, the same at both ends.
    vec2 halfView = 0.5 * uViewport;
    vec2 along = (farClip.xy / farClip.w - clip.xy / clip.w) * halfView * (aPos.y < 0.0 ? 1.0 : -1.0);
    vec2 across = length(along) > 1e-6 ? normalize(vec2(-along.y, along.x)) : vec2(0.0);
    clip.xy += across * (aSide * kHalfWidth) / halfView * clip.w;
    gl_Position = clip;
}
)";

// How a surface's edge fades, a piece of every surface's fragment stage. The outline of a round shape
// (a hair, the tool's handle) fades over its last pixel into what lies behind it: its edge is smooth
// without drawing the scene more than once a pixel. The normals are those of the true curve, so the
// fade ends where it turns away from the eye, a little inside the outline of the triangles, whose
// steps it hides. `facing` is the normal's dot product with the way to the eye, `least` the smallest
// change across a pixel that counts.
constexpr const char* kSurfaceFade = R"(float EdgeFade(float facing, float least) {
    return clamp(facing / max(fwidth(facing), least), 0.0, 1.0);
}
)";
// Skin fills the screen with no edge of its own in view.
constexpr const char* kNoFade = R"(float EdgeFade(float facing, float least) {
    return 1.0;
}
)";
// The outlines' quads: full in the middle of the line, nothing at the quad's edges.
constexpr const char* kOutlineFade = R"(in float vAcross;
float EdgeFade(float facing, float least) {
    return clamp(1.0 - abs(vAcross * gl_FragCoord.w), 0.0, 1.0);
}
)";

// One sun, a sky-coloured ambient, a touch of shine; surfaces are lit from the side facing the viewer,
// so open shapes (planes) and mirrored transforms look right from both sides. Far surfaces fade into
// the horizon's colour. vSurface is (kind, detail, scale, shine): a gloss surface (kind 2) gets a tight
// bright highlight. Skin has a program of its own (below), so that no other pixel pays for its detail.
// Highlights are powers of the half-vector term multiplied out, cheaper than pow() in software GL.
constexpr const char* kMeshFragmentHead = R"(in vec3 vNormal;
in vec3 vWorld;
flat in vec4 vColor;
flat in vec4 vSurface;
uniform vec3 uLightDir;
uniform vec3 uEye;
uniform vec3 uFogColor;
uniform vec3 uFog;  // start, 1 / (end - start), most
uniform float uAmbient;
out vec4 fragColor;
vec4 Fogged(vec3 lit) {
    float fog = min(clamp((length(uEye - vWorld) - uFog.x) * uFog.y, 0.0, 1.0), uFog.z);
    return vec4(mix(lit, uFogColor, fog), vColor.a);
}
)";

constexpr const char* kMeshFragmentMain = R"(void main() {
    vec3 toEye = normalize(uEye - vWorld);
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    float diffuse = max(dot(n, -uLightDir), 0.0);
    float s = max(dot(n, normalize(toEye - uLightDir)), 0.0);
    float s4 = s * s; s4 *= s4;
    float s32 = s4 * s4; s32 *= s32 * s32 * s32;
    float gloss = step(1.5, vSurface.x);
    float shine = mix(0.2 * s32, vSurface.w * s32 * s32 * s4, gloss);
    fragColor = Fogged(vColor.rgb * (uAmbient + (1.0 - uAmbient) * diffuse) + vec3(shine));
    fragColor.a *= EdgeFade(dot(n, toEye), 1e-4);
}
)";

// Plain surfaces (no skin, no gloss) are most of the shapes and the limb under the road: lit by the
// sun alone, without the shine, which spares them normalising three vectors a pixel. The sun's term
// is worked out at the corners (it is linear in the normal, so it comes out the same across the
// face), the side facing the viewer and the fog a pixel. Their outlines fade like those above; the
// fade is a ratio, so neither vector needs to be of unit length.
constexpr const char* kMatteVertex = R"(layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in mat4 iModel;
layout(location = 6) in vec4 iColor;
layout(location = 7) in mat3 iNormal;
uniform mat4 uViewProj;
uniform vec3 uLightDir;
out vec3 vNormal;
out vec3 vWorld;
out float vSun;
flat out vec4 vColor;
void main() {
    vec4 world = iModel * vec4(aPos, 1.0);
    vWorld = world.xyz;
    vNormal = normalize(iNormal * aNormal);
    vSun = -dot(vNormal, uLightDir);
    vColor = iColor;
    gl_Position = uViewProj * world;
}
)";

constexpr const char* kMatteFragmentHead = R"(in vec3 vNormal;
in vec3 vWorld;
in float vSun;
flat in vec4 vColor;
uniform vec3 uEye;
uniform vec3 uFogColor;
uniform vec3 uFog;  // start, 1 / (end - start), most
uniform float uAmbient;
out vec4 fragColor;
)";

constexpr const char* kMatteFragmentMain = R"(void main() {
    vec3 toEye = uEye - vWorld;
    float side = gl_FrontFacing ? 1.0 : -1.0;
    float facing = dot(vNormal, toEye) * side;
    float diffuse = max(vSun * side, 0.0);
    vec3 lit = vColor.rgb * (uAmbient + (1.0 - uAmbient) * diffuse);
    float fog = min(clamp((length(toEye) - uFog.x) * uFog.y, 0.0, 1.0), uFog.z);
    fragColor = vec4(mix(lit, uFogColor, fog), vColor.a * EdgeFade(facing, 1e-6));
}
)";

// Skin: soft blotches and pores from the detail texture laid over the world (its mipmaps soften
// them with distance), broad patches from two waves, light that wraps round its curves, a warm rim
// and a broad sheen. One texture read a pixel: software GL pays dearly for each.
constexpr const char* kSkinFragmentMain = R"(uniform sampler2D uDetail;
// A wave as round as a sine of the same period and phase, from a few multiplies instead of the
// series software GL works out for sin().
float Wave(float x) {
    float t = 4.0 * abs(fract(x * 0.15915494 - 0.25) - 0.5) - 1.0;
    return t * (1.5 - 0.5 * t * t);
}
void main() {
    vec3 toEye = normalize(uEye - vWorld);
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    vec2 p = vWorld.xz * vSurface.z;
    vec2 fine = texture(uDetail, p * 0.22).rg;
    float broad = Wave(p.x * 0.21 + Wave(p.y * 0.13) * 2.0) * Wave(p.y * 0.17 - p.x * 0.05);
    float blotch = 0.5 + broad * 0.3 + (fine.r - 0.5) * 0.6;
    vec3 base = vColor.rgb * (1.0 + vSurface.y * ((blotch - 0.5) * 1.2 - fine.g * 0.7));
    float diffuse = max((dot(n, -uLightDir) + 0.4) / 1.4, 0.0);
    float s = max(dot(n, normalize(toEye - uLightDir)), 0.0);
    float s2 = s * s, s8 = s2 * s2;
    s8 *= s8;
    float edge = 1.0 - max(dot(n, toEye), 0.0);
    vec3 lit = base * (uAmbient + (1.0 - uAmbient) * diffuse) + vec3(s8 * s2 * vSurface.w);
    lit += base * vec3(0.3, 0.1, 0.06) * (edge * edge * edge);
    fragColor = Fogged(lit);
    fragColor.a *= EdgeFade(1.0, 1.0);
}
)";

constexpr const char* kSpriteVertex = R"(layout(location = 0) in vec3 aPos;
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

constexpr const char* kSpriteFragment = R"(in vec2 vUv;
in vec4 vColor;
flat in float vMode;
uniform sampler2D uAtlas;
out vec4 fragColor;
void main() {
    float a = vMode > 1.5 ? 1.0
            : vMode > 0.5 ? texture(uAtlas, vUv).r
                          : 1.0 - smoothstep(0.45, 1.0, length(vUv));
    if (a <= 0.0) discard;
    fragColor = vec4(vColor.rgb, vColor.a * a);
}
)";

// The sky: rows of colours across the screen, laid down before anything else; no texture, no depth.
constexpr const char* kSkyVertex = R"(layout(location = 0) in vec3 aPos;
layout(location = 2) in vec4 aColor;
out vec4 vColor;
void main() {
    gl_Position = vec4(aPos, 1.0);
    vColor = aColor;
}
)";

constexpr const char* kSkyFragment = R"(in vec4 vColor;
out vec4 fragColor;
void main() {
    fragColor = vColor;
}
)";

std::string Joined(std::initializer_list<std::string_view> pieces) {
    std::string text;
    for (const std::string_view piece : pieces)
        text += piece;
    return text;
}

constexpr int kDetailSize = 128;

// The skin's detail texture, tiling: red is soft value noise of two sizes, green a pore in each
// 8 x 8 cell, a little off its centre.
std::vector<std::uint8_t> SkinDetailPixels() {
    const auto hash = [](int x, int y, int salt) {
        std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u +
                          static_cast<std::uint32_t>(y) * 668265263u +
                          static_cast<std::uint32_t>(salt) * 2246822519u;
        h = (h ^ (h >> 13)) * 1274126177u;
        return static_cast<float>((h ^ (h >> 16)) & 0xFFFFu) / 65535.0f;
    };
    const auto noise = [&](float x, float y, int period, int salt) {
        const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
        float fx = x - static_cast<float>(x0), fy = y - static_cast<float>(y0);
        fx = fx * fx * (3.0f - 2.0f * fx);
        fy = fy * fy * (3.0f - 2.0f * fy);
        const auto at = [&](int i, int j) {
            return hash((i % period + period) % period, (j % period + period) % period, salt);
        };
        const float top = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * fx;
        const float bottom = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * fx;
        return top + (bottom - top) * fy;
    };
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(kDetailSize * kDetailSize * 2));
    constexpr int kCell = 8;
    for (int y = 0; y < kDetailSize; ++y)
        for (int x = 0; x < kDetailSize; ++x) {
            const float u = static_cast<float>(x) / kDetailSize, v = static_cast<float>(y) / kDetailSize;
            const float r =
                noise(u * 4.0f, v * 4.0f, 4, 1) * 0.65f + noise(u * 16.0f, v * 16.0f, 16, 2) * 0.35f;
            const int cx = x / kCell, cy = y / kCell;
            const float px = (static_cast<float>(cx) + 0.5f + (hash(cx, cy, 3) - 0.5f) * 0.5f) * kCell;
            const float py = (static_cast<float>(cy) + 0.5f + (hash(cx, cy, 4) - 0.5f) * 0.5f) * kCell;
            const float d = std::hypot(static_cast<float>(x) + 0.5f - px, static_cast<float>(y) + 0.5f - py);
            const float pore = std::clamp((1.6f - d) / 1.0f, 0.0f, 1.0f);
            const std::size_t i = static_cast<std::size_t>((y * kDetailSize + x) * 2);
            pixels[i] = static_cast<std::uint8_t>(std::lround(std::clamp(r, 0.0f, 1.0f) * 255.0f));
            pixels[i + 1] = static_cast<std::uint8_t>(std::lround(pore * 255.0f));
        }
    return pixels;
}

bool IsSkin(const glm::vec4& surface) {
    return surface.x == static_cast<float>(SceneLooks::SurfaceKind::Skin);
}

std::uint64_t EffectSeed(const Engine::ParticleEffect& effect) {
    const std::uint64_t name = std::hash<std::string>{}(effect.GetGameObject().GetName());
    return name * 0x9E3779B97F4A7C15ULL + static_cast<std::uint64_t>(effect.GetPlayCount());
}

}  // namespace

// GL 3.3 and GLES 3.0 have no base instance: the instance attributes are pointed at the run's first
// instance in the instance buffer instead.
void SceneRenderer::PointInstanceAttributes(std::size_t first) {
    const auto stride = static_cast<GLsizei>(sizeof(Instance));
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
    glVertexAttribPointer(10, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(base + offsetof(Instance, surface)));
}

// ---------------------------------------------------------------- camera

glm::mat4 SceneCamera::View() const {
    return glm::lookAtLH(position, position + rotation[2], rotation[1]);
}

glm::mat4 SceneCamera::Projection(float aspect) const {
    return glm::perspectiveLH_NO(glm::radians(fieldOfViewDegrees), aspect, nearPlane, farPlane);
}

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

SceneCamera SceneCamera::Shaken(glm::vec2 offset) const {
    SceneCamera view = *this;
    view.position += rotation[0] * offset.x + rotation[1] * offset.y;
    return view;
}

SceneCamera SceneCamera::Drawn(const Engine::Camera* camera, const SceneLooks& looks, double now) {
    const SceneCamera view = From(camera);
    if (!camera)
        return view;
    const glm::vec2 offset = looks.ShakeAt(now - camera->GetShakeStart());
    return offset == glm::vec2(0.0f) ? view : view.Shaken(offset);
}

// ---------------------------------------------------------------- renderer

ProgramSource SceneRenderer::SourceOf(Shading shading, bool outline) {
    const bool sharp =
        shading == Shading::Skin || shading == Shading::SharpLit || shading == Shading::SharpMatte;
    const char* const fade = outline ? kOutlineFade : sharp ? kNoFade : kSurfaceFade;
    switch (shading) {
        case Shading::Skin:
            return {outline ? "skin outline" : "skin", outline ? kOutlineVertex : kMeshVertex,
                    Joined({kMeshFragmentHead, fade, kSkinFragmentMain})};
        case Shading::Lit:
        case Shading::SharpLit:
            return {outline ? "lit outline"
                    : sharp ? "sharp mesh"
                            : "mesh",
                    outline ? kOutlineVertex : kMeshVertex,
                    Joined({kMeshFragmentHead, fade, kMeshFragmentMain})};
        case Shading::Matte:
        case Shading::SharpMatte:
            break;
    }
    return {outline ? "matte outline"
            : sharp ? "sharp matte"
                    : "matte",
            outline ? kOutlineVertex : kMatteVertex, Joined({kMatteFragmentHead, fade, kMatteFragmentMain})};
}

std::vector<ProgramSource> SceneRenderer::ProgramSources() {
    std::vector<ProgramSource> sources;
    for (const Shading shading :
         {Shading::Skin, Shading::Lit, Shading::Matte, Shading::SharpLit, Shading::SharpMatte})
        sources.push_back(SourceOf(shading, false));
    for (const Shading shading : {Shading::Skin, Shading::Lit, Shading::Matte})
        sources.push_back(SourceOf(shading, true));
    sources.push_back({"sprite", kSpriteVertex, kSpriteFragment});
    sources.push_back({"sky", kSkyVertex, kSkyFragment});
    return sources;
}

SceneRenderer::SceneRenderer() = default;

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
    if (_outlineVao)
        glDeleteVertexArrays(1, &_outlineVao);
    for (const unsigned buffer : {_outlineVbo, _outlineInstanceVbo})
        if (buffer)
            glDeleteBuffers(1, &buffer);
    if (_spriteVbo)
        glDeleteBuffers(1, &_spriteVbo);
    if (_instanceVbo)
        glDeleteBuffers(1, &_instanceVbo);
    if (_detailTexture)
        glDeleteTextures(1, &_detailTexture);
}

bool SceneRenderer::Init(std::string& error) {
    if (!_programs[static_cast<std::size_t>(Shading::Lit)].Build(SourceOf(Shading::Lit, false), error) ||
        !_programs[static_cast<std::size_t>(Shading::Skin)].Build(SourceOf(Shading::Skin, false), error) ||
        !_spriteProgram.Build({"sprite", kSpriteVertex, kSpriteFragment}, error) ||
        !_skyProgram.Build({"sky", kSkyVertex, kSkyFragment}, error))
        return false;
    glGenBuffers(1, &_instanceVbo);
    for (std::size_t i = 0; i < _meshes.size(); ++i) {
        // Round shapes cost their triangles on every copy (software GL sets up each one on the main
        // thread), and spheres and tori stand in many copies on the road: 20 steps round keep them
        // smooth at play size. The cylinder keeps 32 for the long curves of the skin under the road.
        // Small ones (hairs, the parts of obstacles far down the road) are drawn with coarse meshes:
        // a few pixels across, ten or twelve steps round look as round as twenty.
        const auto kind = static_cast<Engine::PrimitiveMesh>(i % kShapes);
        const bool coarse = i >= kShapes;
        const int steps = kind == Engine::PrimitiveMesh::Cylinder ? (coarse ? 10 : 32) : (coarse ? 12 : 20);
        const MeshData data = MeshBuilder::Build(kind, steps);
        GpuMesh& m = _meshes[i];
        glGenVertexArrays(1, &m.vao);
        glGenBuffers(1, &m.vbo);
        glGenBuffers(1, &m.ibo);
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
        for (GLuint location = 2; location <= 10; ++location) {
            glEnableVertexAttribArray(location);
            glVertexAttribDivisor(location, 1);
        }
    }
    const std::vector<std::uint8_t> detail = SkinDetailPixels();
    glGenTextures(1, &_detailTexture);
    glBindTexture(GL_TEXTURE_2D, _detailTexture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // The smaller levels are averaged here: glGenerateMipmap would have software GL build and run
    // shaders of its own before the first frame.
    std::vector<std::uint8_t> level = detail, smaller;
    for (int size = kDetailSize, index = 0; size >= 1; size /= 2, ++index) {
        glTexImage2D(GL_TEXTURE_2D, index, GL_RG8, size, size, 0, GL_RG, GL_UNSIGNED_BYTE, level.data());
        if (size == 1)
            break;
        const int half = size / 2;
        smaller.assign(static_cast<std::size_t>(half * half * 2), 0);
        for (int y = 0; y < half; ++y)
            for (int x = 0; x < half; ++x)
                for (int c = 0; c < 2; ++c) {
                    const auto at = [&](int i, int j) {
                        return static_cast<int>(
                            level[static_cast<std::size_t>(((2 * y + j) * size + 2 * x + i) * 2 + c)]);
                    };
                    smaller[static_cast<std::size_t>((y * half + x) * 2 + c)] =
                        static_cast<std::uint8_t>((at(0, 0) + at(1, 0) + at(0, 1) + at(1, 1) + 2) / 4);
                }
        level.swap(smaller);
    }
    // The nearest level of detail, not a blend of two: half the reads, and the levels differ little.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glBindTexture(GL_TEXTURE_2D, 0);
    const GlProgram& skin = _programs[static_cast<std::size_t>(Shading::Skin)];
    skin.Use();
    glUniform1i(skin.Uniform("uDetail"), 1);
    glGenVertexArrays(1, &_spriteVao);
    glGenBuffers(1, &_spriteVbo);
    glBindVertexArray(_spriteVao);
    glBindBuffer(GL_ARRAY_BUFFER, _spriteVbo);
    const auto attribute = [](unsigned index, int size, std::size_t offset) {
        FloatAttribute(index, size, sizeof(SpriteVertex), offset);
    };
    attribute(0, 3, offsetof(SpriteVertex, position));
    attribute(1, 2, offsetof(SpriteVertex, uv));
    attribute(2, 4, offsetof(SpriteVertex, color));
    attribute(3, 1, offsetof(SpriteVertex, mode));
    glBindVertexArray(0);
    _spriteProgram.Use();
    glUniform1i(_spriteProgram.Uniform("uAtlas"), 0);
    return true;
}

void SceneRenderer::AddMesh(Engine::PrimitiveMesh mesh, const glm::mat4& model, glm::vec4 color,
                            const glm::mat4& view, const glm::vec4& surface) {
    if (color.a <= 0.0f)
        return;
    const float depth = (view * model[3]).z;
    const bool coarse = DrawnCoarse(model, depth);
    if (color.a < 1.0f) {
        _layers.push_back({depth, false, _transparent.size(), 1});
        _transparent.push_back({mesh, model, color, depth, surface, coarse});
    } else {
        _opaque.push_back({mesh, model, color, depth, surface, coarse, Outlined(mesh, model, coarse)});
    }
}

bool SceneRenderer::DrawnCoarse(const glm::mat4& model, float depth) {
    if (!(depth > 0.0f))
        return false;
    const float extent = std::max({glm::length(glm::vec3(model[0])), glm::length(glm::vec3(model[1])),
                                   glm::length(glm::vec3(model[2]))});
    return extent < depth * 0.05f;
}

void SceneRenderer::EndSpriteLayer(std::size_t first, float depth) {
    if (_sprites.size() > first)
        _layers.push_back({depth, true, first, _sprites.size() - first});
}

void SceneRenderer::AddContactShadow(const Engine::GameObject& caster, const glm::mat4& view) {
    // The ground is where the caster's topmost parent runs (the road under the tool); the height is the
    // caster's distance from it, along the line between them.
    const Engine::Transform* root = &caster.GetTransform();
    while (root->GetParent())
        root = root->GetParent();
    const glm::vec3 top = caster.GetTransform().GetPosition();
    const glm::vec3 ground = root->GetPosition();
    const glm::vec3 rise = top - ground;
    const float height = glm::length(rise);
    const glm::mat3 frame = glm::mat3_cast(root->GetRotation());
    const glm::vec3 up = height > 1e-4f ? rise / height : glm::vec3(0.0f, 1.0f, 0.0f);
    // Two directions in the ground, across and along the road.
    glm::vec3 along = frame[2] - up * glm::dot(frame[2], up);
    if (glm::length(along) < 1e-4f)
        along = glm::vec3(0.0f, 0.0f, 1.0f);
    along = glm::normalize(along);
    const glm::vec3 across = glm::cross(up, along);
    const glm::vec2 shadow = _looks.ShadowAt(height);
    if (shadow.y <= 0.0f || shadow.x <= 0.0f)
        return;
    // Lifted a little off the skin, so that it never fights with it for the same depth.
    const glm::vec3 centre = ground + up * 0.03f;
    const glm::vec3 a = across * (shadow.x * 0.5f), b = along * (shadow.x * 0.65f);
    const glm::vec4 color(0.18f, 0.08f, 0.06f, shadow.y);
    const std::size_t first = _sprites.size();
    const SpriteVertex v0{centre - a - b, {-1, -1}, color, kModeDot};
    const SpriteVertex v1{centre + a - b, {1, -1}, color, kModeDot};
    const SpriteVertex v2{centre + a + b, {1, 1}, color, kModeDot};
    const SpriteVertex v3{centre - a + b, {-1, 1}, color, kModeDot};
    _sprites.insert(_sprites.end(), {v0, v1, v2, v0, v2, v3});
    EndSpriteLayer(first, (view * glm::vec4(centre, 1.0f)).z);
}

void SceneRenderer::AddText(const Engine::TextMesh& label, const glm::mat4& model, FontSet& fonts,
                            GlyphAtlas& atlas) {
    if (label.text.empty() || label.color.a <= 0.0f || !(label.fontSize > 0.0f))
        return;
    // fontSize is the line height; glyph pixels map to local units by this factor.
    const float em = label.fontSize / std::max(fonts.LineHeight(), 1e-3f);
    const float unitsPerPixel = em / static_cast<float>(kWorldGlyphPixels);
    std::vector<std::string_view> lines;
    for (std::string_view rest = label.text;;) {
        const auto nl = rest.find('\n');
        lines.push_back(rest.substr(0, nl));
        if (nl == std::string_view::npos)
            break;
        rest.remove_prefix(nl + 1);
    }
    const float blockHeight = label.fontSize * static_cast<float>(lines.size());
    const int row = static_cast<int>(label.alignment) / 3, column = static_cast<int>(label.alignment) % 3;
    const float top = row == 0 ? 0.0f : row == 1 ? blockHeight * 0.5f : blockHeight;
    const float baselineInLine =
        (label.fontSize - (fonts.Ascent() - fonts.Descent()) * em) * 0.5f + fonts.Ascent() * em;
    // A heading in the display face stands on a soft dark copy of itself, down and to the right, so
    // it reads bold over any ground.
    const bool heading = label.font == FontSet::kDisplayFamily;
    const glm::vec2 shadowOffset = glm::vec2(0.05f, -0.07f) * label.fontSize;
    const glm::vec4 shadowColor(0.08f, 0.06f, 0.16f, 0.55f * label.color.a);
    for (int pass = heading ? 0 : 1; pass < 2; ++pass) {
        const glm::vec2 shift = pass == 0 ? shadowOffset : glm::vec2(0.0f);
        const glm::vec4 color = pass == 0 ? shadowColor : label.color;
        for (std::size_t l = 0; l < lines.size(); ++l) {
            const float width = fonts.TextWidth(lines[l], label.font) * em;
            float pen = column == 0 ? 0.0f : column == 1 ? -width * 0.5f : -width;
            const float baseline = top - label.fontSize * static_cast<float>(l) - baselineInLine;
            for (std::size_t i = 0; i < lines[l].size();) {
                char32_t cp;
                i += Engine::Utf8Next(lines[l], i, cp);
                const int font = fonts.FontFor(cp, label.font);
                const GlyphAtlas::Glyph* glyph = atlas.Get(fonts, font, cp, kWorldGlyphPixels);
                if (!glyph) {
                    // Glyphs gathered so far point into the old atlas: this frame's labels may show wrong
                    // letters once; the next frame builds them again.
                    atlas.Clear();
                    glyph = atlas.Get(fonts, font, cp, kWorldGlyphPixels);
                }
                if (glyph && glyph->size.x > 0) {
                    const float x0 = pen + static_cast<float>(glyph->bearing.x) * unitsPerPixel;
                    const float y1 = baseline + static_cast<float>(glyph->bearing.y) * unitsPerPixel;
                    const float x1 = x0 + static_cast<float>(glyph->size.x) * unitsPerPixel;
                    const float y0 = y1 - static_cast<float>(glyph->size.y) * unitsPerPixel;
                    const auto at = [&](float x, float y) {
                        return glm::vec3(model * glm::vec4(x + shift.x, y + shift.y, 0.0f, 1.0f));
                    };
                    const SpriteVertex a{at(x0, y0), {glyph->uvMin.x, glyph->uvMax.y}, color, kModeGlyph};
                    const SpriteVertex b{at(x1, y0), {glyph->uvMax.x, glyph->uvMax.y}, color, kModeGlyph};
                    const SpriteVertex c{at(x1, y1), {glyph->uvMax.x, glyph->uvMin.y}, color, kModeGlyph};
                    const SpriteVertex d{at(x0, y1), {glyph->uvMin.x, glyph->uvMin.y}, color, kModeGlyph};
                    _sprites.insert(_sprites.end(), {a, b, c, a, c, d});
                }
                pen += fonts.Advance(font, cp) * em;
            }
        }
    }
}

void SceneRenderer::Collect(Engine::Runtime& runtime, const glm::mat4& view, const SceneCamera& camera,
                            FontSet& fonts, GlyphAtlas& atlas) {
    const double now = runtime.GetTime().GameTime();
    const glm::vec3 right = camera.rotation[0], up = camera.rotation[1];
    runtime.ForEachObject(
        [&](Engine::GameObject& object) {
            bool haveMatrix = false;
            glm::mat4 model(1.0f);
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
                    glm::vec4 surface(0.0f);
                    if (const SceneLooks::Surface* s = _looks.FindSurface(renderer->GetMaterial().picture))
                        surface = {static_cast<float>(s->kind), s->detail, s->scale, s->shine};
                    if (const auto primitive = renderer->GetPrimitive()) {
                        AddMesh(*primitive, world(), color, view, surface);
                    } else if (const Model* m = _models.Find(runtime.GetResources(), renderer->mesh)) {
                        for (const ModelPart& part : m->parts)
                            AddMesh(part.mesh, world() * part.transform, part.ColorUnder(color), view,
                                    surface);
                    } else {
                        AddMesh(Engine::PrimitiveMesh::Box, world(), color, view, surface);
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
                    state.burstEvery = effect->looping ? effect->duration : 0.0;
                    _particles.clear();
                    SimulateParticles(state, glm::vec3(world()[3]), now, kParticlesPerEffect, _particles);
                    const std::size_t first = _sprites.size();
                    for (const Particle& p : _particles) {
                        // A fast particle draws a fading trail of smaller dots behind it, so a burst reads
                        // as sparks flying out rather than as dots standing in the air.
                        const float trailStep = glm::length(p.velocity) * kTrailSeconds;
                        const int trail = trailStep > p.size * 0.35f ? kTrailDots : 0;
                        for (int k = trail; k >= 0; --k) {
                            const float shrink = 1.0f - 0.2f * static_cast<float>(k);
                            const glm::vec3 at =
                                p.position - p.velocity * (kTrailSeconds * static_cast<float>(k));
                            glm::vec4 color = p.color;
                            if (k > 0)
                                color.a *= 0.6f - 0.15f * static_cast<float>(k);
                            const glm::vec3 r = right * (p.size * 0.5f * shrink),
                                            u = up * (p.size * 0.5f * shrink);
                            const SpriteVertex a{at - r - u, {-1, -1}, color, kModeDot};
                            const SpriteVertex b{at + r - u, {1, -1}, color, kModeDot};
                            const SpriteVertex c{at + r + u, {1, 1}, color, kModeDot};
                            const SpriteVertex d{at - r + u, {-1, 1}, color, kModeDot};
                            _sprites.insert(_sprites.end(), {a, b, c, a, c, d});
                        }
                    }
                    EndSpriteLayer(first, (view * world()[3]).z);
                } else if (const auto* text = dynamic_cast<const Engine::TextMesh*>(component.get())) {
                    if (text->IsVisible()) {
                        const std::size_t first = _sprites.size();
                        AddText(*text, world(), fonts, atlas);
                        EndSpriteLayer(first, (view * world()[3]).z);
                    }
                }
            }
            if (!_looks.shadowTag.empty() && object.IsActiveInHierarchy() &&
                object.GetTag() == _looks.shadowTag)
                AddContactShadow(object, view);
            return true;
        },
        false);
}

SceneRenderer::Shading SceneRenderer::KindOf(const glm::vec4& surface, MeshPass pass) {
    if (IsSkin(surface))
        return Shading::Skin;
    return pass != MeshPass::Picture && surface.x == static_cast<float>(SceneLooks::SurfaceKind::None)
               ? Shading::Matte
               : Shading::Lit;
}

SceneRenderer::Shading SceneRenderer::ShadingOf(const MeshDraw& draw, MeshPass pass) {
    const Shading kind = KindOf(draw.surface, pass);
    if (!draw.outlined || pass != MeshPass::Opaque)
        return kind;
    return kind == Shading::Lit ? Shading::SharpLit : kind == Shading::Matte ? Shading::SharpMatte : kind;
}

bool SceneRenderer::Outlined(Engine::PrimitiveMesh mesh, const glm::mat4& model, bool coarse) {
    const glm::mat3 linear(model);
    return mesh == Engine::PrimitiveMesh::Cylinder && !coarse && glm::length(linear[1]) >= kOutlineLength &&
           std::abs(glm::determinant(linear)) >= 1e-12f;
}

GlProgram& SceneRenderer::ProgramFor(Shading shading) {
    const auto index = static_cast<std::size_t>(shading);
    GlProgram& program = _programs[index];
    if (program.Id() == 0 && !_programFailed[index] && shading != Shading::Lit) {
        std::string error;
        if (!program.Build(SourceOf(shading, false), error)) {
            _programFailed[index] = true;
            Engine::Log::Error("RENDER: {}; {}", error,
                               shading == Shading::Matte ? "plain surfaces are drawn with the lit program"
                                                         : "the long curves' edges are drawn fading");
        }
    }
    if (!_programFailed[index] && program.Id() != 0)
        return program;
    switch (shading) {
        case Shading::SharpLit:
            return ProgramFor(Shading::Lit);
        case Shading::SharpMatte:
            return ProgramFor(Shading::Matte);
        default:
            return _programs[static_cast<std::size_t>(Shading::Lit)];
    }
}

void SceneRenderer::SetSurfaceUniforms(const GlProgram& program, Shading shading,
                                       const glm::mat4& viewProjection, glm::vec3 eye) {
    if (shading == Shading::Skin) {
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, _detailTexture);
        glActiveTexture(GL_TEXTURE0);
    }
    glUniformMatrix4fv(program.Uniform("uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProjection));
    glUniform3fv(program.Uniform("uLightDir"), 1, glm::value_ptr(_looks.lightDirection));
    glUniform3fv(program.Uniform("uEye"), 1, glm::value_ptr(eye));
    glUniform3fv(program.Uniform("uFogColor"), 1, glm::value_ptr(_looks.horizon));
    const glm::vec3 fog(_looks.fogStart, 1.0f / (_looks.fogEnd - _looks.fogStart), _looks.fogMost);
    glUniform3fv(program.Uniform("uFog"), 1, glm::value_ptr(fog));
    glUniform1f(program.Uniform("uAmbient"), _looks.ambient);
}

void SceneRenderer::DrawMeshes(const std::vector<MeshDraw>& draws, const glm::mat4& viewProjection,
                               glm::vec3 eye, MeshPass pass) {
    _instances.clear();
    _instanceMeshes.clear();
    _instanceShading.clear();
    _instanceMirrored.clear();
    for (const MeshDraw& d : draws) {
        const glm::mat3 linear(d.model);
        // A shape squashed flat along an axis has no inverse; it shows nothing anyway.
        const float determinant = glm::determinant(linear);
        if (std::abs(determinant) < 1e-12f)
            continue;
        _instances.push_back({d.model, d.color, glm::transpose(glm::inverse(linear)), d.surface});
        _instanceMeshes.push_back(static_cast<std::size_t>(d.mesh) + (d.coarse ? kShapes : 0));
        _instanceShading.push_back(ShadingOf(d, pass));
        _instanceMirrored.push_back(determinant < 0.0f);
    }
    if (_instances.empty())
        return;
    // The programs whose uniforms are set for this call.
    std::array<const GlProgram*, kPrograms> ready{};
    const auto use = [&](Shading shading) {
        GlProgram& program = ProgramFor(shading);
        program.Use();
        // In the opaque pass what does not fade its edges is drawn without blending (the skin, the
        // largest surface, and the long curves whose outlines are drawn after); the other shapes blend
        // their edges over what lies behind them.
        if (pass == MeshPass::Opaque) {
            if (shading == Shading::Skin || shading == Shading::SharpLit || shading == Shading::SharpMatte)
                glDisable(GL_BLEND);
            else
                glEnable(GL_BLEND);
        }
        if (std::find(ready.begin(), ready.end(), &program) != ready.end())
            return;
        *std::find(ready.begin(), ready.end(), nullptr) = &program;
        SetSurfaceUniforms(program, shading, viewProjection, eye);
    };
    glBindBuffer(GL_ARRAY_BUFFER, _instanceVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(_instances.size() * sizeof(Instance)),
                 _instances.data(), GL_STREAM_DRAW);
    // One instanced draw per run of the same shape and program, in the order given (the see-through
    // ones are sorted).
    std::optional<Shading> current;
    for (std::size_t first = 0; first < _instances.size();) {
        const Shading shading = _instanceShading[first];
        std::size_t end = first + 1;
        while (end < _instances.size() && _instanceMeshes[end] == _instanceMeshes[first] &&
               _instanceMirrored[end] == _instanceMirrored[first] && _instanceShading[end] == shading)
            ++end;
        // Closed shapes leave out the faces turned away from the eye: they lie behind the near ones,
        // and software GL would set up and often shade them first. A mirrored placement turns the
        // triangles the other way round on the screen.
        // The front is the side the normals point to, seen through the left-handed view.
        glFrontFace(_instanceMirrored[first] ? GL_CCW : GL_CW);
        if (pass != MeshPass::SeeThrough &&
            _instanceMeshes[first] % kShapes != static_cast<std::size_t>(Engine::PrimitiveMesh::Plane))
            glEnable(GL_CULL_FACE);
        else
            glDisable(GL_CULL_FACE);
        if (current != shading) {
            use(shading);
            current = shading;
        }
        const GpuMesh& mesh = _meshes[_instanceMeshes[first]];
        glBindVertexArray(mesh.vao);
        PointInstanceAttributes(first);
        glDrawElementsInstanced(GL_TRIANGLES, mesh.count, GL_UNSIGNED_INT, nullptr,
                                static_cast<GLsizei>(end - first));
        first = end;
    }
    glDisable(GL_CULL_FACE);
    glFrontFace(GL_CCW);
}

GlProgram* SceneRenderer::OutlineProgramFor(Shading shading) {
    const auto index = static_cast<std::size_t>(shading);
    GlProgram& program = _outlinePrograms[index];
    if (program.Id() == 0 && !_outlineFailed[index]) {
        std::string error;
        if (program.Build(SourceOf(shading, true), error)) {
            if (shading == Shading::Skin) {
                program.Use();
                glUniform1i(program.Uniform("uDetail"), 1);
            }
        } else {
            _outlineFailed[index] = true;
            Engine::Log::Error("RENDER: {}; those outlines are left with their steps", error);
        }
    }
    return _outlineFailed[index] ? nullptr : &program;
}

void SceneRenderer::DrawOutlines(const std::vector<MeshDraw>& draws, const glm::mat4& viewProjection,
                                 glm::vec3 eye, glm::ivec2 drawable) {
    // The long curves of the skin and the limb under the road meet the sky and each other along
    // straight lines, where their sides turn away from the eye. Their triangles end there in steps;
    // a line of the surface's own colour along each, fading out over a pixel and a quarter either side
    // (the inner half is under the surface, which keeps its edge whole; the outer half blends it into
    // what lies behind), hides them at the cost of a few thin quads.
    _outlineVertices.clear();
    _outlineInstances.clear();
    for (const MeshDraw& d : draws) {
        if (!d.outlined)
            continue;
        const glm::mat3 linear(d.model);
        // In the cylinder's own space the eye looks at a circle of radius 0.5 round the y axis; the
        // outline runs through the two points where the lines from the eye touch it.
        const glm::vec3 local = glm::vec3(glm::inverse(d.model) * glm::vec4(eye, 1.0f));
        const float distance = std::hypot(local.x, local.z);
        if (distance <= 0.5f)
            continue;
        const float towards = std::atan2(local.z, local.x), spread = std::acos(0.5f / distance);
        for (const float angle : {towards - spread, towards + spread}) {
            const glm::vec3 normal(std::cos(angle), 0.0f, std::sin(angle));
            const glm::vec3 bottom = normal * 0.5f + glm::vec3(0.0f, -0.5f, 0.0f);
            const glm::vec3 top = normal * 0.5f + glm::vec3(0.0f, 0.5f, 0.0f);
            const OutlineVertex a{bottom, normal, -1.0f}, b{bottom, normal, 1.0f}, c{top, normal, 1.0f},
                e{top, normal, -1.0f};
            // Counter-clockwise on the screen (the outline stage puts side 1 to the left of the way
            // from y = -0.5 to 0.5), so that the surfaces' programs see their front.
            _outlineVertices.insert(_outlineVertices.end(), {a, c, b, a, e, c});
        }
        _outlineInstances.push_back({d.model, d.color, glm::transpose(glm::inverse(linear)), d.surface});
    }
    if (_outlineInstances.empty())
        return;
    if (!_outlineVao) {
        glGenVertexArrays(1, &_outlineVao);
        glGenBuffers(1, &_outlineVbo);
        glGenBuffers(1, &_outlineInstanceVbo);
        glBindVertexArray(_outlineVao);
        glBindBuffer(GL_ARRAY_BUFFER, _outlineVbo);
        FloatAttribute(0, 3, sizeof(OutlineVertex), offsetof(OutlineVertex, position));
        FloatAttribute(1, 3, sizeof(OutlineVertex), offsetof(OutlineVertex, normal));
        FloatAttribute(11, 1, sizeof(OutlineVertex), offsetof(OutlineVertex, side));
        for (GLuint location = 2; location <= 10; ++location) {
            glEnableVertexAttribArray(location);
            glVertexAttribDivisor(location, 1);
        }
    }
    glBindVertexArray(_outlineVao);
    glBindBuffer(GL_ARRAY_BUFFER, _outlineVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(_outlineVertices.size() * sizeof(OutlineVertex)),
                 _outlineVertices.data(), GL_STREAM_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, _outlineInstanceVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(_outlineInstances.size() * sizeof(Instance)),
                 _outlineInstances.data(), GL_STREAM_DRAW);
    glEnable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glFrontFace(GL_CCW);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    std::array<bool, kPrograms> ready{};
    for (std::size_t i = 0; i < _outlineInstances.size(); ++i) {
        // Shaded as the opaque pass shaded the surface, so the line takes its colour.
        const Shading shading = KindOf(_outlineInstances[i].surface, MeshPass::Opaque);
        const GlProgram* program = OutlineProgramFor(shading);
        if (!program)
            continue;
        program->Use();
        if (!ready[static_cast<std::size_t>(shading)]) {
            ready[static_cast<std::size_t>(shading)] = true;
            SetSurfaceUniforms(*program, shading, viewProjection, eye);
            glUniform2f(program->Uniform("uViewport"), static_cast<float>(std::max(drawable.x, 1)),
                        static_cast<float>(std::max(drawable.y, 1)));
        }
        PointInstanceAttributes(i);
        glDrawArraysInstanced(GL_TRIANGLES, static_cast<GLint>(i * kOutlineVertices),
                              static_cast<GLsizei>(kOutlineVertices), 1);
    }
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
}

const SceneLooks& SceneRenderer::LooksFor(Engine::Runtime& runtime) {
    const int index = runtime.GetActiveSceneIndex();
    const std::string scene = index >= 0 ? runtime.GetActiveScene().GetName() : std::string();
    if (_haveLooks && scene == _looksScene)
        return _looks;
    _haveLooks = true;
    _looksScene = scene;
    _looks = SceneLooks{};
    _looksSky = {_looks.zenith, _looks.horizon, _looks.below};
    // The scene's name may be a path ("scenes/Game"); its looks go by the last part.
    const std::string base = scene.substr(scene.find_last_of('/') + 1);
    const std::string name = "looks/" + base;
    if (base.empty() || !runtime.GetResources().Find(name, ".json"))
        return _looks;
    const auto text = runtime.GetResources().LoadText(name, ".json");
    if (!text)
        return _looks;
    std::string error;
    if (auto looks = SceneLooks::Parse(*text, error))
        _looks = std::move(*looks);
    else
        Engine::Log::Error("RENDER: the looks {} cannot be used: {}; the scene is drawn plain",
                           (runtime.GetResources().Root() / (name + ".json")).string(), error);
    _looksSky = {_looks.zenith, _looks.horizon, _looks.below};
    return _looks;
}

void SceneRenderer::DrawSky(const glm::mat4& viewProjection, glm::vec3 eye) {
    if (_looks.zenith == _looks.horizon && _looks.below == _looks.horizon)
        return;  // a plain sky is the clear colour
    // Rows across the screen, each coloured by how far above or below the horizon its view ray runs.
    const glm::mat4 unproject = glm::inverse(viewProjection);
    _sky.clear();
    const auto vertex = [&](float x, float y) {
        const glm::vec4 far = unproject * glm::vec4(x, y, 1.0f, 1.0f);
        const glm::vec3 ray = glm::normalize(glm::vec3(far) / far.w - eye);
        const float elevation = std::asin(std::clamp(ray.y, -1.0f, 1.0f));
        return SpriteVertex{
            {x, y, kSkyDepth}, {0.0f, 0.0f}, glm::vec4(_looks.SkyAt(elevation), 1.0f), kModePlain};
    };
    for (int row = 0; row < kSkyRows; ++row) {
        const float y0 = -1.0f + 2.0f * static_cast<float>(row) / kSkyRows;
        const float y1 = -1.0f + 2.0f * static_cast<float>(row + 1) / kSkyRows;
        const SpriteVertex a = vertex(-1.0f, y0), b = vertex(1.0f, y0), c = vertex(1.0f, y1),
                           d = vertex(-1.0f, y1);
        _sky.insert(_sky.end(), {a, b, c, a, c, d});
    }
    // It fills the screen before the scene, in place of the clear colour: neither depth nor blending,
    // the cheapest pixels software GL draws (a depth-tested pass after the scene costs more than the
    // shading it spares).
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_BLEND);
    _skyProgram.Use();
    glBindVertexArray(_spriteVao);
    glBindBuffer(GL_ARRAY_BUFFER, _spriteVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(_sky.size() * sizeof(SpriteVertex)), _sky.data(),
                 GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(_sky.size()));
}

void SceneRenderer::DrawSprites(std::size_t first, std::size_t count) {
    _spriteProgram.Use();
    glUniformMatrix4fv(_spriteProgram.Uniform("uViewProj"), 1, GL_FALSE,
                       glm::value_ptr(_spriteViewProjection));
    glBindVertexArray(_spriteVao);
    glDrawArrays(GL_TRIANGLES, static_cast<GLint>(first), static_cast<GLsizei>(count));
}

void SceneRenderer::Draw(Engine::Runtime& runtime, glm::ivec2 drawable, FontSet& fonts, GlyphAtlas& atlas) {
    const Engine::Camera* main = runtime.GetMainCamera();
    LooksFor(runtime);
    // A camera's own sky (a level's theme) stands in for the looks' sky, and the fog follows it.
    const Engine::Camera::Sky sky = main && main->GetSky() ? *main->GetSky() : _looksSky;
    _looks.zenith = sky.zenith;
    _looks.horizon = sky.horizon;
    _looks.below = sky.below;
    const SceneCamera camera = SceneCamera::Drawn(main, _looks, runtime.GetTime().GameTime());
    if (!main && !_warnedCamera) {
        Engine::Log::Warning(
            "RENDER: no enabled Camera in the running scenes; the scene is seen from the origin along +z");
        _warnedCamera = true;
    }
    const float aspect =
        static_cast<float>(std::max(drawable.x, 1)) / static_cast<float>(std::max(drawable.y, 1));
    const glm::mat4 view = camera.View();
    const glm::mat4 viewProjection = camera.Projection(aspect) * view;

    _opaque.clear();
    _transparent.clear();
    _layers.clear();
    _sprites.clear();
    Collect(runtime, view, camera, fonts, atlas);

    DrawSky(viewProjection, camera.position);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    // Grouped by program and shape, so each is bound once. The skin comes first: it is near and fills
    // most of the screen, so the depth test spares the shading of what lies behind it (software GL
    // pays for every pixel shaded).
    std::stable_sort(_opaque.begin(), _opaque.end(), [](const MeshDraw& a, const MeshDraw& b) {
        const bool skinA = IsSkin(a.surface), skinB = IsSkin(b.surface);
        if (skinA != skinB)
            return skinA;
        if (a.mesh != b.mesh)
            return a.mesh < b.mesh;
        if (a.coarse != b.coarse)
            return a.coarse < b.coarse;
        return ShadingOf(a, MeshPass::Opaque) < ShadingOf(b, MeshPass::Opaque);
    });
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    DrawMeshes(_opaque, viewProjection, camera.position, MeshPass::Opaque);
    DrawOutlines(_opaque, viewProjection, camera.position, drawable);

    // Everything see-through blends over what lies behind it, so it goes from the farthest to the
    // nearest: glass, particles, labels and the shadow interleaved by their depth.
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    std::stable_sort(_layers.begin(), _layers.end(),
                     [](const Layer& a, const Layer& b) { return a.depth > b.depth; });
    if (!_sprites.empty()) {
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, atlas.Texture());
        glBindVertexArray(_spriteVao);
        glBindBuffer(GL_ARRAY_BUFFER, _spriteVbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(_sprites.size() * sizeof(SpriteVertex)),
                     _sprites.data(), GL_STREAM_DRAW);
    }
    _spriteViewProjection = viewProjection;
    for (std::size_t i = 0; i < _layers.size();) {
        std::size_t end = i + 1;
        while (end < _layers.size() && _layers[end].sprites == _layers[i].sprites)
            ++end;
        if (_layers[i].sprites) {
            // Neighbouring runs that lie one after another in the buffer go in one draw.
            for (std::size_t j = i; j < end;) {
                std::size_t first = _layers[j].first, count = _layers[j].count;
                std::size_t k = j + 1;
                for (; k < end && _layers[k].first == first + count; ++k)
                    count += _layers[k].count;
                DrawSprites(first, count);
                j = k;
            }
        } else {
            _run.clear();
            for (std::size_t j = i; j < end; ++j)
                _run.push_back(_transparent[_layers[j].first]);
            DrawMeshes(_run, viewProjection, camera.position, MeshPass::SeeThrough);
        }
        i = end;
    }
    glBindVertexArray(0);
    glDepthMask(GL_TRUE);
}

std::pair<glm::vec3, glm::vec3> SceneRenderer::PictureBounds(const Model* model, const glm::mat4& rotation) {
    glm::vec3 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
    const auto add = [&](const glm::mat4& m) {
        for (int corner = 0; corner < 8; ++corner) {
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

void SceneRenderer::DrawModelPicture(const Engine::Resources& resources, const std::string& name,
                                     glm::vec3 rotationDegrees, glm::vec2 min, glm::vec2 size, glm::vec4 tint,
                                     glm::ivec2 drawable) {
    const glm::ivec2 lo = glm::ivec2(glm::floor(min)), hi = glm::ivec2(glm::ceil(min + size));
    const glm::ivec2 clippedLo = glm::max(lo, glm::ivec2(0)), clippedHi = glm::min(hi, drawable);
    if (clippedHi.x <= clippedLo.x || clippedHi.y <= clippedLo.y || tint.a <= 0.0f)
        return;
    std::optional<Engine::PrimitiveMesh> primitive = Engine::MeshRenderer::ParsePrimitive(name);
    const Model* model = primitive ? nullptr : _models.Find(resources, name);
    if (!primitive && !model)
        return;

    const glm::vec3 r = glm::radians(rotationDegrees);
    const glm::mat4 rotation = glm::rotate(glm::mat4(1.0f), r.y, glm::vec3(0, 1, 0)) *
                               glm::rotate(glm::mat4(1.0f), r.x, glm::vec3(1, 0, 0)) *
                               glm::rotate(glm::mat4(1.0f), r.z, glm::vec3(0, 0, 1));
    const auto [boxLo, boxHi] = PictureBounds(model, rotation);
    const glm::vec3 centre = (boxLo + boxHi) * 0.5f, extent = glm::max(boxHi - boxLo, glm::vec3(1e-3f));
    // The model is placed round the origin and seen from in front; the box fits the rectangle's shape.
    const glm::vec2 pixels = glm::vec2(hi - lo);
    const float aspect = pixels.x / pixels.y;
    const float halfWidth = std::max(extent.x * 0.5f, extent.y * 0.5f * aspect) * 1.1f;
    const float halfHeight = halfWidth / aspect;
    const float depth = glm::length(extent) + 1.0f;
    const glm::mat4 projection =
        glm::orthoLH_NO(-halfWidth, halfWidth, -halfHeight, halfHeight, -depth, depth);
    const glm::mat4 place = glm::translate(glm::mat4(1.0f), -centre) * rotation;

    _opaque.clear();
    if (primitive) {
        _opaque.push_back({*primitive, place, tint, 0.0f});
    } else {
        for (const ModelPart& part : model->parts) {
            const glm::vec4 c = part.ColorUnder(glm::vec4(1.0f));
            _opaque.push_back(
                {part.mesh, place * part.transform, glm::vec4(glm::vec3(c) * glm::vec3(tint), 1.0f), 0.0f});
        }
    }
    std::stable_sort(_opaque.begin(), _opaque.end(),
                     [](const MeshDraw& a, const MeshDraw& b) { return a.mesh < b.mesh; });

    glViewport(lo.x, lo.y, hi.x - lo.x, hi.y - lo.y);
    glEnable(GL_SCISSOR_TEST);
    glScissor(clippedLo.x, clippedLo.y, clippedHi.x - clippedLo.x, clippedHi.y - clippedLo.y);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDisable(GL_BLEND);
    // The eye close in front, so that the fog of distant scenery never greys the picture.
    DrawMeshes(_opaque, projection, glm::vec3(0.0f, 0.0f, -depth - 5.0f), MeshPass::Picture);
    _opaque.clear();
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, drawable.x, drawable.y);
}

}  // namespace Backends
