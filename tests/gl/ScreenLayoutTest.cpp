// Every screen of the shipped game at every window size, in every language, measured with the desktop's
// fonts: no live button under the banner or outside the window, no label cut or running under an icon.
// The UI's own rectangles and measured text answer it; nothing is read from pixels.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "backends/common/AdLayer.hpp"
#include "backends/gl/FontSet.hpp"
#include "backends/headless/HeadlessPlatform.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Preferences.hpp"
#include "engine/core/Runtime.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/CanvasGroup.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/TextLabel.hpp"
#include "engine/ui/UiStyle.hpp"
#include "engine/ui/UiSystem.hpp"
#include "game/GameSetup.hpp"
#include "game/ads/AdsStaticData.hpp"
#include "game/ads/InterstitialLauncher.hpp"
#include "game/analytics/OstrelFirebaseAnalytics.hpp"
#include "game/flow/LoadingManager.hpp"
#include "game/localization/OstrelLocalizationManager.hpp"
#include "game/ui/CustomToast.hpp"
#include "game/ui/WindowController.hpp"
#include "services/PlatformServices.hpp"
#include "services/ads/IAdsService.hpp"
#include "services/ads/IFullScreenAd.hpp"
#include "services/ads/LocalAdNetwork.hpp"

namespace {

// Rows that give only a width and height get 160 dpi; the test without a banner passes other
// densities as a third value.
struct Size {
    int width;
    int height;
    float dpi = 160.0f;
};

// Portrait phones from the smallest window the game supports to a desktop's full screen, and their
// landscape forms.
const Size kSizes[] = {{180, 320},  {270, 480},  {360, 640},   {540, 960},  {1080, 1920},
                       {480, 270},  {960, 540},  {1040, 480},  {1280, 720}, {2560, 1440}};
// Two tests pair these six with the ten sizes above, so one more language adds ten games to each
// of them.
const char* const kLanguages[] = {"en", "ru", "zh-Hans", "ja", "de", "pt"};

// Rectangles that do not meet give a zero size, not a negative one, so subtracting the result's
// size from a rectangle's own tells how much of it sticks out. A button from x = -10 with width 50
// keeps 40 inside the window, so 10 are lost.
Engine::UiRect Intersection(const Engine::UiRect& a, const Engine::UiRect& b) {
    const glm::vec2 lo = glm::max(a.min, b.min), hi = glm::min(a.Max(), b.Max());
    return {lo, glm::max(hi - lo, glm::vec2(0.0f))};
}
// Both axes must overlap by more than the slack, so rectangles that share an edge or meet through
// rounding do not count.
bool Overlaps(const Engine::UiRect& a, const Engine::UiRect& b, float slack = 0.5f) {
    const Engine::UiRect i = Intersection(a, b);
    return i.size.x > slack && i.size.y > slack;
}
// Coordinates are cut to whole pixels for the message, so two rectangles reported as overlapping
// by a fraction may look as if they merely touch.
std::string Describe(const Engine::UiRect& r) {
    return "(" + std::to_string(static_cast<int>(r.min.x)) + "," + std::to_string(static_cast<int>(r.min.y)) +
           " " + std::to_string(static_cast<int>(r.size.x)) + "x" + std::to_string(static_cast<int>(r.size.y)) +
           ")";
}

// Builds the path from the object up to its root, root included, as in "Canvas/ShopWindow".
// Game::Object takes its paths without the leading "Canvas/".
std::string PathOf(const Engine::GameObject& object) {
    std::string path = object.GetName();
    for (const Engine::Transform* t = object.GetTransform().GetParent(); t; t = t->GetParent())
        path = t->GetGameObject().GetName() + "/" + path;
    return path;
}

// Drawn: on, under no hidden group; with `touchable`, also under no group that keeps the pointer off.
bool Live(const Engine::GameObject& object, bool touchable = false) {
    if (!object.IsActiveInHierarchy())
        return false;
    // The walk begins at the object itself, so its own group counts as well as its ancestors'.
    // Each group is judged alone: alphas are not multiplied down the tree, and a disabled group
    // hides nothing.
    for (const Engine::Transform* t = &object.GetTransform(); t; t = t->GetParent())
        if (const auto* group = t->GetGameObject().GetComponent<Engine::CanvasGroup>())
            if (group->IsEnabled() && (group->GetAlpha() <= 0.01f || (touchable && !group->IsInteractable())))
                return false;
    return true;
}

// The cast is there to reach the root from a const object; nothing but the root's name is read.
bool UnderAdLayer(const Engine::GameObject& object) {
    return const_cast<Engine::GameObject&>(object).GetTransform().Root()->GetGameObject().GetName() == "AdLayer";
}

// The shipped game on the headless platform at one window size and language, its UI measured with
// the desktop's fonts, the local advert network installed and the platform's advert layer over it.
struct Game {
    // Named after the process, size and language but not the density, so two games that differ in
    // density alone must not be alive together: they would share the folder, and the first to go
    // would delete it.
    std::filesystem::path folder;
    Backends::HeadlessPlatform platform;
    // Built on a reference to the platform above, which therefore has to outlive it.
    std::unique_ptr<Engine::Runtime> runtime;
    Engine::UiStyle style;

