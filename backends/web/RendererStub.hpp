#pragma once

#include <GLES3/gl3.h>

#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <vector>

namespace Engine {
class Runtime;
}

namespace Backends {

// Stands in for the shared GL renderer until the page draws with it: the sky's colour, nothing else.
class FrameRenderer {
public:
    static std::unique_ptr<FrameRenderer> Open(const std::vector<std::string>&, const std::string&,
                                               std::string&) {
        return std::unique_ptr<FrameRenderer>(new FrameRenderer());
    }
    bool InitGl(std::string&) { return true; }
    void Attach(Engine::Runtime&) {}
    void Draw(Engine::Runtime&, glm::ivec2 drawable) {
        glViewport(0, 0, drawable.x, drawable.y);
        glClearColor(0.55f, 0.78f, 0.95f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    void Prepare() {}
};

}  // namespace Backends
