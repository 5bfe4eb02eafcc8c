/*
 * Compiles a vertex and a fragment shader, links them into one program and describes float vertex
 * attributes. Build does the work and leaves the program id at 0 on failure, with the stage or
 * link log in `error`. Use and Uniform need a successful Build, and all of it, the destructor
 * included, needs the GL context to be current.
 */
#include "backends/desktop/GlProgram.hpp"

#include <epoxy/gl.h>

#include <vector>

namespace Backends {

namespace {

std::string InfoLog(GLuint object, bool program) {
    GLint length = 0;
    program ? glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length)
            : glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    // GL's length counts the closing zero and is 0 when there is no log. The one-byte minimum
    // keeps the result a valid empty string in that case.
    std::vector<char> log(static_cast<std::size_t>(length > 0 ? length : 1), '\0');
    program ? glGetProgramInfoLog(object, length, nullptr, log.data())
            : glGetShaderInfoLog(object, length, nullptr, log.data());
    return log.data();
}

GLuint Compile(GLenum stage, std::string_view source, std::string& error) {
    const GLuint shader = glCreateShader(stage);
    const char* text = source.data();
    const auto length = static_cast<GLint>(source.size());
    // The length is passed explicitly because a string_view need not end in a zero.
    glShaderSource(shader, 1, &text, &length);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        error =
            (stage == GL_VERTEX_SHADER ? "vertex shader: " : "fragment shader: ") + InfoLog(shader, false);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

}  // namespace

GlProgram::~GlProgram() {
    if (_program)
        glDeleteProgram(_program);
}

bool GlProgram::Build(std::string_view name, std::string_view vertex, std::string_view fragment,
                      std::string& error) {
    const GLuint vs = Compile(GL_VERTEX_SHADER, vertex, error);
    // The fragment stage is skipped once the vertex stage has failed, so `error` still holds the
    // vertex log when the program's name is put before it.
    const GLuint fs = vs ? Compile(GL_FRAGMENT_SHADER, fragment, error) : 0;
    if (!vs || !fs) {
        if (vs)
            glDeleteShader(vs);
        error = std::string(name) + " " + error;
        return false;
    }
    _program = glCreateProgram();
    glAttachShader(_program, vs);
    glAttachShader(_program, fs);
    glLinkProgram(_program);
    // Deleting an attached shader only marks it; GL frees it together with the program, so the
    // shader ids need no further tracking.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(_program, GL_LINK_STATUS, &ok);
    if (!ok) {
        error = std::string(name) + " program: " + InfoLog(_program, true);
        glDeleteProgram(_program);
        _program = 0;
        return false;
    }
    return true;
}

void GlProgram::Use() const {
    glUseProgram(_program);
}

int GlProgram::Uniform(const char* name) const {
    // Gives -1 for a name that is not an active uniform, including one the compiler dropped as
    // unused; the glUniform calls silently ignore that location.
    return glGetUniformLocation(_program, name);
}

void FloatAttribute(unsigned index, int size, std::size_t stride, std::size_t offset) {
    glEnableVertexAttribArray(index);
    // GL records the buffer bound at this moment, so bind the vertex array and its buffer first.
    // With two floats of position followed by two of texture coordinates, the stride is 16 and the
    // second attribute's offset is 8.
    glVertexAttribPointer(index, size, GL_FLOAT, GL_FALSE, static_cast<GLsizei>(stride),
                          reinterpret_cast<const void*>(offset));
}

}  // namespace Backends
