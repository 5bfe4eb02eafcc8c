// Trimline: command line and start-up.

#include <CLI/CLI.hpp>

#include <cstdio>
#include <filesystem>

#include "backends/headless/HeadlessPlatform.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Runtime.hpp"
#include "game/GameSetup.hpp"

namespace {

struct Options {
    bool headless = true;
    int frames = 600;
    double frameSeconds = 1.0 / 60.0;
    std::uint64_t seed = 1;
    std::string dataDir;
    std::string privateDir;
};

int RunHeadless(const Options& o) {
    Backends::HeadlessPlatform platform;
    Engine::RuntimeOptions ro;
    ro.dataFolder = o.dataDir;
    ro.privateFolder = o.privateDir;
    ro.seed = o.seed;
    Engine::Runtime runtime(platform, ro);
    Ostrel::RegisterGameTypes(runtime.GetRegistry());
    if (!Ostrel::AddBuildScenes(runtime)) return 1;
    runtime.LoadScene(0);
    for (int i = 0; i < o.frames && !runtime.IsQuitting(); ++i) platform.Step(runtime, o.frameSeconds);
    runtime.Quit();
    std::printf("headless: ran %d frames (%.2f s of game time), %zu objects in the scene\n",
                static_cast<int>(runtime.GetTime().FrameCount()), runtime.GetTime().GameTime(),
                runtime.ObjectCount());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Trimline: shave the hairs, jump the bumps."};
    Options o;
    o.dataDir = Engine::Resources::DefaultRoot(argv[0], TRIMLINE_DATA_DIR).string();
    o.privateDir = Engine::DefaultPrivateDataFolder().string();
    app.add_flag("--headless", o.headless, "Run without a window (the only mode so far)");
    app.add_option("--frames", o.frames, "Frames to run headless")->check(CLI::PositiveNumber);
    app.add_option("--frame-seconds", o.frameSeconds, "Real seconds per headless frame")->check(CLI::PositiveNumber);
    app.add_option("--seed", o.seed, "Seed of the random source");
    app.add_option("--data", o.dataDir, "Designer data folder")->check(CLI::ExistingDirectory);
    app.add_option("--data-dir", o.privateDir, "Private data folder for saves and preferences");
    CLI11_PARSE(app, argc, argv);
    Engine::Log::Info("Trimline: data from {}, saves in {}", o.dataDir, o.privateDir);
    return RunHeadless(o);
}
