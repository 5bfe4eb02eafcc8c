#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "backends/gl/FontSet.hpp"
#include "backends/gl/FrameRenderer.hpp"
#include "backends/gl/SceneRenderer.hpp"
#include "backends/headless/HeadlessPlatform.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Runtime.hpp"
#include "engine/media/Camera.hpp"
#include "engine/media/MeshRenderer.hpp"
#include "gl/OffscreenGl.hpp"

namespace {

constexpr glm::ivec2 kSize{320, 240};

// The renderer on a framebuffer of its own, drawing a runtime's scene as the window would.
struct FrameDrawing : GlTest::OffscreenGl {
    Backends::HeadlessPlatform platform;
    Engine::Runtime runtime{platform};
    std::unique_ptr<Backends::FrameRenderer> renderer;

    void SetUp() override {
        GlTest::OffscreenGl::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        BindFramebuffer(kSize);
        std::string error;
        renderer = Backends::FrameRenderer::Open(Backends::FontSet::DefaultPaths(), "", error);
        ASSERT_TRUE(renderer) << error;
        ASSERT_TRUE(renderer->InitGl(error)) << error;
        Engine::GameObject& eye = runtime.CreateObject("Main Camera");
        eye.AddComponent<Engine::Camera>();
    }
    void TearDown() override {
        renderer.reset();
        GlTest::OffscreenGl::TearDown();
    }

