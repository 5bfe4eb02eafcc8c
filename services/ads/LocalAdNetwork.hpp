#pragma once

#include <cstdint>
#include <functional>
#include <glm/glm.hpp>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "engine/core/compat/Threads.hpp"
#include "services/MainThreadQueue.hpp"
#include "services/ads/AdsConfig.hpp"
#include "services/ads/IAdsService.hpp"

namespace Services {

// The advertising service of the desktop and headless builds: a local ad network that serves house
// adverts and behaves like a real mediated network, as LocalAdSettings sets it: loads take their
// latency, fail or find no fill; a show can fail after Show returned true; the player may close a
// full-screen advert early (a rewarded one then grants nothing); a close may be reported twice.
//
// Time: the network keeps its own clock, which the caller gives. Stepped (tests, headless): Advance
// moves it, by real (unscaled) seconds, as the game's time scale is 0 while an advert is up. Threaded
// (the window): a worker thread of the network follows a real clock and posts from there, as an SDK
// does; where the build has no threads (the web) a Threaded network is made Stepped. Either way every callback reaches game code through the main-thread queue, in the order the
// network produced them, and the draws are made on the calling thread in call order, so a seed gives
// the same adverts whatever the threads do.
//
// The network must not outlive the queue. Adverts may outlive the network: they then do nothing.
class LocalAdNetwork final : public IAdsService {
public:
    // Scripted: the network's clock is stepped, but nothing is delivered when it comes due; a replay
    // names each delivery (Deliver) in the frame where the recorded run had it.
    enum class Delivery { Stepped, Threaded, Scripted };
    struct Options {
        Delivery delivery = Delivery::Stepped;
        // Threaded: seconds of a clock that never goes back, read from both threads (default: a
        // steady clock).
        std::function<double()> clock;
        glm::ivec2 screenSize{540, 960};
        float screenDpi = 160.0f;
    };

    // What a renderer draws of the full-screen advert on the screen.
    struct ShowingAd {
        AdFormat format = AdFormat::Interstitial;
        std::string unitId;
        HouseAdvert advert;
        double countdownLeft = 0.0;
        bool closeAvailable = false;  // the close button is there (rewarded: the reward was granted)
        bool rewardGranted = false;
        bool testAd = false;  // served to a test device
    };

    LocalAdNetwork(MainThreadQueue& queue, AdsConfig config, Options options);
    LocalAdNetwork(MainThreadQueue& queue, AdsConfig config)
        : LocalAdNetwork(queue, std::move(config), Options{}) {}
    // Stops the worker; callbacks still waiting in the queue are dropped when it drains.
    ~LocalAdNetwork() override;
    LocalAdNetwork(const LocalAdNetwork&) = delete;
    LocalAdNetwork& operator=(const LocalAdNetwork&) = delete;

    // --- IAdsService ---
    void Initialize(std::function<void(const InitializationStatus&)> onComplete) override;
    void InitializeMediation() override;
    void SetRequestConfiguration(const RequestConfiguration& configuration) override;
    const RequestConfiguration& GetRequestConfiguration() const override;
    std::shared_ptr<IBannerView> CreateBanner(const std::string& unitId, AdSize size,
                                              AdPosition position) override;
    std::shared_ptr<IInterstitialAd> CreateInterstitial(const std::string& unitId) override;
    std::shared_ptr<IRewardedAd> CreateRewardedAd(const std::string& unitId) override;

    // --- deliveries, for replays ---
    // Every delivery the network schedules (a load's outcome, an advert's opening, reward or close,
    // the initialisation) gets the next ticket, 0 upwards, on the main thread in call order; so the
    // same calls give the same tickets whatever the threads did. The tap hears each ticket on the
    // main thread just before its delivery runs from the queue (nullptr: none).
    void SetDeliveryTap(std::function<void(std::uint64_t ticket)> tap);
    // Hears each close of the advert on the screen by the player (Close that returned true).
    void SetCloseTap(std::function<void()> tap);
    // Scripted: runs the scheduled delivery of `ticket` now, due or not (a replay does it from the
    // queue's drain, where the recorded run had it, among the player's closes); false when no delivery
    // of that ticket waits (the run went another way).
    bool Deliver(std::uint64_t ticket);

    // --- the network's clock ---
    // Stepped: moves the clock on by `seconds` and posts what has come due. Threaded: nothing.
    void Advance(double seconds);
    double Now() const;

    const LocalAdSettings& Settings() const;
    // Later draws and loads follow the new settings (the seed restarts the draws).
    void SetSettings(const LocalAdSettings& settings);
    void SetScreen(glm::ivec2 size, float dpi);

    // --- what the screen shows, and the player's hand on it ---
    std::optional<ShowingAd> GetShowingAd() const;
    // The close button: ends the advert on the screen (OnAdClosed follows). False when there is no
    // advert or its countdown has not run out, and always when Scripted: a replay's closes are the
    // recorded ones (ScriptedClose), not the replayed touches on the button.
    bool Close();
    bool ScriptedClose();
    // A tap on the advert itself: the address it leads to (empty when none is up).
    std::string Click();
    // The height in pixels of the banner strip at the bottom: a loaded, visible banner; 0 when none.
    float BannerStripHeight() const;

    struct Core;

private:
    std::shared_ptr<Core> _core;
    std::thread _worker;
};

}  // namespace Services
