// The skin shop: coin and advert purchases, the random draw over the locked slots, the saved record
// read back after a restart (or a kill) and the worn skin on the player's tool.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "ScoreTestSupport.hpp"
#include "engine/ui/CanvasGroup.hpp"
#include "game/ads/AdsStaticData.hpp"
#include "game/economy/IRewardedVideoShower.hpp"
#include "game/economy/SlotsPickerController.hpp"
#include "game/foundation/LocalSaveProvider.hpp"
#include "game/player/PlayerSkinController.hpp"
#include "game/player/ShopSkinView.hpp"
#include "game/ui/ShopWindow.hpp"
#include "services/haptics/IHaptics.hpp"

namespace {

using Ostrel::Data::Skin;
using Ostrel::Game::Player::PlayerSkinController;
using Ostrel::Game::Player::ShopSkinView;
using Ostrel::Managers::ShopSystem::IRewardedVideoShower;
using Ostrel::Managers::ShopSystem::ShopManager;
using Ostrel::UI::ShopSystem::ShopWindow;
using Ostrel::UI::ShopSystem::SlotController;
using Ostrel::UI::ShopSystem::SlotsPickerController;
using Ostrel::UI::ShopSystem::SlotsPickerData;

// Price given to the shop in Open. Tests state balances relative to it, so kCost + 7 means one
// purchase leaves 7 coins.
constexpr int kCost = 100;

// A rewarded advert whose outcome the test chooses; it answers when the test says.
class FakeRewardedVideos final : public IRewardedVideoShower {
public:
    // Read at the moment the advert is shown, not when it closes, so a test sets it before
    // touching the advert button.
    enum class Outcome { Reward, NoReward };
    bool available = true;
    Outcome outcome = Outcome::Reward;
    int shown = 0;
    // The callback held back between ShowRewardedVideo and Close; empty while no advert is up.
    std::function<void()> pending;

    bool IsRewardedVideoAvailable() const override { return available; }
    // Keeps the callback that matches the outcome and drops the other. Nothing is answered here,
    // which lets a test look at the shop while the advert is still up.
    void ShowRewardedVideo(std::function<void()> onReward, std::function<void()> onNoReward) override {
        ++shown;
        pending = outcome == Outcome::Reward ? std::move(onReward) : std::move(onNoReward);
    }
    // Empties pending before running the callback, so a second Close does nothing, and a callback
    // that shows another advert can store a new answer without losing it.
    void Close() {
        if (auto callback = std::exchange(pending, nullptr))
            callback();
    }
};

// The haptic kinds played, in order.
class HapticsLog final : public Services::IHaptics {
public:
    // Filled by Play alone; the plain vibration calls leave no trace here.
    std::vector<Services::HapticKind> played;
    bool HasVibrator() const override { return true; }
    bool SupportsHaptic(Services::HapticKind) const override { return true; }
    void Prepare() override {}
    void Release() override {}
    void VibrateDefault() override {}
    void Vibrate() override {}
    void Vibrate(float, float) override {}
    void Play(Services::HapticKind kind, bool) override { played.push_back(kind); }
};

// The part of the save file the tests compare. Skins are plain ints rather than Skin, because a
// file may hold codes that no skin has, such as 77 or 99.
struct SavedShop {
    std::vector<int> owned;
    int worn = -1;
    int coins = 0;
};

// The score world plus the shop window with its nine slots, the preview and the player's tool, as the
// game scene wires them.
struct ShopWorld : ScoreTest::ScoreWorld {
    std::shared_ptr<SlotsPickerData> timing = std::make_shared<SlotsPickerData>();
    // This and costStep are copied into the common data by Open, so changing them afterwards has
    // no effect on the shop.
    bool adsEnabled = true;
    int costStep = 0;
    // Points into the module the runtime owns. It stays null after Open(false), so check it before
    // use.
    FakeRewardedVideos* adverts = nullptr;  // installed when set up with adverts

    // This pointer and those below are null until Open fills them. They refer to objects living in
    // the runtime and must not be used once it is reset.
    ShopManager* shop = nullptr;
    ShopWindow* window = nullptr;
    SlotsPickerController* picker = nullptr;
    // Finds a slot by its skin. It is separate from the picker's own list, so a slot taken out of
    // that list can still be reached here.
    std::map<Skin, SlotController*> slots;
    Engine::Button *closeButton = nullptr, *buyButton = nullptr, *adButton = nullptr;
    PlayerSkinController* tool = nullptr;
    ShopSkinView* preview = nullptr;
    std::map<Skin, Engine::GameObject*> previews;

    // With fresh false the world reads what an earlier world of the same name saved, which is how
    // the restart tests work. The default draw takes about 1.3 s: waits of 0.2, 0.18, 0.16, 0.14,
    // 0.12 and 0.1 make 0.9 s of jumps, and two blinks of 0.2 s follow.
    explicit ShopWorld(const std::string& name, bool fresh = true) : ScoreWorld(name, 3, 10, fresh) {
        timing->stepCount = 6;
        timing->stepDelay = 0.2f;
        timing->stepAccelerationSpeed = 0.02f;
        timing->pingCount = 2;
        timing->pingDelay = 0.2f;
    }

