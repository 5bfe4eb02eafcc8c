#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace Backends {

// One linked GLSL program; compile and link errors come back with the driver's log.
class GlProgram {
public:
    GlProgram() = default;
    ~GlProgram();
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;

    bool Build(std::string_view name, std::string_view vertex, std::string_view fragment, std::string& error);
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
