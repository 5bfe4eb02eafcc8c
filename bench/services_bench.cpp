// The services' share of every frame: the ad network's clock step and the queue's drain, with
// adverts loaded and nothing due (the usual frame), and one analytics event (flushed to the disk).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>

#include "services/MainThreadQueue.hpp"
#include "services/ads/LocalAdNetwork.hpp"
#include "services/analytics/LocalAnalytics.hpp"

namespace {

void BM_AdsIdleFrame(benchmark::State& state) {
    // The network is handed this queue, so the queue is declared first and outlives it.
    Services::MainThreadQueue queue;
    Services::AdsConfig config;
    config.houseAdverts = {{"Advert", ""}};
    Services::LocalAdNetwork network(queue, config);
    auto banner = network.CreateBanner("banner", Services::AdSize::Banner(), Services::AdPosition::Bottom);
    auto inter = network.CreateInterstitial("inter");
    auto reward = network.CreateRewardedAd("reward");
    banner->LoadAd({});
    inter->LoadAd({});
    reward->LoadAd({});
    // Two seconds pass on the network's clock and the queue is drained before the timing starts.
    // What the three loads have due in that time is thus handled here and not in the first
    // measured frame.
    network.Advance(2.0);
    queue.Drain();
    for (auto _ : state) {
        network.Advance(1.0 / 60.0);
        // The results are handed to DoNotOptimize because nothing else uses them, and the compiler
        // could otherwise drop work whose outcome is not read.
        benchmark::DoNotOptimize(queue.Drain());
        benchmark::DoNotOptimize(network.BannerStripHeight());
        benchmark::DoNotOptimize(network.GetShowingAd());
    }
}
BENCHMARK(BM_AdsIdleFrame);

void BM_AnalyticsLogEvent(benchmark::State& state) {
    const auto folder =
        std::filesystem::temp_directory_path() / ("trimline-bench-analytics-" + std::to_string(::getpid()));
    {
        Services::LocalAnalytics::Options options;
        options.folder = folder;
        Services::LocalAnalytics analytics(options);
        // No callback is given; the wait on the next line is what holds the benchmark until the
        // check is over, so the check does not run alongside the timed events.
        analytics.CheckAndFixDependenciesAsync(nullptr);
        analytics.WaitForCheck();
        int level = 0;
        // The counter is raised before the remainder is taken, so the names run from
        // CompleteLevel_1 to CompleteLevel_99, then CompleteLevel_0, and repeat: 100 different
        // names however long the loop runs. Building the name is part of the measured time.
        for (auto _ : state)
            analytics.LogEvent("CompleteLevel_" + std::to_string(++level % 100));
    }
    // Stands after the inner block, so the analytics object has been destroyed before its folder
    // is deleted.
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_AnalyticsLogEvent);

}  // namespace
