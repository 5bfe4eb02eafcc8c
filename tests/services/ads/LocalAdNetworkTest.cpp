/*
 * Drives the local advert network through loading, showing, closing and its configured faults. The
 * network keeps its own clock: Advance posts what has fallen due to a MainThreadQueue, and the
 * adverts' events are raised when that queue is drained. Most tests step both by hand through
 * SteppedNetwork and record the events with Events. Later ones run the network on a worker thread,
 * destroy it with callbacks still queued, or replay recorded deliveries by ticket.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Log.hpp"
#include "services/MainThreadQueue.hpp"
#include "services/ads/LocalAdNetwork.hpp"
#include "WebSkip.hpp"

using Services::AdError;
using Services::AdFormat;
using Services::AdsConfig;
using Services::IFullScreenAd;
using Services::IRewardedAd;
using Services::LocalAdNetwork;
using Services::LocalAdSettings;
using Services::MainThreadQueue;

namespace {

// Two house adverts, so that a test can see the network move on to the next. The unit ids stay at
// their defaults, under which "inter", "reward" and "banner" are accepted; the test of refused
// units fills them in itself.
AdsConfig ConfigWith(const LocalAdSettings& settings) {
    AdsConfig config;
    config.network = settings;
    config.houseAdverts = {{"First advert", "https://example.com/first"}, {"Second advert", ""}};
    return config;
}

// A load is filled after 1 s and the close button is held back for 4 s. The waits in the tests
// below are chosen around these two times.
LocalAdSettings Perfect() {
    LocalAdSettings s;
    s.fill = 1.0f;
    s.latency = 1.0f;
    s.countdown = 4.0f;
    return s;
}

// What the game would see of one full-screen advert, in order, with the thread each callback ran on.
struct Events {
    // Grows in step with `threads`: the same index in both is the same event.
    std::vector<std::string> seen;
    std::vector<std::thread::id> threads;

    // The handlers keep `this`, so an Events must stay where it is, and alive, for as long as the
    // advert can still raise something.
    void Watch(IFullScreenAd& ad) {
        ad.OnAdLoaded += [this] { Add("loaded"); };
        ad.OnAdFailedToLoad += [this](const AdError& e) { Add("failed-to-load:" + std::to_string(e.code)); };
        ad.OnAdOpening += [this] { Add("opening"); };
        ad.OnAdClosed += [this] { Add("closed"); };
        ad.OnAdFailedToShow += [this](const AdError&) { Add("failed-to-show"); };
        // Only a rewarded advert has the reward event; for an interstitial the cast gives null and
        // nothing is attached.
        if (auto* rewarded = dynamic_cast<IRewardedAd*>(&ad))
            rewarded->OnUserEarnedReward += [this](const Services::Reward&) { Add("reward"); };
    }
    void Add(std::string what) {
        seen.push_back(std::move(what));
        threads.push_back(std::this_thread::get_id());
    }
};

// A network on a hand-driven clock. The queue is declared first because the network is built on
// it, and so it is also destroyed after the network.
struct SteppedNetwork {
    MainThreadQueue queue;
    LocalAdNetwork network;
    explicit SteppedNetwork(const LocalAdSettings& s) : network(queue, ConfigWith(s)) {}
    // Advance comes first, so that what falls due in this step is also delivered in it. A step of
    // 0 lets no time pass and just delivers what is waiting.
    void Step(double seconds) {
        network.Advance(seconds);
        queue.Drain();
    }
    // Frames of 0.1 s for `seconds`; the player presses the close button as soon as it is there.
    void Play(double seconds, bool pressClose = true) {
        // Adding 0.5 rounds to the nearest frame: 1.5 s gives 15.5, cut to 15 frames. Without it a
        // product a hair under a whole number would lose its last frame.
        for (int i = 0; i < static_cast<int>(seconds * 10 + 0.5); ++i) {
            Step(0.1);
            // The press comes after the step, so the closed event is delivered by the next frame's
            // drain.
            if (pressClose && network.GetShowingAd() && network.GetShowingAd()->closeAvailable)
                network.Close();
        }
    }
};

// Gives both formats as the common base, so that one table can drive either.
std::shared_ptr<IFullScreenAd> Make(LocalAdNetwork& network, AdFormat format) {
    if (format == AdFormat::Rewarded)
        return network.CreateRewardedAd("reward");
    return network.CreateInterstitial("inter");
}

TEST(LocalAdNetwork, ATableOfWhatTheNetworkDoes) {
    struct Case {
        const char* name;
        AdFormat format;
        // Changes the Perfect settings for this case.
        void (*set)(LocalAdSettings&);
        // What Show returns, which is not the final outcome: with showFail at 1 it still returns
        // true, and the failure follows as an event.
        bool showAccepted;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"no fill",
         AdFormat::Interstitial,
         [](LocalAdSettings& s) { s.fill = 0.0f; },
         false,
         {"failed-to-load:3"}},
        {"load fails",
         AdFormat::Rewarded,
         [](LocalAdSettings& s) { s.loadFail = 1.0f; },
         false,
         {"failed-to-load:2"}},
        {"interstitial closed by the player",
         AdFormat::Interstitial,
         [](LocalAdSettings&) {},
         true,
         {"loaded", "opening", "closed"}},
        {"reward, then close",
         AdFormat::Rewarded,
         [](LocalAdSettings&) {},
         true,
         {"loaded", "opening", "reward", "closed"}},
        {"show fails after Show returned true",
         AdFormat::Rewarded,
         [](LocalAdSettings& s) { s.showFail = 1.0f; },
         true,
         {"loaded", "failed-to-show"}},
        {"skipped: closed early without the reward",
         AdFormat::Rewarded,
         [](LocalAdSettings& s) { s.skip = 1.0f; },
         true,
         {"loaded", "opening", "closed"}},
        {"closed twice under the duplicate-close fault",
         AdFormat::Interstitial,
         [](LocalAdSettings& s) { s.duplicateClose = 1.0f; },
         true,
         {"loaded", "opening", "closed", "closed"}},
        {"closes itself when set to (headless)",
         AdFormat::Rewarded,
         [](LocalAdSettings& s) { s.autoClose = 0.5f; },
         true,
         {"loaded", "opening", "reward", "closed"}},
    };
    for (const Case& c : cases) {
        LocalAdSettings s = Perfect();
        c.set(s);
        SteppedNetwork w(s);
        auto ad = Make(w.network, c.format);
        Events events;
        events.Watch(*ad);
        ad->LoadAd(w.network.CreateAdRequest());
        // Longer than the 1 s latency, so the load has ended one way or the other before Show is
        // tried.
        w.Play(1.5);
        EXPECT_EQ(ad->Show(), c.showAccepted) << c.name;
        // 10 s outlasts the 4 s countdown. The player presses close only while autoClose is
        // negative; at 0.5 nobody presses, so the closed event has to come from the network
        // itself.
        w.Play(10.0, s.autoClose < 0.0f);
        EXPECT_EQ(events.seen, c.expected) << c.name;
        EXPECT_FALSE(w.network.GetShowingAd()) << c.name;
        // Holds for the failed loads as well, which never had an advert to use up.
        EXPECT_FALSE(ad->IsLoaded()) << c.name << ": a shown advert is used up";
    }
}

TEST(LocalAdNetwork, LatencyIsRespectedAndNothingArrivesFromInsideACall) {
    LocalAdSettings s = Perfect();
    s.latency = 1.5f;
    SteppedNetwork w(s);
    auto ad = w.network.CreateInterstitial("inter");
    Events events;
    events.Watch(*ad);
    ad->LoadAd({});
    // 0.1 s short of the latency; the Advance below makes up the 1.5 s.
    w.Step(1.4);
    EXPECT_TRUE(events.seen.empty());
    EXPECT_FALSE(ad->IsLoaded());
    w.network.Advance(0.1);  // due now, but only the queue runs game code
    EXPECT_TRUE(events.seen.empty());
    w.queue.Drain();
    EXPECT_EQ(events.seen, (std::vector<std::string>{"loaded"}));
    EXPECT_TRUE(ad->IsLoaded());

    // Show reports its answer at once, but its event goes through the queue like the others, so
    // game code is not entered from inside its own call.
    ASSERT_TRUE(ad->Show());
    EXPECT_EQ(events.seen.size(), 1u) << "opening waits for the queue";
    w.Step(0.0);
    EXPECT_EQ(events.seen.back(), "opening");
}

// What a renderer of the full-screen layer reads, and the close button's rules.
TEST(LocalAdNetwork, TheCountdownHoldsTheCloseButtonAndTheRewardBack) {
    SteppedNetwork w(Perfect());
    auto ad = w.network.CreateRewardedAd("reward");
    Events events;
    events.Watch(*ad);
    ad->LoadAd({});
    // Exactly the latency, so the advert is ready to show.
    w.Step(1.0);
    ASSERT_TRUE(ad->Show());
    w.Step(1.0);
    auto showing = w.network.GetShowingAd();
    ASSERT_TRUE(showing);
    EXPECT_EQ(showing->format, AdFormat::Rewarded);
    EXPECT_EQ(showing->advert.title, "First advert");
    // One second of the 4 s countdown has gone, which leaves 3.
    EXPECT_DOUBLE_EQ(showing->countdownLeft, 3.0);
    EXPECT_FALSE(showing->closeAvailable);
    EXPECT_FALSE(w.network.Close()) << "no close button during the countdown";
    // A click during the countdown gives the advert's link, whether or not the advert can be
    // closed yet.
    EXPECT_EQ(w.network.Click(), "https://example.com/first");
    // Uses up the remaining 3 s, so the button and the reward both arrive in this step.
    w.Step(3.0);
    showing = w.network.GetShowingAd();
    ASSERT_TRUE(showing);
    EXPECT_TRUE(showing->closeAvailable);
    EXPECT_TRUE(showing->rewardGranted);
    EXPECT_EQ(showing->countdownLeft, 0.0);
    // The reward is earned when the countdown ends and does not wait for the close.
    EXPECT_EQ(events.seen, (std::vector<std::string>{"loaded", "opening", "reward"}));
    EXPECT_TRUE(w.network.Close());
    EXPECT_FALSE(w.network.GetShowingAd()) << "the layer goes at once; the event follows through the queue";
    // With the layer gone there is nothing to close, so a second press is refused and raises no
    // second event.
    EXPECT_FALSE(w.network.Close());
    w.Step(0.0);
    EXPECT_EQ(events.seen.back(), "closed");

    // The next show serves the next house advert.
    ad->LoadAd({});
    // The same handle is loaded again: a used advert needs a new load, not a new object.
    w.Step(1.0);
    ASSERT_TRUE(ad->Show());
    // Read straight after Show with no drain between: the layer is up at once, although the
    // opening event is still queued.
    EXPECT_EQ(w.network.GetShowingAd()->advert.title, "Second advert");
}

// Across many shows with every fault but duplicate-close on, each accepted show ends exactly once:
// failed to show, or opened and closed once, a reward at most once and only before the close.
TEST(LocalAdNetwork, NoEventComesTwiceUnlessTheDuplicateCloseFaultIsSet) {
    // The same mix of faults runs without and with the duplicate close; with it, the second
    // "closed" is the one difference allowed.
    for (const float duplicate : {0.0f, 1.0f}) {
        LocalAdSettings s;
        s.fill = 0.7f;
        s.loadFail = 0.1f;
        s.showFail = 0.2f;
        s.skip = 0.3f;
        s.duplicateClose = duplicate;
        s.latency = 0.3f;
        s.countdown = 1.0f;
        // A fixed seed, so that a failing round can be met again.
        s.seed = 11;
        SteppedNetwork w(s);
        int shows = 0, skipped = 0, rewarded = 0, failedShows = 0, noFill = 0;
        // Enough rounds for the chances above to bring up each outcome, which the counts at the
        // end demand.
        for (int round = 0; round < 150; ++round) {
            auto ad = w.network.CreateRewardedAd("reward");
            Events events;
            events.Watch(*ad);
            ad->LoadAd({});
            // 0.5 s is past the 0.3 s latency, so an advert that is not loaded now has failed.
            w.Play(0.5);
            if (!ad->IsLoaded()) {
                ASSERT_EQ(events.seen.size(), 1u);
                EXPECT_EQ(events.seen[0].rfind("failed-to-load:", 0), 0u);
                // Counts both kinds of failed load, no fill and a load error.
                ++noFill;
                continue;
            }
            ASSERT_TRUE(ad->Show());
            ++shows;
            // Time for the 1 s countdown, the press and the frame that delivers the closed event.
            w.Play(2.0);
            // Leaves out the first event, the "loaded" this round has already shown through
            // IsLoaded.
            const std::vector<std::string> after(events.seen.begin() + 1, events.seen.end());
            using V = std::vector<std::string>;
            if (after == V{"failed-to-show"}) {
                ++failedShows;
                continue;
            }
            // The exact sequences also fix the order: a reward after the close, or a second
            // reward, matches neither and fails the round.
            const V watched =
                duplicate > 0 ? V{"opening", "reward", "closed", "closed"} : V{"opening", "reward", "closed"};
            const V skip = duplicate > 0 ? V{"opening", "closed", "closed"} : V{"opening", "closed"};
            if (after == watched)
                ++rewarded;
            else if (after == skip)
                ++skipped;
            else
                ADD_FAILURE() << "round " << round << ": " << ::testing::PrintToString(events.seen);
        }
        // Every path came up.
        EXPECT_GT(noFill, 0);
        EXPECT_GT(failedShows, 0);
        EXPECT_GT(skipped, 0);
        EXPECT_GT(rewarded, 0);
        // Each accepted show fell into exactly one of the three outcomes.
        EXPECT_EQ(failedShows + skipped + rewarded, shows);
    }
}

TEST(LocalAdNetwork, TheSameSeedServesTheSameAdverts) {
    LocalAdSettings s;
    s.fill = 0.5f;
    s.loadFail = 0.2f;
    s.latency = 0.1f;
    s.seed = 5;
    // Builds a new network per call, so both runs start the seed from its beginning.
    auto outcomes = [&]() {
        SteppedNetwork w(s);
        std::vector<std::string> seen;
        for (int i = 0; i < 40; ++i) {
            auto ad = w.network.CreateInterstitial("inter");
            Events events;
            events.Watch(*ad);
            ad->LoadAd({});
            w.Step(0.1);
            seen.insert(seen.end(), events.seen.begin(), events.seen.end());
        }
        return seen;
    };
    const auto first = outcomes();
    EXPECT_EQ(first, outcomes());
    // Rules out a run in which all 40 loads succeed, where two equal lists would say nothing about
    // the seed.
    EXPECT_NE(std::count(first.begin(), first.end(), "loaded"), 40);
}

TEST(LocalAdNetwork, BannersReportTheirHeightAndFailures) {
    struct Case {
        glm::ivec2 screen;
        float dpi;
        // 540 px at 160 dpi is 540 dp, and 540 x 50 / 320 = 84.375, taken as 84. 1080 px at 320
        // dpi is 540 dp again, so 84 dp becomes 168 px. 320 dp gives 50, and 2000 dp would give
        // 312.5 and is held to 90.
        float heightPx;
    };
    // The adaptive banner at full width keeps 320 x 50 for its width, between 50 and 90 dp.
    for (const Case& c : {Case{{540, 960}, 160.0f, 84.0f}, Case{{1080, 1920}, 320.0f, 168.0f},
                          Case{{320, 480}, 160.0f, 50.0f}, Case{{2000, 1000}, 160.0f, 90.0f}}) {
        SteppedNetwork w(Perfect());
        // The screen is set before the banner is made, because the adaptive height follows from
        // its width and density.
        w.network.SetScreen(c.screen, c.dpi);
        auto banner = w.network.CreateBanner(
            "banner", Services::AdSize::CurrentOrientationAnchoredAdaptive(Services::AdSize::FullWidth),
            Services::AdPosition::Bottom);
        int loaded = 0;
        banner->OnAdLoaded += [&] { ++loaded; };
        banner->LoadAd({});
        // The height is 0 until the load has arrived, so a layout reserves no room for a banner
        // that is not there.
        EXPECT_EQ(banner->GetHeightInPixels(), 0.0f);
        w.Step(1.0);
        EXPECT_EQ(loaded, 1);
        EXPECT_EQ(banner->GetHeightInPixels(), c.heightPx);
        EXPECT_EQ(w.network.BannerStripHeight(), c.heightPx);
        banner->Hide();
        // Hiding frees the strip but keeps the loaded banner: Show brings the height back without
        // another load.
        EXPECT_EQ(w.network.BannerStripHeight(), 0.0f);
        banner->Show();
        EXPECT_EQ(w.network.BannerStripHeight(), c.heightPx);
        banner->Destroy();
        // A destroyed banner must leave no strip behind, or the UI would go on making room for it.
        EXPECT_EQ(w.network.BannerStripHeight(), 0.0f);
    }

    LocalAdSettings s = Perfect();
    s.fill = 0.0f;
    SteppedNetwork w(s);
    auto banner = w.network.CreateBanner("banner", Services::AdSize::Banner(), Services::AdPosition::Bottom);
    std::string failure;
    banner->OnAdFailedToLoad += [&](const AdError& e) { failure = e.ToString(); };
    banner->LoadAd({});
    w.Step(1.0);
    // The same code 3 that a full-screen advert reports when there is no fill.
    EXPECT_EQ(failure, "Code: 3, Message: No fill.");
}

TEST(LocalAdNetwork, UnitsOutsideTheConfigurationAreRefused) {
    AdsConfig config = ConfigWith(Perfect());
    config.android = {"b", "i", "s", "r"};
    MainThreadQueue queue;
    LocalAdNetwork network(queue, config);
    std::vector<int> codes;
    // "i" and "s" both load as interstitials. "r" is in the configuration but not for this format,
    // and "nonsense" is not there at all; both end in InvalidRequest.
    for (const char* unit : {"i", "s", "r", "nonsense"}) {
        auto ad = network.CreateInterstitial(unit);
        // -1 stands for a successful load, so one list holds the outcome of each unit in order.
        ad->OnAdLoaded += [&] { codes.push_back(-1); };
        ad->OnAdFailedToLoad += [&](const AdError& e) { codes.push_back(e.code); };
        ad->LoadAd({});
        // A refusal comes as an event like other failures, so time and a drain are needed for both
        // outcomes.
        network.Advance(1.0);
        queue.Drain();
    }
    EXPECT_EQ(codes, (std::vector<int>{-1, -1, AdError::InvalidRequest, AdError::InvalidRequest}));
}

TEST(LocalAdNetwork, InitialisationCompletesThroughTheQueue) {
    SteppedNetwork w(Perfect());
    std::vector<std::string> adapters;
    w.network.InitializeMediation();
    w.network.Initialize([&](const Services::InitializationStatus& status) {
        for (const auto& a : status.adapters)
            adapters.push_back(a.name);
    });
    // Initialize returns before its callback has run; the drain in the step below runs it.
    EXPECT_TRUE(adapters.empty());
    w.network.SetRequestConfiguration({{"0123456789abcdef0123456789abcdef"}});
    w.Step(0.0);
    // The mediation adapter is listed after the network's own.
    EXPECT_EQ(adapters, (std::vector<std::string>{"LocalAdNetwork", "LocalMediation"}));
    EXPECT_EQ(w.network.GetRequestConfiguration().testDeviceIds.size(), 1u);

    auto ad = w.network.CreateInterstitial("inter");
    ad->LoadAd({});
    w.Step(1.0);
    ASSERT_TRUE(ad->Show());
    // With a test device configured before the load, the advert on the screen is marked as a test.
    EXPECT_TRUE(w.network.GetShowingAd()->testAd);
}

// The game replaces its interstitial handle from inside the closed event; a handle may also go
// while its callbacks are still on the way.
TEST(LocalAdNetwork, HandlesDroppedWhileTheirCallbacksAreInFlight) {
    SteppedNetwork w(Perfect());
    // The closed handler refers to this variable, and assigning to it there drops the last handle
    // of the advert that is raising the event.
    std::shared_ptr<Services::IInterstitialAd> current = w.network.CreateInterstitial("inter");
    int closed = 0, loadedAfter = 0;
    current->OnAdClosed += [&] {
        ++closed;
        current = w.network.CreateInterstitial("inter");  // the old advert dies inside its own event
        current->OnAdLoaded += [&] { ++loadedAfter; };
        current->LoadAd({});
    };
    current->LoadAd({});
    w.Step(1.0);
    ASSERT_TRUE(current->Show());
    // Covers the 4 s countdown, the press and the closed event, inside which the replacement
    // starts its own load.
    w.Play(5.0);
    EXPECT_EQ(closed, 1);
    // One more second completes the replacement's 1 s latency, whichever frame the close fell in.
    w.Play(1.0);
    EXPECT_EQ(loadedAfter, 1);

    // Dropped with its load on the way: nothing arrives. Dropped while on the screen: the layer goes.
    int events = 0;
    auto dropped = w.network.CreateRewardedAd("reward");
    dropped->OnAdLoaded += [&] { ++events; };
    dropped->LoadAd({});
    // Lets go of the only handle while the load is on its way; the 2 s below run well past its
    // latency.
    dropped.reset();
    w.Play(2.0);
    EXPECT_EQ(events, 0);
    auto shown = w.network.CreateRewardedAd("reward");
    shown->OnAdClosed += [&] { ++events; };
    shown->LoadAd({});
    w.Step(1.0);
    ASSERT_TRUE(shown->Show());
    ASSERT_TRUE(w.network.GetShowingAd());
    // Destroying an advert on the screen is not a close by the player, so no closed event is
    // expected, even after the 6 s that outlast its countdown.
    shown->Destroy();
    EXPECT_FALSE(w.network.GetShowingAd());
    w.Play(6.0);
    EXPECT_EQ(events, 0);
}

TEST(LocalAdNetwork, AdvertsThatOutliveTheNetworkDoNothing) {
    Engine::LogCapture log;
    MainThreadQueue queue;
    // Declared outside the block so that the handle outlives its network.
    std::shared_ptr<Services::IRewardedAd> ad;
    int events = 0;
    {
        LocalAdNetwork network(queue, ConfigWith(Perfect()));
        ad = network.CreateRewardedAd("reward");
        ad->OnAdLoaded += [&] { ++events; };
        ad->LoadAd({});
        network.Advance(1.0);  // posted, not yet drained
        EXPECT_EQ(queue.Pending(), 1u);
    }
    // The drain still takes the queued callback and counts it, but the callback finds its network
    // gone and raises nothing.
    EXPECT_EQ(queue.Drain(), 1u);
    EXPECT_EQ(events, 0) << "a callback of a network that has gone is dropped";
    // The surviving handle stays usable in a limited way: LoadAd logs a warning and does nothing,
    // and Show returns false.
    ad->LoadAd({});
    EXPECT_FALSE(ad->Show());
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, "ADS: LoadAd of rewarded \"reward\" ignored"));
}

// Drains until `done` or a generous deadline (the worker thread runs on a real clock).
template <class F>
void DrainUntil(MainThreadQueue& queue, F done) {
    // Gives up silently after 20 s, so a caller has to check its condition again or check the
    // result.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done() && std::chrono::steady_clock::now() < deadline) {
        queue.Drain();
        // Leaves the worker time to run instead of spinning on the queue.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

TEST(LocalAdNetwork, ThreadedCallbacksReachTheGameOnTheMainThreadOnly) {
    TRIMLINE_SKIP_ON_WEB("threads (the network is stepped there)");
    LocalAdSettings s = Perfect();
    // These are real seconds here, so they are kept short. With autoClose at 0 the advert closes
    // itself after the countdown, as nobody presses the button.
    s.latency = 0.01f;
    s.countdown = 0.02f;
    s.autoClose = 0.0f;
    MainThreadQueue queue;
    LocalAdNetwork network(queue, ConfigWith(s),
                           {LocalAdNetwork::Delivery::Threaded, {}, {540, 960}, 160.0f});
    auto ad = network.CreateRewardedAd("reward");
    Events events;
    events.Watch(*ad);
    ad->LoadAd({});
    DrainUntil(queue, [&] { return ad->IsLoaded(); });
    ASSERT_TRUE(ad->Show());
    DrainUntil(queue, [&] { return events.seen.size() >= 4; });
    EXPECT_EQ(events.seen, (std::vector<std::string>{"loaded", "opening", "reward", "closed"}));
    // The thread running the test is the one that drained, so each handler must have run on it
    // although the worker did the posting.
    for (auto id : events.threads)
        EXPECT_EQ(id, std::this_thread::get_id());
    EXPECT_GE(queue.PostedFromOtherThreads(), 4u) << "the worker delivered them";
}

// Under the sanitizers: no use after free and no leak when the network goes with work in flight.
TEST(LocalAdNetwork, ShutdownWithCallbacksInFlight) {
    TRIMLINE_SKIP_ON_WEB("threads (the network is stepped there)");
    LocalAdSettings s = Perfect();
    // No latency, so the worker can post the loads straight away.
    s.latency = 0.0f;
    MainThreadQueue queue;
    std::vector<std::shared_ptr<Services::IRewardedAd>> ads;
    int events = 0;
    {
        LocalAdNetwork network(queue, ConfigWith(s),
                               {LocalAdNetwork::Delivery::Threaded, {}, {540, 960}, 160.0f});
        for (int i = 0; i < 20; ++i) {
            ads.push_back(network.CreateRewardedAd("reward"));
            ads.back()->OnAdLoaded += [&] { ++events; };
            ads.back()->LoadAd({});
        }
        network.Initialize([&](const Services::InitializationStatus&) { ++events; });
        // The worker posts them; nobody drains yet.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // Waits without draining, so that the network is destroyed with all 21 callbacks queued:
        // 20 loads and one initialisation.
        while (queue.Pending() < 21 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EXPECT_EQ(queue.Pending(), 21u);
    }
    // The callbacks are taken and counted, yet none reaches a handler, since the network they
    // belong to has gone.
    EXPECT_EQ(queue.Drain(), 21u);
    EXPECT_EQ(events, 0) << "no callback of a network that has shut down reaches the game";
    for (auto& ad : ads)
        EXPECT_FALSE(ad->IsLoaded());
    // The handles are released last, after both the network and the queued callbacks that may
    // refer to them.
    ads.clear();
}

#if !TRIMLINE_HAS_THREADS
// Without threads (the web) a network asked for a worker says so and is stepped on the frame clock
// instead: Advance moves it and its callbacks come through the queue as ever.
TEST(LocalAdNetwork, WithoutThreadsAThreadedNetworkIsSteppedOnTheFrameClock) {
    // Captures before the network is built, because the warning comes from its constructor.
    Engine::LogCapture log;
    MainThreadQueue queue;
    LocalAdNetwork network(queue, ConfigWith(Perfect()),
                           {LocalAdNetwork::Delivery::Threaded, {}, {540, 960}, 160.0f});
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, "ADS: this build has no threads"));
    auto ad = network.CreateInterstitial("inter");
    Events events;
    events.Watch(*ad);
    ad->LoadAd({});
    network.Advance(0.5);
    queue.Drain();
    EXPECT_FALSE(ad->IsLoaded()) << "a load takes 1 s of the network's clock";
    // 0.5 s and 0.6 s make 1.1 s, past the 1 s latency.
    network.Advance(0.6);
    queue.Drain();
    EXPECT_TRUE(ad->IsLoaded());
    EXPECT_EQ(events.seen, (std::vector<std::string>{"loaded"}));
    EXPECT_EQ(queue.PostedFromOtherThreads(), 0u);
}
#endif

}  // namespace

// A recorded run hears each delivery's ticket as it runs; a scripted network given those tickets in
// those frames (and the player's close where it came) raises the same events in the same order,
// whatever the recorded network's clock was.
TEST(LocalAdNetwork, AScriptedNetworkGivenTheRecordedTicketsRaisesTheRecordedEvents) {
    LocalAdSettings s = Perfect();
    s.duplicateClose = 1.0f;  // a close reported twice
    // What one frame of the recording held: the tickets in the order they were delivered, and
    // whether the player's close came in it.
    struct Frame {
        std::vector<std::uint64_t> tickets;
        bool closed = false;
    };
    std::vector<Frame> frames;
    // Lives outside the block because the replay is compared with it after the recorded network
    // has gone.
    Events recorded;
    {
        SteppedNetwork run(s);
        // Writes to the last frame, so a frame must have been added before anything is delivered.
        // The load below starts earlier, but nothing is delivered until the first step.
        run.network.SetDeliveryTap([&](std::uint64_t t) { frames.back().tickets.push_back(t); });
        run.network.SetCloseTap([&] { frames.back().closed = true; });
        auto ad = Make(run.network, AdFormat::Rewarded);
        recorded.Watch(*ad);
        ad->LoadAd({});
        // 80 frames of 0.1 s make 8 s, enough for the 1 s load, the 4 s countdown and the close.
        for (int i = 0; i < 80; ++i) {
            frames.emplace_back();
            run.Step(0.1);
            // Within a frame the order is deliveries, Show, close. The replay keeps the same
            // order, so that its tickets meet the advert in the same state.
            if (ad->IsLoaded())
                ad->Show();
            if (run.network.GetShowingAd() && run.network.GetShowingAd()->closeAvailable)
                run.network.Close();
        }
    }
    // Makes sure the recording holds the whole course, with the doubled close, before it is used
    // as the measure.
    ASSERT_EQ(recorded.seen, (std::vector<std::string>{"loaded", "opening", "reward", "closed", "closed"}));

    MainThreadQueue queue;
    LocalAdNetwork scripted(queue, ConfigWith(s), {.delivery = LocalAdNetwork::Delivery::Scripted});
    Events played;
    auto ad = Make(scripted, AdFormat::Rewarded);
    played.Watch(*ad);
    ad->LoadAd({});
    for (const Frame& f : frames) {
        scripted.Advance(10.0);  // a clock far ahead delivers nothing by itself
        queue.Drain();
        // In a scripted network the ticket decides when a delivery happens, so a ticket the
        // network does not know means the replay has parted from the recording.
        for (std::uint64_t t : f.tickets)
            ASSERT_TRUE(scripted.Deliver(t)) << "ticket " << t;
        EXPECT_EQ(queue.Pending(), 0u) << "a delivery runs at once";
        if (ad->IsLoaded())
            ad->Show();
        EXPECT_FALSE(scripted.Close()) << "the replayed touch on the button closes nothing";
        // The close is given by ScriptedClose in the frame where the recording had it, since Close
        // refuses here whatever the countdown says.
        if (f.closed) {
            EXPECT_TRUE(scripted.ScriptedClose());
        }
    }
    EXPECT_EQ(played.seen, recorded.seen);
    // An unknown ticket is refused with false and disturbs nothing already played.
    EXPECT_FALSE(scripted.Deliver(999)) << "no such delivery waits";
}