    // Screen size and language are set before the runtime exists; the measurer, services, advert
    // layer and game types are in place before the scene loads. Keep that order when adding a
    // step, so that the scene starts with all of them present.
    Game(Size size, const std::string& language, const std::shared_ptr<Backends::FontSet>& fonts,
         bool policyAccepted = true, const std::string& ads = {}) {
        folder = std::filesystem::temp_directory_path() /
                 ("trimline-screens-" + std::to_string(::getpid()) + "-" + std::to_string(size.width) + "x" +
                  std::to_string(size.height) + language);
        // Clears whatever a run that ended without its destructor left under the same name.
        std::filesystem::remove_all(folder);
        platform.SetScreen({size.width, size.height}, size.dpi);
        platform.SetSystemLanguage(language);
        // Called on the classes, not on an object of this game: many games follow one another in
        // one process, and each has to begin a run of its own.
        Ostrel::Managers::LoadingManager::BeginNewRun();
        Ads::InterstitialLauncher::BeginNewRun();
        Ads::AdsStaticData::BeginNewRun();
        runtime = std::make_unique<Engine::Runtime>(platform, Engine::RuntimeOptions{TRIMLINE_DATA_DIR, folder, 3});
        Engine::UiSystem::Of(*runtime).SetTextMeasurer(std::make_shared<Backends::FontTextMeasurer>(fonts));
        Services::AdsServiceOptions options;
        // Handed on as it is; "fill=0" is how the test without a banner keeps the network from
        // serving one.
        options.overrides = ads;
        Services::InstallPlatformServices(*runtime, options);
        Backends::AdLayer::Attach(*runtime);
        // The acceptance is stored before any scene loads. Without it the game starts in build
        // scene 0, the privacy gate, instead of the game scene.
        if (policyAccepted)
            runtime->GetPreferences().SetInt(Ostrel::Analytics::OstrelFirebaseAnalytics::PrivacyPolicyAcceptedKey,
                                             1);
        Ostrel::RegisterGameTypes(runtime->GetRegistry());
        // EXPECT and not ASSERT, because a fatal assertion returns from its function and cannot be
        // used in a constructor.
        EXPECT_TRUE(Ostrel::AddBuildScenes(*runtime));
        style = Engine::UiStyle::Load(runtime->GetResources());
        runtime->LoadScene(policyAccepted ? Ostrel::GameSceneIndex(*runtime) : 0);
        Run(3.2);  // past the loading screen; the banner has loaded
    }
    // The runtime is torn down by hand first, so that its folder is deleted when nothing is
    // running on it any more.
    ~Game() {
        runtime.reset();
        std::filesystem::remove_all(folder);
    }

    void Run(double seconds) { platform.RunFor(*runtime, seconds, 0.05); }

    // Takes a path relative to the canvas, such as "ShopWindow". Gives null when either the canvas
    // or the path is not found, which callers have to check.
    Engine::GameObject* Object(const std::string& path) const {
        Engine::GameObject* canvas = runtime->Find("Canvas", true);
        Engine::Transform* found = canvas ? canvas->GetTransform().Find(path) : nullptr;
        return found ? &found->GetGameObject() : nullptr;
    }

    // Only the window at `path` shown (the others hidden through their own controllers).
    void ShowOnly(const std::string& path) {
        // Full paths are compared, so a window of the same name elsewhere in the tree is hidden
        // too. Windows that are already off are left alone.
        for (Ostrel::UI::WindowController* window : runtime->FindObjectsOfType<Ostrel::UI::WindowController>(true))
            if (window->GetGameObject().IsActiveSelf() && PathOf(window->GetGameObject()) != "Canvas/" + path)
                window->HideWindow();
        Engine::GameObject* object = Object(path);
        // A failed ASSERT leaves this method but not the test that called it, which goes on to
        // collect the faults of whatever is on the screen.
        ASSERT_NE(object, nullptr) << path;
        auto* window = object->GetComponent<Ostrel::UI::WindowController>();
        ASSERT_NE(window, nullptr) << path;
        window->ShowWindow();
        Run(1.0);  // its opening tweens have run
    }

