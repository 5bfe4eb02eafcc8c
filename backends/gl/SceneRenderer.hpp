#pragma once

#include <array>
#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <vector>

#include "backends/gl/GlProgram.hpp"
#include "backends/gl/MeshBuilder.hpp"
#include "backends/gl/ModelLibrary.hpp"
#include "backends/gl/ParticleSimulation.hpp"
#include "backends/gl/SceneLooks.hpp"
#include "engine/media/Camera.hpp"
#include "engine/media/MeshRenderer.hpp"

namespace Engine {
class GameObject;
class Resources;
class Runtime;
class TextMesh;
}  // namespace Engine

namespace Backends {

class FontSet;
class GlyphAtlas;

// Where the scene is seen from: the runtime's main Engine::Camera (its object's world position and
// rotation, its field of view and planes), looking along its +z in the left-handed world of the
// transforms.
struct SceneCamera {
    glm::vec3 position{0.0f};
    glm::mat3 rotation{1.0f};
    float fieldOfViewDegrees = Engine::Camera::kDefaultFieldOfView;
    float nearPlane = Engine::Camera::kDefaultNear;
    float farPlane = Engine::Camera::kDefaultFar;

    glm::mat4 View() const;
    // Moved by `offset` along its own right and up (the view of a shake); the lens stays.
    SceneCamera Shaken(glm::vec2 offset) const;
    glm::mat4 Projection(float aspect) const;
    // From `camera`, or at the origin looking along +z with the default lens when there is none.
    static SceneCamera From(const Engine::Camera* camera);
    // From `camera` as it is drawn at game time `now`: shaken as `looks` say if it shakes then.
    static SceneCamera Drawn(const Engine::Camera* camera, const SceneLooks& looks, double now);
};

// Draws the running scenes' 3D content under the active scene's looks (see SceneLooks): the sky, then
// every visible MeshRenderer (built-in shapes and part models) lit by one sun, opaque surfaces first;
// then, from the farthest to the nearest, the see-through surfaces, the particles of playing effects,
// the world labels (TextMesh) and the contact shadow, as camera-facing or flat quads.
class SceneRenderer {
public:
    static constexpr std::size_t kParticlesPerEffect = 4000;

    SceneRenderer();
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    bool Init(std::string& error);
    void Draw(Engine::Runtime& runtime, glm::ivec2 drawable, FontSet& fonts, GlyphAtlas& atlas);

    static glm::vec4 ClearColor() { return {0.66f, 0.82f, 0.95f, 1.0f}; }

    // Draws the model (or built-in shape) `name` as a UI picture: seen from the front along +z after
    // turning it by `rotationDegrees` (x, y, z, applied z then x then y), fitted into the window-pixel
    // rectangle at `min` (lower left) of `size` with a little margin, lit like the scene, its colours
    // multiplied by `tint`. It has its own depth inside the rectangle and leaves the scene's depth
    // elsewhere alone; the GL state for meshes stays set (the caller restores its own).
    void DrawModelPicture(const Engine::Resources& resources, const std::string& name,
                          glm::vec3 rotationDegrees, glm::vec2 min, glm::vec2 size, glm::vec4 tint,
                          glm::ivec2 drawable);
    // The box round a model turned by `rotation`, as (min, max); a shape alone is the unit cube.
    static std::pair<glm::vec3, glm::vec3> PictureBounds(const Model* model, const glm::mat4& rotation);
    // Whether a shape placed by `model` at `depth` along the view is small enough on screen to be drawn
    // with its coarse mesh (fewer steps round its curves): its largest extent is under a twentieth of
    // its distance, some 40 pixels at the play size. Nothing behind the eye is coarse.
    static bool DrawnCoarse(const glm::mat4& model, float depth);

    // Every program the scene may build, as it builds them.
    static std::vector<ProgramSource> ProgramSources();

private:
    struct GpuMesh {
        unsigned vao = 0, vbo = 0, ibo = 0;
        int count = 0;
    };
    struct MeshDraw {
        Engine::PrimitiveMesh mesh;
        glm::mat4 model;
        glm::vec4 color;
        float depth;
        glm::vec4 surface{0.0f};  // kind, detail, scale, shine
        bool coarse = false;
        bool outlined = false;  // a long cylinder whose outlines are drawn (see DrawOutlines)
    };
    struct Instance {
        glm::mat4 model;
        glm::vec4 color;
        glm::mat3 normal;
        glm::vec4 surface;
    };
    // Points the instance attributes of the bound vertex array at instance `first` of the buffer.
    static void PointInstanceAttributes(std::size_t first);
    // One see-through thing in the far-to-near order: a mesh of _transparent, or a run of _sprites.
    struct Layer {
        float depth;
        bool sprites;
        std::size_t first;
        std::size_t count;
    };
    // A corner of an outline's quad: on the line of the unit cylinder at `position`, whose normal there
    // is `normal`, on the quad's `side` (-1 or 1) of it.
    struct OutlineVertex {
        glm::vec3 position;
        glm::vec3 normal;
        float side;
    };
    // Two quads, of two triangles each, per outlined cylinder.
    static constexpr std::size_t kOutlineVertices = 12;
    struct SpriteVertex {
        glm::vec3 position;
        glm::vec2 uv;
        glm::vec4 color;
        float mode;
    };

