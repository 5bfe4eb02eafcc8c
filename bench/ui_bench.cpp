// The UI work of a frame on a screen like the game's: eight windows of buttons, labels and images on
// one canvas (about 300 UI objects). The draw list is built once a frame by the desktop backend; a
// raycast runs for each pointer event; rich labels are laid out again only when they change.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "backends/headless/HeadlessPlatform.hpp"
#include "engine/core/Runtime.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/CanvasGroup.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/TextLabel.hpp"
#include "engine/ui/TouchArea.hpp"
#include "engine/ui/UiSystem.hpp"

namespace {

using namespace Engine;

constexpr int Windows = 8;
constexpr int RowsPerWindow = 12;

const char* const PolicyText =
    "We care about your privacy. This game shows adverts and collects anonymous statistics about how "
    "levels are played, so that we can make the game better. By pressing OK you agree to this. You can "
    "read how your data is used in the <link=https://example.com/privacy><#0099ff>Privacy "
    "Policy</color></link>";

// The new object comes with its rectangle already set; the caller adds the graphic or control. The
// returned reference is to an object the runtime created under the given parent.
GameObject& Element(Runtime& rt, Transform& parent, glm::vec2 anchorMin, glm::vec2 anchorMax, glm::vec2 pos,
                    glm::vec2 size) {
    GameObject& o = rt.CreateObject("E", &parent);
    auto& r = o.AddComponent<RectTransform>();
    r.SetAnchors(anchorMin, anchorMax);
    r.SetAnchoredPosition(pos);
    r.SetSizeDelta(size);
    return o;
}

struct GameScreen {
    Backends::HeadlessPlatform platform;
    Runtime runtime{platform};
    // Reassigned for each window, so it ends up pointing at the last window's label, the one the
    // text benchmarks use.
    RichText* policy = nullptr;

    GameScreen() {
        platform.SetScreen({1080, 2340}, 420.0f);
        GameObject& canvasObject = runtime.CreateObject("Canvas");
        canvasObject.AddComponent<Canvas>().SetMatchWidthOrHeight(0.5f);
        Transform& root = canvasObject.GetTransform();
        // The touch area is the first child of the canvas and the windows come after it, so a ray
        // gets down to it only where no window is in the way.
        Element(runtime, root, {0, 0}, {1, 1}, {0, 0}, {0, 0}).AddComponent<TouchArea>();
        for (int w = 0; w < Windows; ++w) {
            // Anchored to the whole canvas but 40 units smaller each way, so a narrow border stays
            // free around the windows. They all have the same rectangle and lie on top of one
            // another.
            GameObject& window = Element(runtime, root, {0, 0}, {1, 1}, {0, 0}, {-40, -40});
            window.AddComponent<CanvasGroup>().SetAlpha(0.9f);
            window.AddComponent<Image>().SetSprite("window");
            for (int r = 0; r < RowsPerWindow; ++r) {
                // Rows go from -800 to 850 in steps of 150. Buttons are 120 high, so 30 units stay
                // free between neighbours.
                const float y = 150.0f * static_cast<float>(r) - 800.0f;
                GameObject& button =
                    Element(runtime, window.GetTransform(), {.5f, .5f}, {.5f, .5f}, {0, y}, {600, 120});
                button.AddComponent<Image>().SetSprite("button");
                button.AddComponent<Button>();
                GameObject& label =
                    Element(runtime, button.GetTransform(), {0, 0}, {1, 1}, {0, 0}, {-20, -20});
                auto& text = label.AddComponent<Text>();
                text.SetText("Level " + std::to_string(r));
                // With the label out of the raycast, a ray at a button's middle meets the button's
                // own image and not the text on top of it.
                text.SetRaycastTarget(false);
            }
            auto& policyObject =
                Element(runtime, window.GetTransform(), {.5f, 1}, {.5f, 1}, {0, -200}, {900, 300});
            policy = &policyObject.AddComponent<RichText>();
            policy->SetText(PolicyText);
        }
        // The road's objects share the scene but not the canvas.
        for (int i = 0; i < 2000; ++i)
            runtime.CreateObject("Hair");
        // A step of no time lets the scene start here, so the benchmarks do not measure its first
        // frame.
        platform.Step(runtime, 0.0);
    }
};

void BM_BuildDrawList(benchmark::State& state) {
    GameScreen screen;
    const UiSystem& ui = UiSystem::Of(screen.runtime);
    // The same vector goes into every build, so its storage can be used again and the figure is
    // not dominated by allocation.
    std::vector<UiDrawItem> items;
    for (auto _ : state) {
        ui.BuildDrawList(items);
        benchmark::DoNotOptimize(items.data());
    }
    // Read after the loop, so it is the size of the last list built.
    state.counters["items"] = static_cast<double>(items.size());
}
BENCHMARK(BM_BuildDrawList);

void BM_RaycastTopmost(benchmark::State& state) {
    GameScreen screen;
    const UiSystem& ui = UiSystem::Of(screen.runtime);
    // The middle of the 1080 by 2340 screen. The sixth row sits at 150 * 5 - 800 = -50 from the
    // window's middle and, centred there, covers -110 to 10, so the point is on it by a margin of
    // only 10 units. Changing the row spacing or height can make this ray miss the buttons.
    const glm::vec2 onAButton{540, 1170};
    for (auto _ : state)
        benchmark::DoNotOptimize(ui.Raycast(onAButton));
}
BENCHMARK(BM_RaycastTopmost);

void BM_RaycastThroughToTheTouchArea(benchmark::State& state) {
    GameScreen screen;
    const UiSystem& ui = UiSystem::Of(screen.runtime);
    for (auto _ : state)
        benchmark::DoNotOptimize(ui.Raycast({5, 5}));  // below every window
}
BENCHMARK(BM_RaycastThroughToTheTouchArea);

void BM_RichTextParseAndLayout(benchmark::State& state) {
    GameScreen screen;
    const MonospaceTextMeasurer measure;
    // Alternates between the text with an added space and the plain text. The screen starts with
    // the plain one and the first pass sets the longer one, so every pass, the first included,
    // really changes the text.
    bool flip = false;
    for (auto _ : state) {
        // A changed text is parsed and laid out again.
        screen.policy->SetText(flip ? PolicyText : std::string(PolicyText) + " ");
        flip = !flip;
        // Only the layout's address is passed on, so the layout is requested but not copied into
        // the measured time.
        benchmark::DoNotOptimize(&screen.policy->GetLayout(measure));
    }
}
BENCHMARK(BM_RichTextParseAndLayout);

void BM_RichTextCachedLayout(benchmark::State& state) {
    GameScreen screen;
    // The measurer is made once and the text is never set in the loop, so nothing changes between
    // passes that would call for a new layout. Setting the text here would turn this into the
    // parse benchmark above.
    const MonospaceTextMeasurer measure;
    for (auto _ : state)
        benchmark::DoNotOptimize(&screen.policy->GetLayout(measure));
}
BENCHMARK(BM_RichTextCachedLayout);

}  // namespace