    Engine::Button& MakeButton(const std::string& name, Engine::Transform& parent) {
        auto& object = runtime->CreateObject(name, &parent);
        object.AddComponent<Engine::Image>();
        return object.AddComponent<Engine::Button>();
    }

    // Builds the shop on top of the running score world. The order matters: the base scene comes
    // first because the data, shop and currency managers are looked up in it, then the data is
    // replaced, then the window, slots, preview and tool are wired, and only then does a frame
    // run.
    void Open(bool withAdverts = true) {
        ScoreWorld::Begin();
        Engine::Runtime& rt = *runtime;
        if (withAdverts) {
            auto fake = std::make_unique<FakeRewardedVideos>();
            // Taken before the move below hands the object to the runtime; afterwards the
            // unique_ptr is empty.
            adverts = fake.get();
            rt.Modules().Install<IRewardedVideoShower>(std::move(fake));
        }
        auto common = std::make_shared<Ostrel::Data::CommonData>();
        common->skinCost = kCost;
        common->skinCostStep = costStep;
        common->isAdsEnabled = adsEnabled;
        auto* data = rt.FindObjectOfType<Ostrel::Data::DataManager>();
        data->commonData = Engine::Asset<Ostrel::Data::CommonData>(common, "test/common");
        auto skins = std::make_shared<Ostrel::Data::SkinsResources>();
        for (std::size_t i = 0; i < 9; ++i) {
            // Named after the skin because the instance on the tool carries the template's name
            // plus "(Clone)", and that is how WornModel tells the skins apart.
            auto& model = rt.CreateTemplate(std::string(Engine::EnumNames<Skin>::names[i]));
            model.GetTransform().SetLocalPosition({0, 0.1f * static_cast<float>(i), 0});
            skins->bulletSkins.push_back({static_cast<Skin>(i), &model});
        }
        data->skinsResources = Engine::Asset<Ostrel::Data::SkinsResources>(skins, "test/skins");
        shop = rt.FindObjectOfType<ShopManager>();
        shop->currencyManager = currency;

        auto& canvas = *rt.Find("Canvas");
        auto& windowObject = rt.CreateObject("ShopWindow", &canvas.GetTransform());
        windowObject.AddComponent<Engine::CanvasGroup>();
        closeButton = &MakeButton("Close", windowObject.GetTransform());
        buyButton = &MakeButton("Buy", windowObject.GetTransform());
        // The button sits inside a holder, and the window is given the holder. Hiding the holder
        // hides the button too, which is why the tests ask whether the button is active in the
        // hierarchy.
        auto& adObject = rt.CreateObject("AdHolder", &windowObject.GetTransform());
        adButton = &MakeButton("Ad", adObject.GetTransform());
        auto& gridObject = rt.CreateObject("Grid", &windowObject.GetTransform());
        picker = &gridObject.AddComponent<SlotsPickerController>();
        picker->pickerData = Engine::Asset<SlotsPickerData>(timing, "test/picker");
        for (std::size_t i = 0; i < 9; ++i) {
            const auto skin = static_cast<Skin>(i);
            auto& slotObject =
                rt.CreateObject(std::string(Engine::EnumNames<Skin>::names[i]), &gridObject.GetTransform());
            slotObject.AddComponent<Engine::Button>();
            auto& slot = slotObject.AddComponent<SlotController>();
            slot.skin = skin;
            slot.backgroundPurchased = &slotObject.AddComponent<Engine::Image>();
            slot.backgroundPicker =
                &rt.CreateObject("Frame", &slotObject.GetTransform()).AddComponent<Engine::Image>();
            slot.itemImg =
                &rt.CreateObject("Picture", &slotObject.GetTransform()).AddComponent<Engine::Image>();
            slot.lockIcon = &rt.CreateObject("Lock", &slotObject.GetTransform());
            // The same slot goes into two places: the list the picker works from and the map the
            // tests search by skin.
            picker->slots.push_back(&slot);
            slots[skin] = &slot;
        }
        auto& previewObject = rt.CreateObject("Preview", &windowObject.GetTransform());
        preview = &previewObject.AddComponent<ShopSkinView>();
        preview->shopManager = shop;
        for (std::size_t i = 0; i < 9; ++i) {
            auto& stand = rt.CreateObject("Stand", &previewObject.GetTransform());
            stand.AddComponent<Engine::Image>().SetModel("skins/" +
                                                         std::string(Engine::EnumNames<Skin>::names[i]));
            // All stands start hidden, so one found active later was switched on by the preview.
            stand.SetActive(false);
            preview->skinsView.push_back({static_cast<Skin>(i), &stand});
            previews[static_cast<Skin>(i)] = &stand;
        }
        window = &windowObject.AddComponent<ShopWindow>();
        window->shopManager = shop;
        window->currencyManager = currency;
        window->slotsController = picker;
        window->closeButton = closeButton;
        window->buyButton = buyButton;
        window->adButton = adButton;
        window->adButtonGameObject = &adObject;
        window->loadingManager = loading;

        auto& player = rt.CreateObject("Player");
        auto& model = rt.CreateObject("Model", &player.GetTransform());
        tool = &player.AddComponent<PlayerSkinController>();
        tool->shopManager = shop;
        tool->dataManager = data;
        tool->parentTransform = &model.GetTransform();
        // All references have to be set by now, since this frame of zero length starts the
        // components just added.
        Step(0.0);
        RunFor(4.0);  // past the first load
    }

