#pragma once

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "backends/headless/HeadlessPlatform.hpp"
#include "engine/core/Asset.hpp"
#include "engine/core/Runtime.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/CanvasGroup.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/TextLabel.hpp"
#include "engine/ui/TouchArea.hpp"
#include "game/GameSetup.hpp"
#include "game/ads/AdmobController.hpp"
#include "game/ads/AdmobRewardedAds.hpp"
#include "game/ads/AdsStaticData.hpp"
#include "game/ads/InterstitialLauncher.hpp"
#include "game/foundation/CommonData.hpp"
#include "game/foundation/DataManager.hpp"
#include "game/ui/CustomToast.hpp"
#include "services/PlatformServices.hpp"
#include "services/ads/LocalAdNetwork.hpp"

namespace AdsTesting {

// A well-behaved network: every load fills after half a second, a house advert counts down 2 s and
// the player closes it half a second after its close button.
inline const std::string kReliable =
    "fill=1,latency=0.5,load-fail=0,show-fail=0,skip=0,duplicate-close=0,countdown=2,auto-close=0.5";

// The game's advert objects on the headless local network, without the rest of the game: the ad
// controller and the rewarded part on one object, a full-screen touch pad under a canvas, the toast,
// and the common data (adverts on). Frames are 1/8 s, so game clocks add up exactly.
struct AdsWorld {
    static constexpr double kFrame = 0.125;

    Backends::HeadlessPlatform platform;
    std::filesystem::path folder;
    std::unique_ptr<Engine::Runtime> rt;
    Ads::AdmobController* controller = nullptr;
    Ads::AdmobRewardedAds* rewarded = nullptr;
    Engine::TouchArea* pad = nullptr;
    Engine::TextLabel* toastText = nullptr;

    // `more` adds to the scene before anything starts (given the canvas object).
    using More = std::function<void(Engine::Runtime&, Engine::GameObject& canvas)>;

    explicit AdsWorld(const std::string& overrides, float timeBetweenAds = 20.0f, bool withController = true,
                      More more = {}) {
        folder = std::filesystem::temp_directory_path() / ("trimline-adsworld-" + std::to_string(::getpid()));
        std::filesystem::remove_all(folder);
        Ads::AdsStaticData::BeginNewRun();
        Ads::InterstitialLauncher::BeginNewRun();
        rt =
            std::make_unique<Engine::Runtime>(platform, Engine::RuntimeOptions{TRIMLINE_DATA_DIR, folder, 1});
        Services::InstallPlatformServices(*rt, {false, overrides});
        Ostrel::RegisterGameTypes(rt->GetRegistry());
        rt->AddSceneToBuild(
            "Ads", [this, timeBetweenAds, withController, more](Engine::Runtime& r, Engine::Scene&) {
                auto& services = r.CreateObject("Services");
                services.AddComponent<Ostrel::Data::DataManager>().commonData =
                    Engine::LoadAsset<Ostrel::Data::CommonData>(r, "config/CommonData");
                auto& canvas = r.CreateObject("Canvas");
                canvas.AddComponent<Engine::Canvas>();
                auto& padObject = r.CreateObject("Pad", &canvas.GetTransform());
                padObject.AddComponent<Engine::RectTransform>().SetAnchors({0.0f, 0.0f}, {1.0f, 1.0f});
                pad = &padObject.AddComponent<Engine::TouchArea>();
                auto& toastObject = r.CreateObject("Toast", &canvas.GetTransform());
                toastObject.AddComponent<Engine::RectTransform>();
                auto& group = toastObject.AddComponent<Engine::CanvasGroup>();
                group.SetBlocksRaycasts(false);  // as in the game: the notice never takes a touch
                auto& textObject = r.CreateObject("Text", &toastObject.GetTransform());
                textObject.AddComponent<Engine::RectTransform>();
                toastText = &textObject.AddComponent<Engine::Text>();
                auto& toast = toastObject.AddComponent<CustomToast>();
                toast.canvasGroup = &group;
                toast.text = toastText;
                if (more)
                    more(r, canvas);
                if (!withController)
                    return;
                auto& ads = r.CreateObject("AdmobController");
                controller = &ads.AddComponent<Ads::AdmobController>();
                controller->_timeBetweenAds = timeBetweenAds;
                controller->_adnroidIds = {"house-android/banner", "house-android/interstitial",
                                           "house-android/interstitial-start", "house-android/rewarded"};
                rewarded = &ads.AddComponent<Ads::AdmobRewardedAds>();
                rewarded->_msgSkipped = "rewarded_skipped";
                rewarded->_msgError = "rewarded_error";
            });
        rt->LoadScene(0);
        Run(1.0);  // start-up, and the first loads
    }
    ~AdsWorld() {
        rt.reset();
        Ads::AdsStaticData::BeginNewRun();
        std::filesystem::remove_all(folder);
    }

    Services::LocalAdNetwork& Network() const {
        return *dynamic_cast<Services::LocalAdNetwork*>(rt->Modules().Find<Services::IAdsService>());
    }
    void Run(double seconds) { platform.RunFor(*rt, seconds, kFrame); }
    void Frame() { platform.Step(*rt, kFrame); }
    float TimeScale() const { return rt->GetTime().TimeScale(); }
    double Clock() const { return rt->GetTime().GameTime(); }
    // A press and a release, each in a frame of its own.
    void Press() {
        platform.PointerDown({270.0f, 480.0f});
        Frame();
        platform.PointerUp({270.0f, 480.0f});
        Frame();
    }
};

}  // namespace AdsTesting
