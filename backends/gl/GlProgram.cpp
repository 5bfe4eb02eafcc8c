/*
 * Compiles a vertex and a fragment shader and links them into one GL program, turning a failure at
 * either step into an error text with the driver's log. Build puts the native header before each
 * source, passes both through Compile and keeps the linked name in _program, which Use, Uniform
 * and the destructor then work on. All of that needs a current GL context.
 */
#include "backends/gl/GlProgram.hpp"

#include <vector>

#include "backends/gl/GlApi.hpp"

namespace Backends {

namespace {

std::string InfoLog(GLuint object, bool program) {
    GLint length = 0;
    program ? glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length)
            : glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    // The reported length counts the terminating zero and is 0 when there is no log; one zero byte
    // is kept even then, so log.data() is still a valid, empty string.
    std::vector<char> log(static_cast<std::size_t>(length > 0 ? length : 1), '\0');
    program ? glGetProgramInfoLog(object, length, nullptr, log.data())
            : glGetShaderInfoLog(object, length, nullptr, log.data());
    return log.data();
}

GLuint Compile(GLenum stage, std::string_view source, std::string& error) {
    const GLuint shader = glCreateShader(stage);
    const char* text = source.data();
    const auto length = static_cast<GLint>(source.size());
    // A string_view need not end in a zero, so the length goes along with the pointer.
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

std::string_view ShaderHeader(GlslDialect dialect) {
    switch (dialect) {
        case GlslDialect::Glsl330:
            return "#version 330 core\n";
        case GlslDialect::GlslEs300:
            break;
    }
    return "#version 300 es\nprecision highp float;\nprecision highp int;\n";
}

std::string ShaderSource(GlslDialect dialect, std::string_view body) {
    std::string text(ShaderHeader(dialect));
    text += body;
    return text;
}

GlProgram::~GlProgram() {
    if (_program)
        glDeleteProgram(_program);
}

bool GlProgram::Build(const ProgramSource& source, std::string& error) {
    const std::string& name = source.name;
    const GLuint vs = Compile(GL_VERTEX_SHADER, ShaderSource(kNativeGlsl, source.vertex), error);
    // A failed vertex stage skips the fragment stage, so error keeps the first log.
    const GLuint fs = vs ? Compile(GL_FRAGMENT_SHADER, ShaderSource(kNativeGlsl, source.fragment), error) : 0;
    if (!vs || !fs) {
        if (vs)
            glDeleteShader(vs);
        error = name + " " + error;
        return false;
    }
    _program = glCreateProgram();
    glAttachShader(_program, vs);
    glAttachShader(_program, fs);
    glLinkProgram(_program);
    // GL only marks attached shaders for deletion; they go once the program is deleted.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(_program, GL_LINK_STATUS, &ok);
    if (!ok) {
        error = name + " program: " + InfoLog(_program, true);
        glDeleteProgram(_program);
        // Zero keeps the destructor from deleting the same name again.
        _program = 0;
        return false;
    }
    return true;
}

void GlProgram::Use() const {
    glUseProgram(_program);
}

int GlProgram::Uniform(const char* name) const {
    return glGetUniformLocation(_program, name);
}

void FloatAttribute(unsigned index, int size, std::size_t stride, std::size_t offset) {
    glEnableVertexAttribArray(index);
    glVertexAttribPointer(index, size, GL_FLOAT, GL_FALSE, static_cast<GLsizei>(stride),
                          reinterpret_cast<const void*>(offset));
}

}  // namespace Backends
