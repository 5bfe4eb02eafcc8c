#pragma once

#include "backends/headless/HeadlessPlatform.hpp"
#include "engine/core/Runtime.hpp"
#include "engine/media/MediaComponents.hpp"

namespace MediaTest {

// A running headless world with the media components registered. Frames of a quarter second keep the
// game clock on exact binary fractions.
struct World {
    Backends::HeadlessPlatform platform;
    Engine::Runtime runtime{platform};

    World() {
        Engine::RegisterMediaComponents(runtime.GetRegistry());
        platform.Step(runtime, 0.0);  // starts the clock: the next frames advance it
    }
    void Step(double seconds = 0.25) { platform.Step(runtime, seconds); }
    double GameTime() const { return runtime.GetTime().GameTime(); }
};

}  // namespace MediaTest
