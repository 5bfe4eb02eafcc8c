#pragma once

#include <epoxy/egl.h>
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <glm/glm.hpp>
#include <vector>

namespace GlTest {

// An OpenGL 3.3 core context without a window (Mesa's surfaceless EGL), for the renderers' tests;
// skipped where the driver has none.
struct OffscreenGl : ::testing::Test {
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLContext context = EGL_NO_CONTEXT;

    void SetUp() override {
        if (!epoxy_has_egl_extension(EGL_NO_DISPLAY, "EGL_MESA_platform_surfaceless"))
            GTEST_SKIP() << "no surfaceless EGL here";
        display = eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        ASSERT_NE(display, EGL_NO_DISPLAY);
        ASSERT_TRUE(eglInitialize(display, nullptr, nullptr));
        ASSERT_TRUE(eglBindAPI(EGL_OPENGL_API));
        const EGLint attributes[] = {EGL_CONTEXT_MAJOR_VERSION,
                                     3,
                                     EGL_CONTEXT_MINOR_VERSION,
                                     3,
                                     EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                     EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                     EGL_NONE};
        context = eglCreateContext(display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attributes);
        ASSERT_NE(context, EGL_NO_CONTEXT);
        ASSERT_TRUE(eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context));
    }
    void TearDown() override {
        if (_framebuffer) {
            glDeleteFramebuffers(1, &_framebuffer);
            glDeleteRenderbuffers(2, _renderbuffers);
        }
        // The display stays initialised: terminating it unloads Mesa's driver, whose globals are what
        // keep its own buffers reachable, and the leak check would blame them on the test.
        if (context != EGL_NO_CONTEXT) {
            eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
            eglDestroyContext(display, context);
        }
    }

    // A framebuffer of `size` with colour and a 24-bit depth, bound for drawing, in place of a window's.
    void BindFramebuffer(glm::ivec2 size) {
        _size = size;
        glGenFramebuffers(1, &_framebuffer);
        glGenRenderbuffers(2, _renderbuffers);
        glBindRenderbuffer(GL_RENDERBUFFER, _renderbuffers[0]);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, size.x, size.y);
        glBindRenderbuffer(GL_RENDERBUFFER, _renderbuffers[1]);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, size.x, size.y);
        glBindFramebuffer(GL_FRAMEBUFFER, _framebuffer);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, _renderbuffers[0]);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, _renderbuffers[1]);
        ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    }

    // The bound framebuffer's pixels as RGB, bottom row first (as GL numbers them).
    std::vector<glm::vec3> Pixels() const {
        std::vector<std::uint8_t> rgba(static_cast<std::size_t>(_size.x * _size.y * 4));
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, _size.x, _size.y, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        std::vector<glm::vec3> pixels(static_cast<std::size_t>(_size.x * _size.y));
        for (std::size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = glm::vec3(rgba[i * 4], rgba[i * 4 + 1], rgba[i * 4 + 2]) / 255.0f;
        return pixels;
    }

private:
    glm::ivec2 _size{0};
    GLuint _framebuffer = 0;
    GLuint _renderbuffers[2] = {0, 0};
};

}  // namespace GlTest
