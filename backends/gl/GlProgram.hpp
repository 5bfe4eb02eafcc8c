#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace Backends {

// The two shading languages the renderers' programs are built in: GLSL 3.30 core on the desktop, GLSL ES
// 3.00 for WebGL2. A shader's source is written once, without a version line; only its header differs.
enum class GlslDialect { Glsl330, GlslEs300 };

#ifdef __EMSCRIPTEN__
inline constexpr GlslDialect kNativeGlsl = GlslDialect::GlslEs300;
#else
inline constexpr GlslDialect kNativeGlsl = GlslDialect::Glsl330;
#endif

// The lines every shader starts with: the version line, and in GLSL ES the precision of floats and ints
// (high, as the desktop's, which has no lower one: distances across the world and the fades of
// outlines need it).
std::string_view ShaderHeader(GlslDialect dialect);
// `body` (a shader without a version line) as `dialect` builds it.
std::string ShaderSource(GlslDialect dialect, std::string_view body);

// A program as its renderer builds it: both stages' sources without their header.
struct ProgramSource {
    std::string name;
    std::string vertex;
    std::string fragment;
};

// One linked GLSL program; compile and link errors come back with the driver's log.
class GlProgram {
public:
    GlProgram() = default;
    ~GlProgram();
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;

    // Builds the program from sources without their header (ShaderSource adds the native one).
    bool Build(const ProgramSource& source, std::string& error);
    void Use() const;
    int Uniform(const char* name) const;
    unsigned Id() const { return _program; }

private:
    unsigned _program = 0;
};

// Switches on vertex attribute `index` of the bound vertex array: `size` floats at `offset` bytes into
// each vertex of `stride` bytes in the bound buffer.
void FloatAttribute(unsigned index, int size, std::size_t stride, std::size_t offset);

}  // namespace Backends