    // An interstitial of the local network up on the screen, its close button shown.
    void ShowAdvert() {
        // Goes the way the game would, through the service's interface: create, load, show. The
        // window and its controllers are not touched, since the advert is drawn on a layer of its
        // own.
        auto* ads = runtime->Modules().Find<Services::IAdsService>();
        ASSERT_NE(ads, nullptr);
        auto advert = ads->CreateInterstitial("house-android/interstitial");
        // A request may come back without an advert, so up to five are made, each given at most 50
        // steps of 0.1 s, or 5 s of game time. The loops end as soon as one has loaded.
        for (int attempt = 0; attempt < 5 && !advert->IsLoaded(); ++attempt) {
            advert->LoadAd(ads->CreateAdRequest());
            for (int i = 0; i < 50 && !advert->IsLoaded(); ++i)
                platform.Step(*runtime, 0.1);
        }
        ASSERT_TRUE(advert->IsLoaded());
        ASSERT_TRUE(advert->Show());
        // The state of the advert on show, including whether it may be closed yet, is read from
        // the local network's own class.
        auto* network = dynamic_cast<Services::LocalAdNetwork*>(ads);
        ASSERT_NE(network, nullptr);
        // Waits for the close button in steps of 0.05 s, at most 100 of them, or 5 s of game time.
        for (int i = 0; i < 100 && !(network->GetShowingAd() && network->GetShowingAd()->closeAvailable); ++i) {
            platform.Step(*runtime, 0.05);
            // Keeps the first text that is not empty and ignores later ones, because the number in
            // it goes down as the steps pass.
            if (countdown.empty())
                if (Engine::GameObject* layer = runtime->Find("AdLayer", true))
                    if (Engine::Transform* t = layer->GetTransform().Find("FullScreen/Countdown"))
                        countdown = t->GetGameObject().GetComponent<Engine::TextLabel>()->GetText();
        }
        ASSERT_TRUE(network->GetShowingAd());
        // Holds a reference past the end of this method, so the advert stays alive while the
        // screen is examined.
        kept = advert;
    }
    std::shared_ptr<Services::IInterstitialAd> kept;
    // The advert's countdown as first shown.
    std::string countdown;

    // The notice of a rewarded video skipped before its end, over the shop, fully faded in.
    void ShowNotice() {
        ShowOnly("ShopWindow");
        auto* toast = runtime->FindObjectOfType<CustomToast>(true);
        ASSERT_NE(toast, nullptr);
        auto* texts = OstrelTools::OstrelLocalizationManager::Instance();
        ASSERT_NE(texts, nullptr);
        // The toast is called directly with the game's localised text, so no video has to be
        // played and skipped to see the longest wording of each language fit.
        toast->Show(texts->GetLocalText("rewarded_skipped"));
        Run(0.5);
    }

    // The strip along the bottom that the banner and its backing take, in window pixels.
    Engine::UiRect BannerZone() const {
        // Starts as wide as the window with no height, and y counts up from the bottom edge. If
        // neither strip is showing the height stays 0, which Faults takes as no banner.
        Engine::UiRect zone{{0.0f, 0.0f}, {static_cast<float>(platform.ScreenSize().x), 0.0f}};
        for (Engine::GameObject* object : {runtime->Find("AdLayer", true), Object("BannerBack")}) {
            if (!object)
                continue;
            Engine::GameObject* strip = object;
            // The advert layer covers more than the banner, so its Banner child is measured in its
            // place; BannerBack is measured as it is.
            if (object->GetName() == "AdLayer") {
                Engine::Transform* banner = object->GetTransform().Find("Banner");
                strip = banner ? &banner->GetGameObject() : nullptr;
            }
            if (!strip || !strip->IsActiveInHierarchy())
                continue;
            const Engine::UiRect r = strip->GetComponent<Engine::RectTransform>()->GetScreenRect();
            // Takes the higher of the two top edges: a banner reaching 50 and a backing reaching
            // 60 give a zone 60 high.
            zone.size.y = std::max(zone.size.y, r.Max().y);
        }
        return zone;
    }

