#include <gtest/gtest.h>

#include <cmath>

#include "../ads/AdsWorld.hpp"
#include "engine/core/Log.hpp"
#include "engine/ui/Image.hpp"
#include "game/flow/GameManager.hpp"
#include "game/ui/AdmobBannerBack.hpp"
#include "game/ui/AdmobBannerOffset.hpp"
#include "game/ui/BannerZoneUpdater.hpp"

namespace {

using AdsTesting::AdsWorld;

// A 540 x 960 screen at 240 dots per inch under a canvas 640 units high (360 wide): one unit is 1.5
// pixels. The nominal banner is round(50 x 240 / 160) = 75 pixels, 50 units. The network never fills,
// so every banner height below is one the test reports.
struct Layout {
    Engine::RectTransform* back = nullptr;     // the backing panel, along the bottom
    Engine::RectTransform* content = nullptr;  // a window's content, stretched, default pivot
    std::unique_ptr<AdsWorld> world;

    explicit Layout(bool withController = true, glm::ivec2 screen = {540, 960}, bool withCanvasRef = true) {
        world = std::make_unique<AdsWorld>(
            AdsTesting::kReliable + ",fill=0", 20.0f, withController,
            [this, screen, withCanvasRef](Engine::Runtime& r, Engine::GameObject& canvasObject) {
                static_cast<Backends::HeadlessPlatform&>(r.GetPlatform()).SetScreen(screen, 240.0f);
                auto& canvas = *canvasObject.GetComponent<Engine::Canvas>();
                canvas.SetReferenceResolution({360.0f, 640.0f});
                canvas.SetMatchWidthOrHeight(1.0f);
                auto& game = r.CreateObject("Game");
                game.AddComponent<Ostrel::Managers::GameManager>().mainCanvas =
                    withCanvasRef ? &canvas : nullptr;

                auto& contentObject = r.CreateObject("Content", &canvasObject.GetTransform());
                content = &contentObject.AddComponent<Engine::RectTransform>();
                content->SetAnchors({0.0f, 0.0f}, {1.0f, 1.0f});
                content->SetSizeDelta({0.0f, 0.0f});
                contentObject.AddComponent<Ads::AdmobBannerOffset>();

                auto& backObject = r.CreateObject("BannerBack", &canvasObject.GetTransform());
                back = &backObject.AddComponent<Engine::RectTransform>();
                back->SetAnchors({0.0f, 0.0f}, {1.0f, 0.0f});
                back->SetPivot({0.5f, 0.0f});
                auto& image = backObject.AddComponent<Engine::Image>();
                backObject.AddComponent<Ads::AdmobBannerBack>()._bannerBack = &image;
            });
    }
    float Back() const { return back->GetRect().Height(); }
    float ContentBottom() const { return content->GetCanvasRect().min.y; }
    float ContentTop() const { return content->GetCanvasRect().Max().y; }
    void Report(float pixels) {
        world->controller->SetAdBannerHeight(pixels);
        world->Frame();
    }
};

TEST(BannerZone, TheUiEndsExactlyAboveTheBannerAndFollowsItsHeightAndRemoval) {
    Layout l;
    ASSERT_FLOAT_EQ(l.content->GetCanvasRect().size.x, 360.0f);
    // Nominal: the zone is 50 units; the content loses 1.15 x 50 at its bottom and none at its top.
    EXPECT_FLOAT_EQ(BannerZoneUpdater::Instance()->AdBannerHeight(), 50.0f);
    EXPECT_FLOAT_EQ(l.ContentBottom(), 57.5f);
    EXPECT_FLOAT_EQ(l.ContentTop(), 640.0f);
    EXPECT_FLOAT_EQ(l.Back(), 57.5f);

    // A banner of 90 pixels: 60 units, 69 with the margin, for the panel and the content alike.
    l.Report(90.0f);
    EXPECT_FLOAT_EQ(l.ContentBottom(), 69.0f);
    EXPECT_FLOAT_EQ(l.ContentTop(), 640.0f);
    EXPECT_FLOAT_EQ(l.Back(), 69.0f);
    // A smaller later report: the zone follows it, the panel keeps the largest height.
    l.Report(60.0f);
    EXPECT_FLOAT_EQ(l.ContentBottom(), 46.0f);
    EXPECT_FLOAT_EQ(l.Back(), 69.0f);

    // Adverts removed: no zone, no panel, the content spans the whole canvas.
    Ads::AdsStaticData::DisableAds();
    l.world->Frame();
    EXPECT_FLOAT_EQ(BannerZoneUpdater::Instance()->AdBannerHeight(), 0.0f);
    EXPECT_FLOAT_EQ(l.ContentBottom(), 0.0f);
    EXPECT_FLOAT_EQ(l.ContentTop(), 640.0f);
    EXPECT_FLOAT_EQ(l.Back(), 0.0f);
}

// A resized window keeps the banner's pixels: the zone and the panel are laid out again in the canvas's
// new units, so the space kept above the banner stays as tall as the banner, in every shape.
TEST(BannerZone, AfterAResizeTheKeptSpaceAndThePanelStayTheBannersHeight) {
    Layout l;
    l.Report(90.0f);
    auto& platform = l.world->platform;
    for (const glm::ivec2 screen : {glm::ivec2{1080, 1920}, glm::ivec2{960, 540}, glm::ivec2{360, 640},
                                    glm::ivec2{540, 960}}) {
        SCOPED_TRACE(testing::Message() << screen.x << " x " << screen.y);
        platform.SetScreen(screen, 240.0f);
        l.world->Frame();
        l.world->Frame();
        const Engine::Canvas& canvas = *l.content->GetCanvas();
        const float pixelsPerUnit = canvas.GetPixelRect().Height() / canvas.GetRect().Height();
        EXPECT_NEAR(l.ContentBottom() * pixelsPerUnit, 90.0f * 1.15f, 0.01f);
        EXPECT_NEAR(l.Back() * pixelsPerUnit, 90.0f * 1.15f, 0.01f);
    }
}

TEST(BannerZone, WithoutAnAdControllerThereIsNoZoneAndNoPanel) {
    Layout l(false);
    EXPECT_FLOAT_EQ(BannerZoneUpdater::Instance()->AdBannerHeight(), 0.0f);
    EXPECT_FLOAT_EQ(l.ContentBottom(), 0.0f);
    EXPECT_FLOAT_EQ(l.Back(), 0.0f);
}

TEST(BannerZone, ACanvasOfNoHeightGivesNoZoneAndAMissingCanvasIsLogged) {
    {
        Layout l(true, {540, 0});
        const float zone = BannerZoneUpdater::Instance()->AdBannerHeight();
        EXPECT_EQ(zone, 0.0f);
        EXPECT_TRUE(std::isfinite(l.back->GetSizeDelta().y));
        EXPECT_TRUE(std::isfinite(l.content->GetSizeDelta().y));
    }
    Engine::LogCapture log;
    Layout l(true, {540, 960}, false);
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "CANVAS NOT FOUND!"));
}

}  // namespace
