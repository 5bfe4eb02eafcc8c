// Every program of the renderers, in both shading languages: GLSL 3.30 core for the desktop and GLSL ES
// 3.00 for WebGL2. The desktop's driver compiles the first in the window tests; glslangValidator (the
// Khronos reference compiler, Debian's glslang-tools) compiles and links both here, so that a shader
// that only the browser would refuse fails on the desktop too.

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "backends/gl/GlProgram.hpp"
#include "backends/gl/SceneRenderer.hpp"
#include "backends/gl/UiRenderer.hpp"

namespace fs = std::filesystem;

namespace {

using Backends::GlslDialect;
using Backends::ProgramSource;

std::vector<ProgramSource> EveryProgram() {
    std::vector<ProgramSource> all = Backends::SceneRenderer::ProgramSources();
    for (ProgramSource& ui : Backends::UiRenderer::ProgramSources())
        all.push_back(std::move(ui));
    return all;
}

// The validator on the PATH, or empty.
std::string Validator() {
    const char* path = std::getenv("PATH");
    for (std::string_view rest = path ? path : ""; !rest.empty();) {
        const auto colon = rest.find(':');
        const fs::path candidate = fs::path(rest.substr(0, colon)) / "glslangValidator";
        if (::access(candidate.c_str(), X_OK) == 0)
            return candidate.string();
        if (colon == std::string_view::npos)
            break;
        rest.remove_prefix(colon + 1);
    }
    return {};
}

// Runs `command`; its exit status, with what it printed in `output`.
int RunCommand(const std::string& command, std::string& output) {
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (!pipe)
        return -1;
    std::array<char, 4096> buffer{};
    for (std::size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0;)
        output.append(buffer.data(), n);
    return ::pclose(pipe);
}

TEST(ShaderSource, TheDialectsDifferOnlyInTheirHeader) {
    EXPECT_EQ(Backends::ShaderHeader(GlslDialect::Glsl330), "#version 330 core\n");
    const std::string_view es = Backends::ShaderHeader(GlslDialect::GlslEs300);
    EXPECT_EQ(es.substr(0, 16), "#version 300 es\n");
    EXPECT_NE(es.find("precision highp float;"), std::string_view::npos);
    for (const ProgramSource& program : EveryProgram())
        for (const std::string* stage : {&program.vertex, &program.fragment}) {
            // The header is the only version line, and the rest is the same text in both.
            EXPECT_EQ(stage->find("#version"), std::string::npos) << program.name;
            EXPECT_EQ(Backends::ShaderSource(GlslDialect::Glsl330, *stage).substr(18), *stage);
            EXPECT_EQ(Backends::ShaderSource(GlslDialect::GlslEs300, *stage).substr(es.size()), *stage);
        }
}

TEST(ShaderSource, EveryProgramCompilesAndLinksAsGlsl330CoreAndGlslEs300) {
    const std::string validator = Validator();
    if (validator.empty())
        GTEST_SKIP() << "glslangValidator is not installed (Debian: glslang-tools)";
    const fs::path folder = fs::temp_directory_path() / ("trimline-shaders-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const std::vector<ProgramSource> programs = EveryProgram();
    ASSERT_GE(programs.size(), 14u);
    int index = 0;
    for (const ProgramSource& program : programs)
        for (const GlslDialect dialect : {GlslDialect::Glsl330, GlslDialect::GlslEs300}) {
            const std::string stem =
                (folder / (std::to_string(index++) + (dialect == GlslDialect::GlslEs300 ? "-es" : "-core")))
                    .string();
            std::ofstream(stem + ".vert") << Backends::ShaderSource(dialect, program.vertex);
            std::ofstream(stem + ".frag") << Backends::ShaderSource(dialect, program.fragment);
            std::string output;
            const int status = RunCommand(validator + " -l " + stem + ".vert " + stem + ".frag", output);
            EXPECT_EQ(status, 0) << program.name
                                 << (dialect == GlslDialect::GlslEs300 ? " (GLSL ES 3.00)" : " (GLSL 3.30)")
                                 << ":\n"
                                 << output;
        }
    fs::remove_all(folder);
}

}  // namespace