    // A touch as the UI system gives it: only a control that takes touches now.
    static bool Touch(Engine::Button& button) {
        // Returns whether the touch went through. Tests that want to reach the code behind a
        // locked button call OnClick.Invoke directly instead.
        if (!button.IsInteractable() || !button.GetGameObject().IsActiveInHierarchy())
            return false;
        button.OnClick.Invoke();
        return true;
    }
    // Asks the slots rather than the shop's state, so it shows what the player would see. The
    // result is in the order of the Skin codes.
    std::vector<Skin> Locked() const {
        std::vector<Skin> out;
        for (auto [skin, slot] : slots)
            if (slot->IsLocked())
                out.push_back(skin);
        return out;
    }
    // Gives skins without a purchase by writing to the shop's state directly, which is what the
    // const_cast is for, and saves. It adds the price of each skin but spends nothing, so owning
    // one skin this way leaves 100 coins behind. It does not look for skins already owned.
    void Own(std::vector<Skin> skins) {
        for (Skin s : skins) {
            currency->AddCurrency(kCost, false);
            const_cast<Ostrel::Managers::ShopSystem::ShopState*>(shop->GetState())
                ->PurchasedSkins.push_back(s);
        }
        shop->Save();
    }
    // Leaves exactly the given skins locked and the balance at zero. RazorBlue is passed over
    // because a fresh shop already owns it, and adding it would store it twice. With two skins
    // locked, six are added and seven are owned.
    void OwnAllBut(std::vector<Skin> locked) {
        std::vector<Skin> own;
        for (int i = 0; i < 9; ++i)
            if (std::find(locked.begin(), locked.end(), static_cast<Skin>(i)) == locked.end() &&
                static_cast<Skin>(i) != Skin::RazorBlue)
                own.push_back(static_cast<Skin>(i));
        Own(own);
        // Takes away the coins that Own added, so a test's later AddCurrency sets the exact
        // balance.
        currency->DecreaseCurrency(currency->CurrencyCount());
    }
    // Returns the file as it is on disk now. A file that cannot be opened gives an empty string,
    // which Read then refuses with a parse error.
    std::string SaveText() const {
        std::ifstream in(folder / Ostrel::SaveServices::LocalSaveProvider::FileName);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Takes text rather than a path, so it works on any copy of a save. The states are keyed by
    // full type name and looked up with at(), which throws on a missing key, so a renamed manager
    // fails the test instead of reading as defaults.
    static SavedShop Read(const std::string& text) {
        const auto j = nlohmann::json::parse(text).at("States");
        SavedShop out;
        const auto& shopJson = j.at("Ostrel.Managers.ShopSystem.ShopManager");
        out.owned = shopJson.at("PurchasedSkins").get<std::vector<int>>();
        out.worn = shopJson.at("LastEquippedSkin").get<int>();
        out.coins = j.at("Ostrel.Managers.CurrencySystem.CurrencyManager").at("CurrencyCount").get<int>();
        return out;
    }
    // Goes through the file, so a check on the result also proves that the change was written and
    // not merely held in memory.
    SavedShop Saved() const { return Read(SaveText()); }
    void ShowShop() {
        window->ShowWindow();
        Step(0.0);
    }
    // Runs until the draw is over (or 30 s have passed).
    void FinishDraw() {
        // Returns at once when no draw is running, so tests of refused purchases can call it too.
        // Running out of time is not reported here; the caller's checks have to notice it.
        for (int i = 0; i < 1800 && picker->IsDrawing(); ++i)
            Step();
    }
    // Sounds started since request number `from`.
    int Played(const std::string& clip, std::size_t from = 0) const {
        // Counts requests for the clip other than stops, so a sound that was started and later
        // stopped counts once. Passing the log's earlier size as from leaves out the sounds of the
        // setup.
        int n = 0;
        const auto& log = platform.AudioLog();
        for (std::size_t i = from; i < log.size(); ++i)
            n += log[i].clip == clip && log[i].kind != Engine::AudioRequest::Kind::Stop;
        return n;
    }
    // Gives "none" while the tool carries no model, so a comparison fails with a readable text
    // instead of following a null pointer.
    std::string WornModel() const {
        return tool->currentPlayer ? tool->currentPlayer->GetName() : std::string("none");
    }
};

// Finds a skin stored twice, which a look at the list's end or a search for the skin would miss.
int Count(const std::vector<int>& v, int x) {
    return static_cast<int>(std::count(v.begin(), v.end(), x));
}

TEST(Shop, TheBuyButtonAndThePurchaseBothNeedTheBalance) {
    struct Case {
        int balance;
        bool buys;
    };
    // One coin short, the exact price, and 30 over: 99 buys nothing and stays 99, 100 leaves 0,
    // 130 leaves 30.
    for (const Case c : {Case{kCost - 1, false}, Case{kCost, true}, Case{kCost + 30, true}}) {
        SCOPED_TRACE(c.balance);
        ShopWorld w("balance");
        w.Open();
        w.currency->AddCurrency(c.balance, false);
        w.ShowShop();
        EXPECT_EQ(w.buyButton->IsInteractable(), c.buys);
        // Even when the button is pressed past its look, the purchase checks the balance itself.
        w.buyButton->OnClick.Invoke();
        w.FinishDraw();
        const SavedShop saved = w.Saved();
        // Two are the starting skin and the bought one; a refused purchase leaves the starting
        // skin alone.
        EXPECT_EQ(saved.owned.size(), c.buys ? 2u : 1u);
        EXPECT_EQ(saved.coins, c.buys ? c.balance - kCost : c.balance);
    }
}

// With a price step each skin bought raises the next one's price; a purchase pays the price it was
// offered at (before the skin joined the owned ones), and the buy button shows the next price.
TEST(Shop, APriceStepRaisesThePriceWithEachSkinBought) {
    ShopWorld w("step");
    w.costStep = 40;
    w.Open();
    // 100 + 140 + 5 = 245 coins: 145 are left after the first purchase and 5 after the second. The
    // third price, 180, is then out of reach and the button locks. The starting skin does not
    // count towards the step, as the first offer is still 100.
    w.currency->AddCurrency(kCost + (kCost + 40) + 5, false);
    w.ShowShop();
    EXPECT_EQ(w.shop->SkinCost(), kCost);
    w.buyButton->OnClick.Invoke();
    w.FinishDraw();
    EXPECT_EQ(w.Saved().coins, kCost + 40 + 5);
    EXPECT_EQ(w.shop->SkinCost(), kCost + 40);
    w.buyButton->OnClick.Invoke();
    w.FinishDraw();
    SavedShop saved = w.Saved();
    EXPECT_EQ(saved.owned.size(), 3u);
    EXPECT_EQ(saved.coins, 5);
    EXPECT_EQ(w.shop->SkinCost(), kCost + 80);
    EXPECT_FALSE(w.buyButton->IsInteractable());
}

// With one skin locked there is nothing to choose between, so the purchase skips the draw: no
// roulette sound, and the skin is worn as soon as the touch returns.
TEST(Shop, TheLastLockedSkinIsBoughtAtOnceThenBothPurchaseButtonsStayLocked) {
    ShopWorld w("last");
    w.Open();
    w.OwnAllBut({Skin::Shovel});
    w.currency->AddCurrency(kCost, false);
    w.ShowShop();
    // Taken after the shop is shown, so the counts below cover the purchase alone.
    const std::size_t clipsBefore = w.platform.AudioLog().size();
    ASSERT_TRUE(ShopWorld::Touch(*w.buyButton));
    EXPECT_FALSE(w.picker->IsDrawing());
    EXPECT_EQ(w.shop->GetEquippedSkin(), Skin::Shovel);
    EXPECT_EQ(w.Played("roulette", clipsBefore), 0);
    EXPECT_EQ(w.Played("buyskin", clipsBefore), 1);
    // The second pass looks at the buttons after the window was closed and opened again, since
    // showing it must not unlock them. The advert button needs no coins, so its lock comes from
    // having no skin left and not from the empty balance.
    for (int i = 0; i < 2; ++i) {
        EXPECT_FALSE(w.buyButton->IsInteractable());
        EXPECT_FALSE(w.adButton->IsInteractable());
        EXPECT_TRUE(w.closeButton->IsInteractable());
        w.window->HideWindow();
        w.ShowShop();
    }
    EXPECT_FALSE(w.shop->AdPurchaseSkin(Skin::Shovel));  // a skin is owned once
    // Nothing left to draw: refused, and the shop stays usable.
    EXPECT_FALSE(w.picker->PurchaseRandomSkin(true));
    EXPECT_FALSE(w.picker->IsDrawing());
    EXPECT_TRUE(w.closeButton->IsInteractable());
    // Shows that neither refused purchase above stored the skin a second time.
    EXPECT_EQ(Count(w.Saved().owned, static_cast<int>(Skin::Shovel)), 1);
}

// The first case meets all the conditions and shows the button; the others break one condition
// each, so each is enough by itself to hide it.
TEST(Shop, TheAdvertButtonIsHiddenWithoutAdverts) {
    struct Case {
        const char* name;
        bool adsEnabled, installed, available, disabledForRun, shown;
    };
    for (const Case c :
         {Case{"on", true, true, true, false, true}, Case{"off in data", false, true, true, false, false},
          Case{"none installed", true, false, true, false, false},
          Case{"none to show", true, true, false, false, false},
          Case{"switched off", true, true, true, true, false}}) {
        SCOPED_TRACE(c.name);
        // The switch is static and outlives the world, so it is reset before each case and again
        // at its end. Otherwise DisableAds in the last case would reach the tests that run later.
        Ads::AdsStaticData::BeginNewRun();
        ShopWorld w("adverts");
        w.adsEnabled = c.adsEnabled;
        w.Open(c.installed);
        if (w.adverts)
            w.adverts->available = c.available;
        if (c.disabledForRun)
            Ads::AdsStaticData::DisableAds();
        w.ShowShop();
        EXPECT_EQ(w.adButton->GetGameObject().IsActiveInHierarchy(), c.shown);
        Ads::AdsStaticData::BeginNewRun();
    }
}

TEST(Shop, AnAdvertGivesASkinOnlyForAnEarnedReward) {
    ShopWorld w("advert");
    w.Open();
    w.ShowShop();
    // Has to be set before the touch, because the fake picks its callback when the advert is
    // shown.
    w.adverts->outcome = FakeRewardedVideos::Outcome::NoReward;
    ASSERT_TRUE(ShopWorld::Touch(*w.adButton));
    EXPECT_FALSE(ShopWorld::Touch(*w.adButton));  // locked while the advert is up
    EXPECT_FALSE(w.closeButton->IsInteractable());
    w.adverts->Close();
    EXPECT_EQ(w.adverts->shown, 1);
    // Code 4 is the skin a fresh shop owns, so nothing was added.
    EXPECT_EQ(w.Saved().owned, std::vector<int>{4});
    EXPECT_TRUE(w.adButton->IsInteractable());  // the shop is usable again

    w.adverts->outcome = FakeRewardedVideos::Outcome::Reward;
    ASSERT_TRUE(ShopWorld::Touch(*w.adButton));
    w.adverts->Close();
    // The draw starts from the reward callback, which runs inside Close, so no draw is under way
    // before the advert ends.
    EXPECT_TRUE(w.picker->IsDrawing());
    w.FinishDraw();
    const SavedShop saved = w.Saved();
    ASSERT_EQ(saved.owned.size(), 2u);
    // A purchase appends to the owned list, so the last entry is the skin just won, and it is put
    // on as well.
    EXPECT_EQ(saved.worn, saved.owned.back());
    EXPECT_EQ(saved.coins, 0);  // no coins move for an advert
}

// Follows a whole draw frame by frame, with two or four locked skins and with two, no or one
// blink, then compares the result in the save, the slots, the tool, the preview, the sounds and
// the haptics.
TEST(SlotsPicker, TheDrawJumpsAmongLockedSlotsThenBuysTheWonSkinOnce) {
    struct Case {
        std::vector<Skin> locked;
        int pings;
    };
    for (const Case& c : {Case{{Skin::Knife, Skin::Machete}, 2}, Case{{Skin::Knife, Skin::Machete}, 0},
                          Case{{Skin::Chainsaw, Skin::Knife, Skin::Shovel, Skin::Machete}, 1}}) {
        SCOPED_TRACE(c.locked.size());
        ShopWorld w("draw");
        w.timing->pingCount = c.pings;
        w.Open();
        w.OwnAllBut(c.locked);
        w.currency->AddCurrency(kCost + 7, false);
        w.ShowShop();
        auto haptics = std::make_unique<HapticsLog>();
        // A reference is taken before the move because the runtime owns the log from then on.
        // Installing it just before the purchase leaves the haptics of the setup out.
        const HapticsLog& felt = *haptics;
        w.runtime->Modules().Install<Services::IHaptics>(std::move(haptics));
        ASSERT_TRUE(ShopWorld::Touch(*w.buyButton));
        EXPECT_TRUE(w.picker->IsDrawing());
        EXPECT_FALSE(w.closeButton->IsInteractable());
        EXPECT_EQ(w.Saved().coins, kCost + 7);  // not at the start of the draw

        // Every frame: exactly the locked skins are locked, at most one is highlighted, and successive
        // highlights differ; touches on slots change nothing.
        std::vector<Skin> highlights;
        const Skin wornBefore = w.shop->GetEquippedSkin();
        for (int frame = 0; frame < 1800 && w.picker->IsDrawing(); ++frame) {
            w.Step();
            std::vector<Skin> picked;
            for (auto [skin, slot] : w.slots)
                if (slot->IsPicked())
                    picked.push_back(skin);
            ASSERT_LE(picked.size(), 1u);
            // A highlight held over many frames is recorded once, and one that goes out and
            // returns on the same slot adds nothing. The last condition leaves out the highlight
            // of the worn skin that remains when the draw is over.
            if (!picked.empty() && (highlights.empty() || highlights.back() != picked[0]) &&
                w.picker->IsDrawing())
                highlights.push_back(picked[0]);
            // Must come before the touches below: once the draw has ended, owned slots react
            // again, and invoking them would put on another skin before the won one is checked.
            if (!w.picker->IsDrawing())
                break;
            for (auto [skin, slot] : w.slots)
                slot->GetComponent<Engine::Button>()->OnClick.Invoke();  // past the look too
            EXPECT_EQ(w.shop->GetEquippedSkin(), wornBefore);
        }
        ASSERT_FALSE(w.picker->IsDrawing());
        for (Skin s : highlights)
            EXPECT_NE(std::find(c.locked.begin(), c.locked.end(), s), c.locked.end());
        EXPECT_GE(highlights.size(), 2u);

        const SavedShop saved = w.Saved();
        const Skin won = w.shop->GetEquippedSkin();
        EXPECT_NE(std::find(c.locked.begin(), c.locked.end(), won), c.locked.end());
        EXPECT_EQ(saved.worn, static_cast<int>(won));
        EXPECT_EQ(Count(saved.owned, static_cast<int>(won)), 1);
        EXPECT_EQ(saved.coins, 7);
        EXPECT_FALSE(w.slots[won]->IsLocked());
        EXPECT_TRUE(w.slots[won]->IsPicked());
        // One slot fewer is locked, so the draw unlocked the won skin and no other.
        EXPECT_EQ(w.Locked().size(), c.locked.size() - 1);
        EXPECT_TRUE(w.closeButton->IsInteractable());
        EXPECT_EQ(w.WornModel(),
                  std::string(Engine::EnumNames<Skin>::names[static_cast<int>(won)]) + "(Clone)");
        EXPECT_TRUE(w.previews[won]->IsActiveSelf());
        EXPECT_EQ(w.Played("roulette"), 1);
        EXPECT_EQ(w.Played("buyskin"), 1);
        EXPECT_EQ(w.platform.AudioLog().back().clip, "buyskin");
        // A tick at every jump, and success for the won skin.
        std::vector<Services::HapticKind> expected(static_cast<std::size_t>(w.timing->stepCount),
                                                   Services::HapticKind::Selection);
        // Six steps make six Selection entries and then one Success. The list is the same for
        // every ping count, so the blinks must give no haptics of their own.
        expected.push_back(Services::HapticKind::Success);
        EXPECT_EQ(felt.played, expected);
    }
}

TEST(SlotsPicker, TheWaitsShortenByTheAccelerationAndTheDrawLastsAsLong) {
    ShopWorld w("timing");
    // Five waits starting at 0.5 and losing 0.1 each end at 0.1, so the shortening never reaches
    // zero here and the sum stays easy to check.
    w.timing->stepCount = 5;
    w.timing->stepDelay = 0.5f;
    w.timing->stepAccelerationSpeed = 0.1f;
    w.timing->pingCount = 2;
    w.timing->pingDelay = 0.4f;
    w.Open();
    w.OwnAllBut({Skin::Knife, Skin::Machete, Skin::Shovel});
    w.currency->AddCurrency(kCost, false);
    w.ShowShop();
    ASSERT_TRUE(ShopWorld::Touch(*w.buyButton));
    // 0.5 + 0.4 + 0.3 + 0.2 + 0.1 of jumps, then 2 x 0.4 of blinks; each of the nine waits ends on a
    // frame boundary, a frame or two late (without the acceleration it would be 198 frames).
    int frames = 0;
    for (; frames < 600 && w.picker->IsDrawing(); ++frames)
        w.Step(1.0 / 60.0);
    // 1.5 s of jumps and 0.8 s of blinks are 2.3 s, or 138 frames at 60 a second. The 18 allows
    // two late frames for each of the nine waits, and the upper bound of 156 stays clear of the
    // 198 that unshortened waits would take.
    EXPECT_GE(frames, 138);
    EXPECT_LE(frames, 138 + 18);
}

// A draw must end: the picker's data file is refused when a count or a delay is negative, naming
// the file and the field.
TEST(SlotsPicker, NegativeCountsAndDelaysAreRefusedWithTheFileAndTheField) {
    // The process id keeps test processes running side by side out of each other's files.
    const std::filesystem::path data =
        std::filesystem::temp_directory_path() / ("trimline-picker-data-" + std::to_string(::getpid()));
    std::filesystem::create_directories(data / "config");
    for (const char* field : {"stepCount", "pingCount", "stepDelay", "stepAccelerationSpeed", "pingDelay"}) {
        // The stream is a temporary, closed at the end of this statement, so the text is on disk
        // before the load. Truncating drops the previous field, so each pass has a single bad
        // value and the message must name that one.
        std::ofstream(data / "config" / "SlotsPicker.json", std::ios::trunc) << "{\"" << field << "\": -1}";
        Backends::HeadlessPlatform platform;
        // A new runtime for each field, so nothing loaded from the previous file can answer for
        // this one.
        Engine::Runtime runtime(platform, Engine::RuntimeOptions{data, {}, 1});
        try {
            Engine::LoadAsset<SlotsPickerData>(runtime, "config/SlotsPicker");
            ADD_FAILURE() << field << " -1 was let through";
        } catch (const Engine::FieldError& e) {
            const std::string message = e.what();
            EXPECT_NE(message.find("SlotsPicker.json"), std::string::npos) << message;
            EXPECT_NE(message.find(field), std::string::npos) << message;
        }
    }
    std::filesystem::remove_all(data);
    Backends::HeadlessPlatform platform;
    Engine::Runtime shipped(platform, Engine::RuntimeOptions{TRIMLINE_DATA_DIR, {}, 1});
    // The data file that ships with the game has to pass the same checks and ask for more than one
    // jump.
    EXPECT_GT(Engine::LoadAsset<SlotsPickerData>(shipped, "config/SlotsPicker")->stepCount, 1);
}

// Switching the picker off must not leave the shop locked with a draw that no longer advances: the
// purchase is completed on the spot.
TEST(SlotsPicker, ADrawOnAnInactivePickerStillEndsAndUnlocksTheShop) {
    ShopWorld w("inactive");
    w.Open();
    w.OwnAllBut({Skin::Knife, Skin::Machete});
    // Enough for both purchases of this test, which bring the balance from 200 to 100 and then to
    // 0.
    w.currency->AddCurrency(kCost * 2, false);
    w.ShowShop();
    ASSERT_TRUE(ShopWorld::Touch(*w.buyButton));
    w.RunFor(0.3);
    ASSERT_TRUE(w.picker->IsDrawing());
    // This switches off the grid alone. The buy button hangs on the window beside it, so it can
    // still be touched afterwards.
    w.picker->GetGameObject().SetActive(false);  // mid-draw
    EXPECT_FALSE(w.picker->IsDrawing());
    // Seven skins were owned before the draw, so the one being drawn was bought although the draw
    // was cut short.
    EXPECT_EQ(w.Saved().owned.size(), 8u);
    EXPECT_TRUE(w.closeButton->IsInteractable());
    EXPECT_TRUE(w.buyButton->IsInteractable());

    // Started while inactive: bought at once.
    ASSERT_TRUE(ShopWorld::Touch(*w.buyButton));
    EXPECT_FALSE(w.picker->IsDrawing());
    EXPECT_EQ(w.Saved().owned.size(), 9u);
    EXPECT_EQ(w.Saved().coins, 0);
    EXPECT_TRUE(w.closeButton->IsInteractable());
}

TEST(SlotsPicker, TouchesEquipOwnedSkinsOnlyAndAWornSkinWithoutASlotLeavesNoneHighlighted) {
    ShopWorld w("touch");
    w.Open();
    w.Own({Skin::Knife});
    // Own wrote to the shop's state without going through the slots, so they are set up again to
    // show the knife as owned.
    w.picker->Init();
    w.ShowShop();
    EXPECT_FALSE(ShopWorld::Touch(*w.slots[Skin::Machete]->GetComponent<Engine::Button>()));
    w.slots[Skin::Machete]->GetComponent<Engine::Button>()->OnClick.Invoke();  // past the look
    // The slot refuses a locked skin by itself, even when its button's lock is bypassed.
    EXPECT_EQ(w.shop->GetEquippedSkin(), Skin::RazorBlue);
    ASSERT_TRUE(ShopWorld::Touch(*w.slots[Skin::Knife]->GetComponent<Engine::Button>()));
    EXPECT_EQ(w.Saved().worn, static_cast<int>(Skin::Knife));
    EXPECT_TRUE(w.slots[Skin::Knife]->IsPicked());
    EXPECT_FALSE(w.slots[Skin::RazorBlue]->IsPicked());
    EXPECT_EQ(w.WornModel(), "Knife(Clone)");
    EXPECT_TRUE(w.previews[Skin::Knife]->IsActiveSelf());
    EXPECT_FALSE(w.previews[Skin::RazorBlue]->IsActiveSelf());

    // The knife's slot taken away: redraws and a draw go on without an equipped slot.
    w.picker->slots.erase(std::find(w.picker->slots.begin(), w.picker->slots.end(), w.slots[Skin::Knife]));
    // Only the picker's list lost the entry; the slot object and the map still have it. The worn
    // skin now has no slot the picker knows, and Init has to cope with that.
    w.picker->Init();
    w.currency->AddCurrency(kCost, false);
    w.ShowShop();
    ASSERT_TRUE(ShopWorld::Touch(*w.buyButton));
    w.FinishDraw();
    // RazorBlue, the knife and the skin just drawn.
    EXPECT_EQ(w.Saved().owned.size(), 3u);
}

// While a load runs the window is visible but both its buttons are locked, the close button
// included; they unlock when the load is over, without the window being shown again.
TEST(Shop, TheShopOpenedByTheStartWindowTakesNoTouchesUntilTheLoadHasFinished) {
    ShopWorld w("duringload");
    w.Open();
    w.currency->AddCurrency(kCost, false);
    w.loading->LoadLevel();  // what the start window's shop button does first
    w.ShowShop();
    EXPECT_FALSE(ShopWorld::Touch(*w.buyButton));
    EXPECT_FALSE(ShopWorld::Touch(*w.closeButton));
    // The extra 0.1 s puts the checks clearly past the end of the load.
    w.RunFor(w.loading->GetLoadingDuration() + 0.1);
    EXPECT_TRUE(w.buyButton->IsInteractable());
    EXPECT_TRUE(ShopWorld::Touch(*w.closeButton));
    EXPECT_FALSE(w.window->IsActiveWindow());
}

// A kill at any frame of a draw leaves a file that, read again, holds either the old shop and balance
// or the new skin, worn, with the price paid: never a free skin, never coins lost without a skin.
TEST(SlotsPicker, AKillAtAnyFrameOfTheDrawNeverGivesAFreeSkinNorLosesCoins) {
    ShopWorld w("kill");
    w.Open();
    w.OwnAllBut({Skin::Knife, Skin::Machete, Skin::Shovel});
    w.currency->AddCurrency(kCost + 5, false);
    w.ShowShop();
    // A set, because the file stays the same over most frames. Equal texts fall together, so the
    // shop is restarted once for each distinct file and not once a frame.
    std::set<std::string> files{w.SaveText()};
    ASSERT_TRUE(ShopWorld::Touch(*w.buyButton));
    // Covers a save made inside the touch itself, before any frame has run.
    files.insert(w.SaveText());
    for (int i = 0; i < 1800 && w.picker->IsDrawing(); ++i) {
        w.Step();
        files.insert(w.SaveText());
    }
    ASSERT_FALSE(w.picker->IsDrawing());
    const std::filesystem::path folder = w.folder;
    // Ends the first runtime before the files are put back, so it cannot write to the folder that
    // the next worlds read. The pointers in w are dead from here on.
    w.runtime.reset();

    for (const std::string& text : files) {
        {
            // The inner scope closes the stream, so the whole text is on disk before the new world
            // reads it.
            std::ofstream out(folder / Ostrel::SaveServices::LocalSaveProvider::FileName, std::ios::trunc);
            out << text;
        }
        ShopWorld again("kill", false);
        again.Open();
        const SavedShop saved = again.Saved();
        // Three locked skins leave six owned before the draw and seven after it. The balance has
        // to match: 105 with six skins, 5 with seven.
        const bool bought = saved.owned.size() == 7u;
        ASSERT_TRUE(bought || saved.owned.size() == 6u);
        EXPECT_EQ(saved.coins, bought ? 5 : kCost + 5);
        if (bought) {
            EXPECT_EQ(saved.worn, saved.owned.back());
            EXPECT_EQ(again.WornModel(), std::string(Engine::EnumNames<Skin>::names[saved.worn]) + "(Clone)");
        }
    }
}

// Edits the saved skins by hand and restarts. A worn code that is not an owned, real skin gives
// way to one that is, while the owned list in the file keeps its unknown and repeated codes.
TEST(Shop, TheSavedWornSkinIsOwnedAndRealAfterARestart) {
    struct Case {
        const char* name;
        std::vector<int> owned;
        int worn;
        int wornAfter;
        std::vector<int> ownedAfter;  // in the file
    };
    // In "no razor" the codes 99 and -5 are no skins, so 3 is worn and the list stays as it was.
    // In "nothing owned" 42 is no skin either, so 4 is added to the list and worn.
    for (const Case& c :
         {Case{"owned", {4, 3}, 3, 3, {4, 3}}, Case{"not owned", {4, 3}, 8, 4, {4, 3}},
          Case{"no skin", {4, 3}, 77, 4, {4, 3}}, Case{"no razor", {99, 3, 3}, -5, 3, {99, 3, 3}},
          Case{"nothing owned", {42}, 42, 4, {42, 4}}}) {
        SCOPED_TRACE(c.name);
        {
            // Lets the game write a real save first. The world is gone at the end of this scope,
            // before the file is edited.
            ShopWorld w("restart");
            w.Open();
        }
        {
            const auto file = std::filesystem::temp_directory_path() /
                              ("trimline-flow-restart-" + std::to_string(::getpid())) /
                              Ostrel::SaveServices::LocalSaveProvider::FileName;
            std::ifstream in(file);
            auto j = nlohmann::json::parse(in);
            // Closed before the same file is opened for writing below.
            in.close();
            // Only the two skin fields are replaced, so the rest of the save, the coins included,
            // stays as the game wrote it.
            auto& shopJson = j["States"]["Ostrel.Managers.ShopSystem.ShopManager"];
            shopJson["PurchasedSkins"] = c.owned;
            shopJson["LastEquippedSkin"] = c.worn;
            std::ofstream(file, std::ios::trunc) << j.dump(2);
        }
        ShopWorld w("restart", false);
        w.Open();
        const SavedShop saved = w.Saved();
        EXPECT_EQ(saved.worn, c.wornAfter);
        EXPECT_EQ(saved.owned, c.ownedAfter);  // unknown codes stay in the file
        EXPECT_EQ(w.WornModel(), std::string(Engine::EnumNames<Skin>::names[c.wornAfter]) + "(Clone)");
        // but no slot stands for them, and each owned skin is offered once
        std::vector<Skin> owned = w.shop->GetPurchasedSkins();
        // Equal sizes mean no skin is listed twice: {99, 3, 3} comes back as one skin, which
        // leaves 9 - 1 = 8 slots locked.
        EXPECT_EQ(std::set<Skin>(owned.begin(), owned.end()).size(), owned.size());
        EXPECT_EQ(w.Locked().size(), 9u - owned.size());
    }
}

}  // namespace