    Engine::MeshRenderer& Shape(const char* mesh, glm::vec3 position, glm::vec3 degrees, glm::vec3 scale,
                                glm::vec4 color) {
        Engine::GameObject& object = runtime.CreateObject(mesh);
        object.GetTransform().SetPosition(position);
        object.GetTransform().SetEulerAngles(degrees);
        object.GetTransform().SetLocalScale(scale);
        auto& shape = object.AddComponent<Engine::MeshRenderer>();
        shape.mesh = mesh;
        shape.SetMaterialColor(color);
        return shape;
    }
};

// How much of the pixel a shape without blue covers, from how much of the sky's blue is left: the
// light and shade across the shape leave its blue at none.
float Coverage(glm::vec3 pixel, glm::vec3 sky) {
    return std::clamp(1.0f - pixel.b / sky.b, 0.0f, 1.0f);
}

// A long cylinder lying across the view, one end behind the eye, is drawn with outlines along its
// sides: its upper edge against the sky runs straight, without the triangles' steps. Column by column
// the edge's height (the rows it covers, partly covered ones in part) follows a straight line within a
// small part of a pixel; a hard edge of whole pixels strays from it by up to half a pixel (0.29 on
// the mean square), and so does an outline whose fade is interpolated with the perspective of its far
// and near ends.
TEST_F(FrameDrawing, TheOutlineOfALongCylinderIsASmoothStraightEdge) {
    Shape("cylinder", {0.0f, -1.0f, 12.0f}, {0.0f, 30.0f, 75.0f}, {2.0f, 60.0f, 2.0f},
          {0.9f, 0.5f, 0.0f, 1.0f});
    renderer->Draw(runtime, kSize);
    const std::vector<std::uint8_t> rgb = renderer->ReadPixels(kSize);  // top row first
    ASSERT_EQ(rgb.size(), static_cast<std::size_t>(kSize.x * kSize.y * 3));
    const auto at = [&](int x, int yFromTop) {
        const std::size_t i = static_cast<std::size_t>((yFromTop * kSize.x + x) * 3);
        return glm::vec3(rgb[i], rgb[i + 1], rgb[i + 2]) / 255.0f;
    };
    const glm::vec3 sky = glm::vec3(Backends::SceneRenderer::ClearColor());
    std::vector<glm::vec2> edge;  // (column, covered height from the edge's window)
    for (int x = kSize.x / 5; x < kSize.x * 4 / 5; ++x) {
        int top = 0;  // the first row from the top that is the shape's
        while (top < kSize.y && glm::distance(at(x, top), sky) < 0.02f)
            ++top;
        if (top < 4 || top + 8 >= kSize.y)
            continue;
        float covered = 0.0f;
        for (int y = top - 3; y <= top + 2; ++y)
            covered += Coverage(at(x, y), sky);
        edge.push_back({static_cast<float>(x), static_cast<float>(kSize.y - (top + 3)) + covered});
    }
    ASSERT_GT(edge.size(), static_cast<std::size_t>(kSize.x / 2)) << "the cylinder's edge is not in view";
    // The least-squares line through the heights, and how far they stray from it.
    glm::vec2 mean(0.0f);
    for (const glm::vec2 e : edge)
        mean += e / static_cast<float>(edge.size());
    float sxy = 0.0f, sxx = 0.0f;
    for (const glm::vec2 e : edge) {
        sxy += (e.x - mean.x) * (e.y - mean.y);
        sxx += (e.x - mean.x) * (e.x - mean.x);
    }
    const float slope = sxy / sxx;
    float squares = 0.0f, worst = 0.0f;
    for (const glm::vec2 e : edge) {
        const float off = e.y - (mean.y + slope * (e.x - mean.x));
        squares += off * off;
        worst = std::max(worst, std::abs(off));
    }
    const float rms = std::sqrt(squares / static_cast<float>(edge.size()));
    EXPECT_GT(std::abs(slope), 0.1f) << "the edge should run slanted across the pixels";
    EXPECT_LT(rms, 0.06f) << "worst " << worst;
    EXPECT_LT(worst, 0.15f);
}

// The frame read back is the frame drawn, top row first: the sky's colour fills a frame with nothing
// in it, and a square in the upper left shows there.
TEST_F(FrameDrawing, ReadPixelsGivesTheFrameTopRowFirst) {
    Shape("plane", {-3.0f, 2.0f, 10.0f}, {-90.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f}, {0.0f, 0.0f, 0.0f, 1.0f});
    renderer->Draw(runtime, kSize);
    const std::vector<std::uint8_t> rgb = renderer->ReadPixels(kSize);
    const auto at = [&](int x, int y) {
        const std::size_t i = static_cast<std::size_t>((y * kSize.x + x) * 3);
        return glm::ivec3(rgb[i], rgb[i + 1], rgb[i + 2]);
    };
    const glm::ivec3 sky(glm::round(glm::vec3(Backends::SceneRenderer::ClearColor()) * 255.0f));
    EXPECT_EQ(at(kSize.x - 5, kSize.y - 5), sky);
    EXPECT_EQ(at(kSize.x / 2, kSize.y / 2), sky);
    int dark = 0;
    for (int y = 0; y < kSize.y / 2; ++y)
        for (int x = 0; x < kSize.x / 2; ++x)
            dark += at(x, y).r < 40 ? 1 : 0;
    EXPECT_GT(dark, 100);
}

// A camera's own sky (a level's theme) replaces the plain one: the horizon's colour across the middle of
// a level view, the zenith's side above it and the colour below under it; cleared, the plain sky is back.
TEST_F(FrameDrawing, ACamerasSkyIsDrawnInPlaceOfTheLooksSky) {
    auto* camera = runtime.FindObjectOfType<Engine::Camera>();
    ASSERT_NE(camera, nullptr);
    const glm::vec3 zenith(0.9f, 0.1f, 0.1f), horizon(0.1f, 0.8f, 0.2f), below(0.1f, 0.1f, 0.9f);
    camera->SetSky({zenith, horizon, below});
    const auto draw = [&] {
        renderer->Draw(runtime, kSize);
        return renderer->ReadPixels(kSize);
    };
    const auto at = [&](const std::vector<std::uint8_t>& rgb, int x, int y) {
        const std::size_t i = static_cast<std::size_t>((y * kSize.x + x) * 3);
        return glm::vec3(rgb[i], rgb[i + 1], rgb[i + 2]) / 255.0f;
    };
    const std::vector<std::uint8_t> themed = draw();
    const glm::vec3 top = at(themed, kSize.x / 2, 1), middle = at(themed, kSize.x / 2, kSize.y / 2),
                    bottom = at(themed, kSize.x / 2, kSize.y - 2);
    EXPECT_LT(glm::distance(middle, horizon), 0.08f);
    EXPECT_LT(glm::distance(top, zenith), glm::distance(top, horizon));
    EXPECT_LT(glm::distance(bottom, below), glm::distance(bottom, horizon));

    camera->ClearSky();
    const std::vector<std::uint8_t> plain = draw();
    const glm::vec3 sky = glm::vec3(Backends::SceneRenderer::ClearColor());
    EXPECT_LT(glm::distance(at(plain, kSize.x / 2, 1), sky), 0.01f);
    EXPECT_LT(glm::distance(at(plain, kSize.x / 2, kSize.y / 2), sky), 0.01f);
}

}  // namespace
