// The shop in the shipped game scene: opened from the start window, a skin won for coins shows on the
// tool at once and in the next run, and an owned skin is worn again with a touch on its slot.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "backends/headless/HeadlessPlatform.hpp"
#include "engine/core/FileUtil.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Runtime.hpp"
#include "engine/media/MeshRenderer.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/TextLabel.hpp"
#include "game/GameSetup.hpp"
#include "game/economy/CurrencyManager.hpp"
#include "game/economy/ShopManager.hpp"
#include "game/economy/SlotsPickerController.hpp"
#include "game/flow/LoadingManager.hpp"
#include "game/ui/ShopWindow.hpp"
#include "services/PlatformServices.hpp"

namespace fs = std::filesystem;

namespace {

using Ostrel::Data::Skin;

struct ShippedShop {
    fs::path folder;
    Backends::HeadlessPlatform platform;
    std::unique_ptr<Engine::Runtime> runtime;

    explicit ShippedShop(const std::string& name, int coins, const std::string& ownedSkins = "4") {
        folder = fs::temp_directory_path() / ("trimline-shop-" + name + "-" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
        std::string save = *Engine::ReadFile(fs::path(TRIMLINE_TEST_FIXTURES) / "save" / "FreshInstall.json");
        for (const auto& [from, to] :
             {std::pair<std::string, std::string>{"\"IsPassed\": false", "\"IsPassed\": true"},
              {"\"CurrencyCount\": 0", "\"CurrencyCount\": " + std::to_string(coins)},
              {"\"PurchasedSkins\": [\n        4\n      ]", "\"PurchasedSkins\": [" + ownedSkins + "]"}})
            save.replace(save.find(from), from.size(), to);
        std::ofstream(folder / "SavesJson.json") << save;
    }
    void Start(const std::string& ads = "") {
        Ostrel::Managers::LoadingManager::BeginNewRun();
        runtime =
            std::make_unique<Engine::Runtime>(platform, Engine::RuntimeOptions{TRIMLINE_DATA_DIR, folder, 7});
        Services::InstallPlatformServices(*runtime, {false, ads});
        Ostrel::RegisterGameTypes(runtime->GetRegistry());
        ASSERT_TRUE(Ostrel::AddBuildScenes(*runtime));
        runtime->LoadScene(Ostrel::GameSceneIndex(*runtime));
        RunFor(4.0);  // past the first loading screen
    }
    void RunFor(double seconds) { platform.RunFor(*runtime, seconds, 1.0 / 60.0); }
    Engine::GameObject& At(const std::string& path) const {
        Engine::Transform* t = runtime->Find("Canvas", true)->GetTransform().Find(path);
        EXPECT_NE(t, nullptr) << path;
        return t->GetGameObject();
    }
    Engine::Button& ButtonAt(const std::string& path) const {
        return *At(path).GetComponent<Engine::Button>();
    }
    static bool Touch(Engine::Button& button) {
        if (!button.IsInteractable() || !button.GetGameObject().IsActiveInHierarchy())
            return false;
        button.OnClick.Invoke();
        return true;
    }
    Ostrel::Managers::ShopSystem::ShopManager& Shop() const {
        return *runtime->FindObjectOfType<Ostrel::Managers::ShopSystem::ShopManager>();
    }
    // The mesh of the model under the player's tool, or "none"; there is never more than one.
    std::string ToolMesh() const {
        Engine::Transform* model = runtime->Find("Player")->GetTransform().Find("Vertical/Model");
        std::vector<std::string> meshes;
        for (Engine::Transform* child : model->GetChildren())
            if (auto* renderer = child->GetGameObject().GetComponent<Engine::MeshRenderer>();
                renderer && child->GetGameObject().IsAlive())
                meshes.push_back(renderer->mesh);
        EXPECT_LE(meshes.size(), 1u);
        return meshes.empty() ? "none" : meshes.front();
    }
};

std::string MeshOf(Skin skin) {
    return "skins/" + std::string(Engine::EnumNames<Skin>::names[static_cast<std::size_t>(skin)]);
}

TEST(ShopScene, ASkinWonForCoinsIsWornAtOnceAndInTheNextRunAndOwnedOnesAreWornAgainByTouch) {
    ShippedShop s("won", 600);
    Engine::LogCapture log;
    s.Start();
    EXPECT_EQ(log.Count(Engine::LogLevel::Error), 0u)
        << (log.Entries().empty() ? "" : log.Entries().front().message);
    EXPECT_EQ(s.ToolMesh(), "skins/RazorBlue");
    auto& window = *s.At("ShopWindow").GetComponent<Ostrel::UI::ShopSystem::ShopWindow>();
    EXPECT_FALSE(window.IsActiveWindow());

    ASSERT_TRUE(ShippedShop::Touch(s.ButtonAt("StartWindow/Shop")));
    EXPECT_TRUE(window.IsActiveWindow());
    EXPECT_FALSE(ShippedShop::Touch(s.ButtonAt("ShopWindow/Buy")));  // the reload is still running
    s.RunFor(s.runtime->FindObjectOfType<Ostrel::Managers::LoadingManager>()->GetLoadingDuration() + 0.1);
    ASSERT_TRUE(ShippedShop::Touch(s.ButtonAt("ShopWindow/Buy")));
    s.RunFor(10.0);
    const Skin won = s.Shop().GetEquippedSkin();
    EXPECT_NE(won, Skin::RazorBlue);
    EXPECT_EQ(s.ToolMesh(), MeshOf(won));
    EXPECT_EQ(
        s.runtime->FindObjectOfType<Ostrel::Managers::CurrencySystem::CurrencyManager>()->CurrencyCount(),
        100);
    EXPECT_FALSE(s.ButtonAt("ShopWindow/Buy").IsInteractable());  // 100 coins left, the price is 500
    EXPECT_TRUE(ShippedShop::Touch(s.ButtonAt("ShopWindow/Close")));

    s.runtime.reset();
    s.Start();
    EXPECT_EQ(s.ToolMesh(), MeshOf(won));
    ASSERT_TRUE(ShippedShop::Touch(s.ButtonAt("StartWindow/Shop")));
    s.RunFor(2.0);
    ASSERT_TRUE(ShippedShop::Touch(s.ButtonAt("ShopWindow/Grid/RazorBlue")));
    EXPECT_EQ(s.ToolMesh(), "skins/RazorBlue");
    EXPECT_EQ(s.Shop().GetPurchasedSkins(), (std::vector<Skin>{Skin::RazorBlue, won}));
}

// The advert button on the shipped network: a watched video wins a skin without coins, and a video
// that is skipped, fails to show or cannot be had leaves the shop as it was and its buttons usable.
TEST(ShopScene, AnAdvertWinsASkinOnlyWhenWatchedAndTheShopIsNeverLeftLocked) {
    struct Case {
        const char* ads;
        bool wins;
    };
    const Case cases[] = {
        {"fill=1,load-fail=0,show-fail=0,skip=0,latency=0.1,countdown=1", true},
        {"fill=1,load-fail=0,show-fail=0,skip=1,latency=0.1,countdown=1", false},
        {"fill=1,load-fail=0,show-fail=1,skip=0,latency=0.1,countdown=1", false},
        {"fill=1,load-fail=0,show-fail=0,skip=0,duplicate-close=1,latency=0.1,countdown=1", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ads);
        ShippedShop s("advert", 0);
        s.Start(c.ads);
        ASSERT_TRUE(ShippedShop::Touch(s.ButtonAt("StartWindow/Shop")));
        s.RunFor(s.runtime->FindObjectOfType<Ostrel::Managers::LoadingManager>()->GetLoadingDuration() + 0.1);
        auto* window = s.At("ShopWindow").GetComponent<Ostrel::UI::ShopSystem::ShopWindow>();
        ASSERT_TRUE(window->IsActiveWindow());
        ASSERT_TRUE(ShippedShop::Touch(s.ButtonAt("ShopWindow/Ad")));
        EXPECT_FALSE(s.ButtonAt("ShopWindow/Close").IsInteractable()) << "locked while the advert is up";
        s.RunFor(15.0);  // the advert, its automatic close, and the draw
        const auto owned = s.Shop().GetPurchasedSkins();
        EXPECT_EQ(owned.size(), c.wins ? 2u : 1u);
        EXPECT_EQ(s.Shop().GetEquippedSkin() != Skin::RazorBlue, c.wins);
        EXPECT_EQ(
            s.runtime->FindObjectOfType<Ostrel::Managers::CurrencySystem::CurrencyManager>()->CurrencyCount(), 0);
        EXPECT_TRUE(s.ButtonAt("ShopWindow/Close").IsInteractable()) << "the shop is never left locked";
        EXPECT_EQ(s.runtime->GetTime().TimeScale(), 1.0f) << "the game is not left frozen";
    }
}

// With a banner up, the shop's buttons stand above its backing strip, so the finger reaches them:
// before, the close button lay under the strip and a player could not leave the shop.
TEST(ShopScene, WithABannerUpTheCloseButtonTakesAFingerAndClosesTheShop) {
    ShippedShop s("banner", 0);
    s.Start("fill=1,load-fail=0,latency=0.1");
    ASSERT_GT(s.At("BannerBack").GetComponent<Engine::RectTransform>()->GetScreenRect().Height(), 0.0f)
        << "the banner's strip is up";
    ASSERT_TRUE(ShippedShop::Touch(s.ButtonAt("StartWindow/Shop")));
    s.RunFor(s.runtime->FindObjectOfType<Ostrel::Managers::LoadingManager>()->GetLoadingDuration() + 0.1);
    auto* window = s.At("ShopWindow").GetComponent<Ostrel::UI::ShopSystem::ShopWindow>();
    ASSERT_TRUE(window->IsActiveWindow());
    const glm::vec2 at = s.ButtonAt("ShopWindow/Close").GetComponent<Engine::RectTransform>()->GetScreenRect().Center();
    s.platform.PointerDown(at);
    s.platform.PointerUp(at);
    s.RunFor(0.2);
    EXPECT_FALSE(window->IsActiveWindow());
}

// What the shop says about its offers: a locked RANDOM shows the coins still missing and follows the
// balance while the window is open; with every skin owned both offers give way to the all-owned line.
TEST(ShopScene, TheShopSaysWhyRandomIsLockedAndWhenEverySkinIsOwned) {
    struct Case {
        const char* name;
        int coins;
        const char* owned;
        bool buyShown, buyTouchable, allOwned;
        const char* reason;  // nullptr: no reason shown
    };
    const Case cases[] = {
        {"short", 380, "4", true, false, false, "NEED 120 MORE"},
        {"broke", 0, "4", true, false, false, "NEED 500 MORE"},
        {"enough", 500, "4", true, true, false, nullptr},
        {"all-owned", 380, "0, 1, 2, 3, 4, 5, 6, 7, 8", false, false, true, nullptr},
        {"all-owned-rich", 9000, "0, 1, 2, 3, 4, 5, 6, 7, 8", false, false, true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShippedShop s(c.name, c.coins, c.owned);
        s.Start();
        ASSERT_TRUE(ShippedShop::Touch(s.ButtonAt("StartWindow/Shop")));
        s.RunFor(2.0);
        EXPECT_EQ(s.At("ShopWindow/Buy").IsActiveInHierarchy(), c.buyShown);
        EXPECT_EQ(s.ButtonAt("ShopWindow/Buy").IsInteractable(), c.buyTouchable);
        EXPECT_EQ(s.At("ShopWindow/AllOwned").IsActiveInHierarchy(), c.allOwned);
        if (c.allOwned) {
            EXPECT_FALSE(s.At("ShopWindow/Ad").IsActiveInHierarchy());
        }
        EXPECT_EQ(s.At("ShopWindow/Buy/Reason").IsActiveInHierarchy(), c.reason != nullptr);
        if (c.reason) {
            EXPECT_EQ(s.At("ShopWindow/Buy/Reason/Text").GetComponent<Engine::RichText>()->GetText(),
                      c.reason);
        }
    }

    // Coins that arrive with the shop open unlock RANDOM and take the reason away; the reason comes back
    // with the next shortfall.
    ShippedShop s("balance", 380);
    s.Start();
    ASSERT_TRUE(ShippedShop::Touch(s.ButtonAt("StartWindow/Shop")));
    s.RunFor(2.0);
    auto& currency = *s.runtime->FindObjectOfType<Ostrel::Managers::CurrencySystem::CurrencyManager>();
    currency.AddCurrency(90, false);
    EXPECT_EQ(s.At("ShopWindow/Buy/Reason/Text").GetComponent<Engine::RichText>()->GetText(), "NEED 30 MORE");
    currency.AddCurrency(30, false);
    EXPECT_FALSE(s.At("ShopWindow/Buy/Reason").IsActiveInHierarchy());
    EXPECT_TRUE(s.ButtonAt("ShopWindow/Buy").IsInteractable());
    ASSERT_TRUE(ShippedShop::Touch(s.ButtonAt("ShopWindow/Buy")));
    s.RunFor(10.0);
    // The next skin costs the price and the data's step for the one now owned, all of it missing.
    auto* shop = s.runtime->FindObjectOfType<Ostrel::Managers::ShopSystem::ShopManager>();
    ASSERT_NE(shop, nullptr);
    EXPECT_GT(shop->SkinCost(), 500);
    EXPECT_EQ(s.At("ShopWindow/Buy/Reason/Text").GetComponent<Engine::RichText>()->GetText(),
              "NEED " + std::to_string(shop->SkinCost()) + " MORE");
    EXPECT_TRUE(s.At("ShopWindow/Buy/Reason").IsActiveInHierarchy());
}

}  // namespace