    // What is wrong with the screen as it stands, one line each; empty when nothing is.
    std::vector<std::string> Faults() const {
        // Three passes: buttons, pictures, labels. The pictures must come before the labels,
        // because they collect the icon rectangles that the text is then held against.
        std::vector<std::string> faults;
        const glm::vec2 screen = glm::vec2(platform.ScreenSize());
        const Engine::UiRect window{{0.0f, 0.0f}, screen};
        const Engine::UiRect banner = BannerZone();
        // Decides for all three passes whether the game's own UI is skipped as lying beneath the
        // advert.
        const bool advertUp = [&] {
            Engine::GameObject* layer = runtime->Find("AdLayer", true);
            Engine::Transform* full = layer ? layer->GetTransform().Find("FullScreen") : nullptr;
            return full && full->GetGameObject().IsActiveInHierarchy();
        }();
        for (const Engine::Button* button : runtime->FindObjectsOfType<Engine::Button>(false)) {
            const Engine::GameObject& object = button->GetGameObject();
            // A button that cannot be pressed is free to lie anywhere, so those disabled or under
            // a group that refuses the pointer are passed over.
            if (!Live(object, true) || !button->IsEnabled() || !button->IsInteractable())
                continue;
            // Under a full-screen advert only the advert's own buttons count.
            if (advertUp && !UnderAdLayer(object))
                continue;
            const Engine::UiRect r = object.GetComponent<Engine::RectTransform>()->GetScreenRect();
            // Compares the button's size with the part inside the window; losing more than half a
            // pixel on either axis is a fault.
            if (glm::any(glm::greaterThan(r.size - Intersection(r, window).size, glm::vec2(0.5f))))
                faults.push_back("button " + PathOf(object) + " " + Describe(r) + " leaves the window");
            // The advert layer's own buttons are exempt, as they belong to the same layer as the
            // banner.
            if (!UnderAdLayer(object) && banner.size.y > 0.0f && Overlaps(r, banner))
                faults.push_back("button " + PathOf(object) + " " + Describe(r) + " is under the banner " +
                                 Describe(banner));
        }
        // The icons drawn on live pictures, in window pixels.
        struct Icon {
            std::string owner;
            Engine::UiRect rect;
        };
        std::vector<Icon> icons;
        for (const Engine::Image* image : runtime->FindObjectsOfType<Engine::Image>(false)) {
            const Engine::GameObject& object = image->GetGameObject();
            // Pictures without a sprite or fully transparent show nothing, so they neither count
            // as panels nor lend an icon.
            if (!Live(object) || !image->IsEnabled() || image->GetSprite().empty() || image->GetColor().a <= 0.0f)
                continue;
            if (advertUp && !UnderAdLayer(object))
                continue;
            const Engine::UiRect r = object.GetComponent<Engine::RectTransform>()->GetScreenRect();
            // A window's panel lies whole in the window.
            if (image->GetSprite().find("panel") != std::string::npos &&
                glm::any(glm::greaterThan(r.size - Intersection(r, window).size, glm::vec2(1.0f))))
                faults.push_back("panel " + PathOf(object) + " " + Describe(r) + " runs out of the window");
            const Engine::UiStyle::Look& look = style.LookOf(image->GetSprite());
            if (look.icon.empty())
                continue;
            // The icon is a square whose side is a share of the picture's shorter side, centred at
            // a fraction of its size. For a 200x80 picture at the origin with iconSize 0.5 and
            // iconAt (0.25, 0.5), the side is 40 and the centre (50, 40), so it covers (30, 20) to
            // (70, 60).
            const float side = std::min(r.size.x, r.size.y) * look.iconSize;
            const glm::vec2 centre = r.min + r.size * look.iconAt;
            icons.push_back({PathOf(object), {centre - glm::vec2(side * 0.5f), glm::vec2(side)}});
        }
        for (const Engine::TextLabel* label : runtime->FindObjectsOfType<Engine::TextLabel>(false)) {
            const Engine::GameObject& object = label->GetGameObject();
            // Asked without `touchable`, unlike the buttons: text in a group that keeps the
            // pointer off is still seen and must still fit.
            if (!Live(object) || !label->IsEnabled() || label->GetText().empty() || label->GetColor().a <= 0.0f)
                continue;
            if (advertUp && !UnderAdLayer(object))
                continue;
            const auto* rect = object.GetComponent<Engine::RectTransform>();
            const Engine::UiRect box = rect->GetScreenRect();
            const Engine::TextLayout& layout = label->GetLayout();
            const std::string name = "label " + PathOf(object) + " \"" + label->GetText() + "\"";
            // Cut: a line wider than the box, a word broken, or more lines than the box holds (one line
            // a little taller than a short box is drawn whole: labels are not clipped).
            bool cut = !layout.Fits();
            if (cut && label->IsBestFit() == false && layout.Lines().size() == 1) {
                const auto& line = layout.Lines().front();
                cut = line.width > rect->GetRect().size.x + 0.01f;
            }
            if (cut)
                faults.push_back(name + " is cut at size " + std::to_string(layout.FontSize()) + " in " +
                                 Describe(box));
            // The text's own extent in window pixels.
            const glm::vec2 scale = rect->GetRect().size.x > 0.0f && rect->GetRect().size.y > 0.0f
                                        ? box.size / rect->GetRect().size
                                        : glm::vec2(1.0f);
            // The layout measures in the label's units, hence the scale. With a box of 200 pixels
            // for a rectangle 400 wide the scale is 0.5, so text starting at 10 and 300 wide lies
            // 5 pixels in and is 150 pixels wide.
            const Engine::UiRect bounds = layout.Bounds();
            const Engine::UiRect ink{box.min + bounds.min * scale, bounds.size * scale};
            // Text with no width has nothing to run out of the window or under an icon.
            if (ink.size.x <= 0.0f)
                continue;
            // The text's extent is tested and not the label's box, which may reach past the window
            // as long as the words do not.
            const Engine::UiRect inWindow = Intersection(ink, window);
            if (glm::any(glm::greaterThan(ink.size - inWindow.size, glm::vec2(1.0f))))
                faults.push_back(name + " " + Describe(ink) + " runs out of the window");
            // Icons of every collected picture count, not just the one the label sits on, so text
            // spilling onto a neighbouring button is caught as well.
            for (const Icon& icon : icons)
                if (Overlaps(ink, icon.rect, 1.0f))
                    faults.push_back(name + " " + Describe(ink) + " runs under the icon of " + icon.owner + " " +
                                     Describe(icon.rect));
        }
        return faults;
    }
};

struct Screen {
    const char* name;
    // Called on a game that has already shown the rows above, so it has to bring up its screen
    // from whatever state they left.
    std::function<void(Game&)> bring;
};

// One row a screen: how the game comes to show it.
const Screen kScreens[] = {
    {"start", [](Game& g) { g.ShowOnly("StartWindow"); }},
    {"play", [](Game& g) { g.ShowOnly("InGameWindow"); }},
    {"race", [](Game& g) { g.ShowOnly("RaceWindow"); }},
    {"victory", [](Game& g) { g.ShowOnly("VictoryWindow"); }},
    {"defeat", [](Game& g) { g.ShowOnly("LoseWindow"); }},
    {"shop", [](Game& g) { g.ShowOnly("ShopWindow"); }},
    {"pause", [](Game& g) { g.ShowOnly("PauseWindow"); }},
    {"settings", [](Game& g) { g.ShowOnly("SettingsWindow"); }},
    {"quit", [](Game& g) { g.ShowOnly("QuitWindow"); }},
    {"advert", [](Game& g) { g.ShowAdvert(); }},
    {"notice", [](Game& g) { g.ShowNotice(); }},
};

// Opens the desktop's fonts once for the whole suite and shares them with each game's text
// measurer, since the tests build well over a hundred games. The display and heavy faces are added
// to the set after it has opened.
struct ScreenLayout : ::testing::Test {
    static std::shared_ptr<Backends::FontSet> fonts;
    static void SetUpTestSuite() {
        std::string error;
        fonts = Backends::FontSet::Open(Backends::FontSet::DefaultPaths(), error);
        ASSERT_TRUE(fonts) << error;
        fonts->OpenDisplayFace(Backends::FontSet::DefaultDisplayPath());
        fonts->AddHeavyFaces(Backends::FontSet::DefaultHeavyPaths());
    }
    static void TearDownTestSuite() { fonts.reset(); }
};
std::shared_ptr<Backends::FontSet> ScreenLayout::fonts;

// Indents each fault by two spaces on a line of its own, beneath the heading that names the
// screen.
std::string Join(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines)
        out += "  " + l + "\n";
    return out;
}