    void Collect(Engine::Runtime& runtime, const glm::mat4& view, const SceneCamera& camera, FontSet& fonts,
                 GlyphAtlas& atlas);
    void AddMesh(Engine::PrimitiveMesh mesh, const glm::mat4& model, glm::vec4 color, const glm::mat4& view,
                 const glm::vec4& surface);
    void AddText(const Engine::TextMesh& text, const glm::mat4& model, FontSet& fonts, GlyphAtlas& atlas);
    void AddContactShadow(const Engine::GameObject& caster, const glm::mat4& view);
    // Ends the run of sprites begun at `first` as one layer at `depth` (nothing when it is empty).
    void EndSpriteLayer(std::size_t first, float depth);
    // How a surface is shaded, by the program that draws it. Surfaces fade out over the last pixel of
    // their edges, except skin and the sharp kinds: the long cylinders whose outlines are drawn keep
    // their edge whole, and the outline smooths it from outside.
    enum class Shading { Skin, Lit, Matte, SharpLit, SharpMatte };
    static constexpr std::size_t kPrograms = 5;
    // What a call of DrawMeshes draws: the opaque shapes; see-through shapes, far side and all; a UI
    // picture, large and near, with the shine of every surface. Closed shapes leave out their far
    // side unless they are see-through, and plain surfaces are drawn matte except in pictures.
    enum class MeshPass { Opaque, SeeThrough, Picture };
    // The kind of shading a surface gets in `pass`, before sharpening (skin, lit or matte).
    static Shading KindOf(const glm::vec4& surface, MeshPass pass);
    static Shading ShadingOf(const MeshDraw& draw, MeshPass pass);
    // Whether a shape placed by `model` gets outlines: a fine cylinder at least kOutlineLength long.
    static bool Outlined(Engine::PrimitiveMesh mesh, const glm::mat4& model, bool coarse);
    // The program that shades `shading`, or the outlines' quads of surfaces of that kind.
    static ProgramSource SourceOf(Shading shading, bool outline);
    // The program of `shading`. Skin and lit are built by Init, the others when first needed; one that
    // does not build is reported once and a plainer one stands in (lit for matte, the fading kind for a
    // sharp one).
    GlProgram& ProgramFor(Shading shading);
    // The looks, the view and the skin's detail texture, for a program of `shading` in use.
    void SetSurfaceUniforms(const GlProgram& program, Shading shading, const glm::mat4& viewProjection,
                            glm::vec3 eye);
    void DrawMeshes(const std::vector<MeshDraw>& draws, const glm::mat4& viewProjection, glm::vec3 eye,
                    MeshPass pass);
    void DrawSky(const glm::mat4& viewProjection, glm::vec3 eye);
    // Smooth lines along the outlines of the long cylinders among `draws` (the skin under the road
    // and the limb), over the opaque pass, as thin quads along each line that fade out to either side.
    void DrawOutlines(const std::vector<MeshDraw>& draws, const glm::mat4& viewProjection, glm::vec3 eye,
                      glm::ivec2 drawable);
    // The outline program of `shading`, built when first needed; nullptr when it does not build
    // (reported once: those outlines keep their steps).
    GlProgram* OutlineProgramFor(Shading shading);
    // A cylinder at least this long along its axis has its outline smoothed.
    static constexpr float kOutlineLength = 20.0f;
    void DrawSprites(std::size_t first, std::size_t count);
    // The looks of the active scene, read when the active scene changes.
    const SceneLooks& LooksFor(Engine::Runtime& runtime);

    std::array<GlProgram, kPrograms> _programs;
    std::array<bool, kPrograms> _programFailed{};
    GlProgram _spriteProgram;
    GlProgram _skyProgram;
    std::array<GlProgram, kPrograms> _outlinePrograms;
    std::array<bool, kPrograms> _outlineFailed{};
    // The built-in shapes in their fine form, then in their coarse form for small ones.
    static constexpr std::size_t kShapes = 5;
    std::array<GpuMesh, 2 * kShapes> _meshes{};
    unsigned _instanceVbo = 0;
    unsigned _detailTexture = 0;
    unsigned _spriteVao = 0, _spriteVbo = 0;
    unsigned _outlineVao = 0, _outlineVbo = 0, _outlineInstanceVbo = 0;
    std::vector<OutlineVertex> _outlineVertices;
    std::vector<Instance> _outlineInstances;
    ModelLibrary _models;
    std::vector<MeshDraw> _opaque;
    std::vector<MeshDraw> _transparent;
    std::vector<Layer> _layers;
    std::vector<MeshDraw> _run;
    std::vector<Instance> _instances;
    std::vector<std::size_t> _instanceMeshes;  // index into _meshes
    std::vector<Shading> _instanceShading;
    std::vector<bool> _instanceMirrored;
    std::vector<SpriteVertex> _sprites;
    std::vector<SpriteVertex> _sky;
    std::vector<Particle> _particles;
    bool _warnedCamera = false;
    SceneLooks _looks;
    Engine::Camera::Sky _looksSky;  // the looks' own sky, under any camera's
    std::string _looksScene;
    bool _haveLooks = false;
    glm::mat4 _spriteViewProjection{1.0f};
};

}  // namespace Backends