// Ten sizes by six languages make sixty games, each taken through the eleven screens. EXPECT lets
// the sweep run on after a fault, so one run lists all that it finds.
TEST_F(ScreenLayout, EveryScreenAtEverySizeInEveryLanguage) {
    for (const Size size : kSizes)
        for (const char* language : kLanguages) {
            // Size and language are fixed when a game is built, so each pair needs a new one; the
            // screens then share it.
            Game game(size, language, fonts);
            for (const Screen& screen : kScreens) {
                screen.bring(game);
                const std::vector<std::string> faults = game.Faults();
                EXPECT_TRUE(faults.empty()) << screen.name << " at " << size.width << "x" << size.height << " in "
                                            << language << ":\n"
                                            << Join(faults);
            }
        }
}

TEST_F(ScreenLayout, ThePrivacyGateAtEverySizeInEveryLanguage) {
    for (const Size size : kSizes)
        for (const char* language : kLanguages) {
            // With the policy not accepted the game stops at the gate, so there is no screen to
            // bring up: it is examined as the constructor leaves it.
            Game game(size, language, fonts, false);
            const std::vector<std::string> faults = game.Faults();
            EXPECT_TRUE(faults.empty()) << "gate at " << size.width << "x" << size.height << " in " << language
                                        << ":\n"
                                        << Join(faults);
        }
}

// With no banner loaded the space kept for it stays, and no button goes under it either.
TEST_F(ScreenLayout, EveryScreenWithNoBannerLoaded) {
    // The desktop reports its screen's density (96 dpi on many); a banner's height goes with it.
    for (const Size size : {Size{270, 480}, Size{960, 540}, Size{270, 480, 96.0f}, Size{270, 480, 200.0f},
                            Size{180, 320, 96.0f}, Size{1040, 480, 96.0f}}) {
        Game game(size, "en", fonts, true, "fill=0");
        for (const Screen& screen : kScreens) {
            // With a fill of 0 no interstitial would load, and ShowAdvert would fail on its own
            // assertions.
            if (std::string(screen.name) == "advert")
                continue;
            screen.bring(game);
            const std::vector<std::string> faults = game.Faults();
            EXPECT_TRUE(faults.empty()) << screen.name << " at " << size.width << "x" << size.height << " "
                                        << size.dpi << " dpi:\n"
                                        << Join(faults);
        }
    }
}

}  // namespace

namespace {

// Looks below the advert layer. A missing object or label gives a text naming the path, so the
// comparison fails with the reason in its message and no null is dereferenced.
std::string LabelText(Game& game, const std::string& path) {
    Engine::GameObject* layer = game.runtime->Find("AdLayer", true);
    Engine::Transform* t = layer ? layer->GetTransform().Find(path) : nullptr;
    const auto* label = t ? t->GetGameObject().GetComponent<Engine::TextLabel>() : nullptr;
    return label ? label->GetText() : "<no " + path + ">";
}

// The banner and the advert speak the player's language, from the game's texts.
TEST_F(ScreenLayout, TheAdvertsAndTheBannerSpeakThePlayersLanguage) {
    struct Case {
        const char* language;
        const char* banner;
        const char* kind;
        const char* close;
        const char* countdown;  // with the seconds left in it
    };
    const Case cases[] = {
        {"en", "Ad · Trimline: new skins in the shop!", "Advert", "Close", "Close in 5 s"},
        {"ru", "Реклама · Trimline: новые скины в магазине!", "Реклама", "Закрыть", "Закрыть через 5 с"},
        {"ja", "広告 · Trimline：ショップに新しいスキン！", "広告", "閉じる", "あと5秒で閉じられます"},
        {"de", "Werbung · Trimline: neue Skins im Shop!", "Werbung", "Schließen", "Schließen in 5 s"},
    };
    for (const Case& c : cases) {
        // The overrides are set for an advert on the first request, since the texts can be read
        // only from a banner and an interstitial that are there.
        Game game({540, 960}, c.language, fonts, true, "fill=1,load-fail=0");
        EXPECT_EQ(LabelText(game, "Banner/Text"), c.banner) << c.language;
        game.ShowAdvert();
        // rfind from position 0 compared with 0 asks whether the text begins with the kind;
        // whatever follows it is not checked.
        EXPECT_EQ(LabelText(game, "FullScreen/Card/Kind").rfind(c.kind, 0), 0u)
            << c.language << ": " << LabelText(game, "FullScreen/Card/Kind");
        EXPECT_EQ(LabelText(game, "FullScreen/Close/Text"), c.close) << c.language;
        // Uses the text ShowAdvert caught when the countdown first appeared, as by now the close
        // button is up.
        EXPECT_EQ(game.countdown, c.countdown) << c.language;
    }
}

}  // namespace
