#include "backends/common/AdLayer.hpp"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/GameObject.hpp"
#include "engine/core/Runtime.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/TextLabel.hpp"
#include "engine/ui/UiTexts.hpp"
#include "services/ads/LocalAdNetwork.hpp"

namespace Backends {

namespace {

constexpr int kAboveEverything = 10000;
// The windows' colours: the banner's paper, the dark ink of texts on light colours and the yellow of
// the "AD" tag.
constexpr glm::vec4 kBannerColor{0.96f, 0.96f, 0.92f, 1.0f};
constexpr glm::vec4 kInk{0.16f, 0.12f, 0.26f, 1.0f};
constexpr glm::vec4 kTagColor{1.0f, 0.78f, 0.16f, 1.0f};
// The advert's card: its centre (fractions of the window) and its size at a scale of 1.
constexpr glm::vec2 kCardCentre{0.5f, 0.51f};
constexpr glm::vec2 kCardSize{454.0f, 403.0f};

// A text of the game's in the player's language, `fallback` (English) without one; "{0}" in it stands
// for `number`.
std::string Localized(Engine::Runtime& runtime, const std::string& key, std::string_view fallback,
                      int number = 0) {
    std::string text = Engine::UiTexts::Of(runtime).Get(key, fallback);
    if (const std::size_t at = text.find("{0}"); at != std::string::npos)
        text.replace(at, 3, std::to_string(number));
    return text;
}

Engine::RectTransform& Place(Engine::GameObject& object, glm::vec2 anchorMin, glm::vec2 anchorMax,
                             glm::vec2 sizeDelta = {0.0f, 0.0f}, glm::vec2 position = {0.0f, 0.0f}) {
    auto& rect = object.AddComponent<Engine::RectTransform>();
    rect.SetAnchors(anchorMin, anchorMax);
    rect.SetSizeDelta(sizeDelta);
    rect.SetAnchoredPosition(position);
    return rect;
}

Engine::TextLabel& Label(Engine::Runtime& runtime, Engine::GameObject& parent, const char* name,
                         glm::vec2 anchorMin, glm::vec2 anchorMax, float fontSize, glm::vec4 color) {
    auto& object = runtime.CreateObject(name, &parent.GetTransform());
    Place(object, anchorMin, anchorMax);
    auto& text = object.AddComponent<Engine::Text>();
    text.SetFontSize(fontSize);
    text.SetColor(color);
    text.SetAlignment(Engine::TextAlignment::MiddleCenter);
    text.SetWordWrap(true);
    text.SetRaycastTarget(false);
    return text;
}

// The yellow "AD" tag that marks what the network shows as an advert.
// Its text is the returned label.
Engine::TextLabel& Tag(Engine::Runtime& runtime, Engine::GameObject& parent, glm::vec2 anchorMin,
                       glm::vec2 anchorMax) {
    auto& tag = runtime.CreateObject("Tag", &parent.GetTransform());
    Place(tag, anchorMin, anchorMax);
    auto& image = tag.AddComponent<Engine::Image>();
    image.SetSprite("ui/ad_tag");
    image.SetColor(kTagColor);
    image.SetRaycastTarget(false);
    Engine::TextLabel& text = Label(runtime, tag, "Text", {0.0f, 0.0f}, {1.0f, 1.0f}, 24.0f, kInk);
    text.SetText("AD");
    return text;
}

}  // namespace

struct AdLayer::Parts {
    Engine::Ref<Engine::GameObject> root;
    Engine::Ref<Engine::Canvas> canvas;
    Engine::Ref<Engine::GameObject> banner;
    Engine::Ref<Engine::RectTransform> bannerRect;
    Engine::Ref<Engine::GameObject> full;
    Engine::Ref<Engine::RectTransform> cardRect;
    Engine::Ref<Engine::Image> card;
    Engine::Ref<Engine::TextLabel> kind;
    Engine::Ref<Engine::TextLabel> title;
    Engine::Ref<Engine::TextLabel> countdown;
    Engine::Ref<Engine::RectTransform> countdownRect;
    Engine::Ref<Engine::RectTransform> tagRect;
    Engine::Ref<Engine::TextLabel> tagText;
    Engine::Ref<Engine::GameObject> close;
    Engine::Ref<Engine::RectTransform> closeRect;
    Engine::Ref<Engine::TextLabel> closeText;
    Engine::Ref<Engine::TextLabel> bannerText;
    bool built = false;
};

void AdLayer::Attach(Engine::Runtime& runtime) {
    auto parts = std::make_shared<Parts>();
    runtime.AddHook(Engine::FrameHook::Input, [&runtime, parts] { Update(runtime, *parts); });
}

void AdLayer::Build(Engine::Runtime& runtime, Parts& p) {
    p.built = true;
    auto& root = runtime.CreateObject("AdLayer");
    runtime.DontDestroyOnLoad(root);
    p.root = &root;
    p.canvas = &root.AddComponent<Engine::Canvas>();
    p.canvas->SetSortOrder(kAboveEverything);
    p.canvas->SetMatchWidthOrHeight(1.0f);

    // The banner: a strip along the bottom with the house banner's text.
    auto& banner = runtime.CreateObject("Banner", &root.GetTransform());
    p.banner = &banner;
    p.bannerRect = &Place(banner, {0.0f, 0.0f}, {1.0f, 0.0f});
    p.bannerRect->SetPivot({0.5f, 0.0f});
    banner.AddComponent<Engine::Image>().SetColor(kBannerColor);
    // As large as the strip allows, on one line where the window is wide enough and on two at most.
    p.bannerText = &Label(runtime, banner, "Text", {0.03f, 0.08f}, {0.97f, 0.92f}, 22.0f, kInk);
    banner.SetActive(false);

    // The full-screen advert: a backdrop that takes every touch, the house advert on a card, the
    // countdown and the close button.
    auto& full = runtime.CreateObject("FullScreen", &root.GetTransform());
    p.full = &full;
    Place(full, {0.0f, 0.0f}, {1.0f, 1.0f});
    full.AddComponent<Engine::Image>().SetColor({0.03f, 0.03f, 0.06f, 1.0f});
    // The card: a rounded panel with the "AD" tag at its top left, the kind of advert beside it, a
    // play button (the picture's icon) and the advert's title under it.
    auto& card = runtime.CreateObject("Card", &full.GetTransform());
    p.cardRect = &Place(card, kCardCentre, kCardCentre, kCardSize);
    p.card = &card.AddComponent<Engine::Image>();
    p.card->SetSprite("ui/ad_panel");
    p.card->SetRaycastTarget(false);
    p.tagText = &Tag(runtime, card, {0.0f, 1.0f}, {0.0f, 1.0f});
    p.tagRect = p.tagText->GetTransform().GetParent()->GetGameObject().GetComponent<Engine::RectTransform>();
    p.kind = &Label(runtime, card, "Kind", {0.2f, 0.83f}, {0.95f, 0.97f}, 26.0f, {1.0f, 1.0f, 1.0f, 0.85f});
    p.title = &Label(runtime, card, "Title", {0.05f, 0.06f}, {0.95f, 0.42f}, 44.0f, {1.0f, 1.0f, 1.0f, 1.0f});
    p.countdown =
        &Label(runtime, full, "Countdown", kCardCentre, kCardCentre, 34.0f, {1.0f, 0.9f, 0.4f, 1.0f});
    p.countdownRect = p.countdown->GetGameObject().GetComponent<Engine::RectTransform>();
    auto& close = runtime.CreateObject("Close", &full.GetTransform());
    p.close = &close;
    p.closeRect = &Place(close, {1.0f, 1.0f}, {1.0f, 1.0f});
    auto& closeImage = close.AddComponent<Engine::Image>();
    closeImage.SetSprite("ui/ad_close_button");
    closeImage.SetColor({1.0f, 1.0f, 1.0f, 1.0f});
    auto& button = close.AddComponent<Engine::Button>();
    button.SetTargetGraphic(&closeImage);
    button.OnClick.AddListener([&runtime] {
        if (auto* network =
                dynamic_cast<Services::LocalAdNetwork*>(runtime.Modules().Find<Services::IAdsService>()))
            network->Close();
    });
    // The cross is the picture's icon, at its left.
    p.closeText = &Label(runtime, close, "Text", {0.34f, 0.0f}, {0.96f, 1.0f}, 30.0f, kInk);
    full.SetActive(false);
}

void AdLayer::Update(Engine::Runtime& runtime, Parts& p) {
    auto* network = dynamic_cast<Services::LocalAdNetwork*>(runtime.Modules().Find<Services::IAdsService>());
    if (!network)
        return;
    if (!p.built)
        Build(runtime, p);
    if (!p.root)
        return;
    // One canvas unit is one window pixel.
    const glm::ivec2 screen = runtime.GetPlatform().ScreenSize();
    p.canvas->SetReferenceResolution(
        {static_cast<float>(std::max(screen.x, 1)), static_cast<float>(std::max(screen.y, 1))});
    const float strip = network->BannerStripHeight();
    p.banner->SetActive(strip > 0.0f);
    if (strip > 0.0f) {
        p.bannerRect->SetSizeDelta({0.0f, strip});
        p.bannerText->SetText(Localized(runtime, "ad_banner", "Ad · Trimline: new skins in the shop!"));
        const float size = std::round(strip * 0.4f);
        p.bannerText->SetFontSize(size);
        p.bannerText->SetBestFit(true, std::max(1.0f, std::round(strip * 0.2f)), size);
    }

    const auto showing = network->GetShowingAd();
    p.full->SetActive(showing.has_value());
    if (!showing)
        return;
    // The advert's card and texts keep their shape and grow with the window, as large as a portrait
    // window of 540 x 960 has them for each 540 pixels across, and no taller than landscape windows
    // have room for.
    const float scale = std::min(static_cast<float>(std::max(screen.x, 1)) / 540.0f,
                                 static_cast<float>(std::max(screen.y, 1)) / 640.0f);
    p.cardRect->SetSizeDelta(kCardSize * scale);
    p.countdownRect->SetSizeDelta(glm::vec2(kCardSize.x, 60.0f) * scale);
    p.countdownRect->SetAnchoredPosition({0.0f, -(kCardSize.y * 0.5f + 55.0f) * scale});
    p.tagRect->SetSizeDelta(glm::vec2(64.0f, 38.0f) * scale);
    p.tagRect->SetAnchoredPosition(glm::vec2(56.0f, -38.0f) * scale);
    p.tagText->SetFontSize(24.0f * scale);
    p.closeRect->SetSizeDelta(glm::vec2(160.0f, 64.0f) * scale);
    p.closeRect->SetAnchoredPosition(glm::vec2(-95.0f, -52.0f) * scale);

    const bool rewarded = showing->format == Services::AdFormat::Rewarded;
    p.card->SetColor(rewarded ? glm::vec4{0.16f, 0.45f, 0.3f, 1.0f} : glm::vec4{0.2f, 0.3f, 0.62f, 1.0f});
    p.kind->SetFontSize(26.0f * scale);
    std::string kind = rewarded ? Localized(runtime, "ad_kind_rewarded", "Rewarded video")
                                : Localized(runtime, "ad_kind_advert", "Advert");
    if (showing->testAd)
        kind += " · " + Localized(runtime, "ad_kind_test", "test ad");
    p.kind->SetText(std::move(kind));
    p.title->SetFontSize(44.0f * scale);
    p.title->SetText(showing->advert.title);
    p.countdown->SetFontSize(34.0f * scale);
    const int left = static_cast<int>(std::ceil(showing->countdownLeft));
    if (left > 0)
        p.countdown->SetText(rewarded ? Localized(runtime, "ad_reward_in", "Reward in {0} s", left)
                                      : Localized(runtime, "ad_close_in", "Close in {0} s", left));
    else
        p.countdown->SetText(rewarded && showing->rewardGranted
                                 ? Localized(runtime, "ad_reward_earned", "Reward earned!")
                                 : std::string());
    p.close->SetActive(showing->closeAvailable);
    p.closeText->SetFontSize(30.0f * scale);
    p.closeText->SetText(Localized(runtime, "ad_close", "Close"));
    p.closeText->SetBestFit(true, 12.0f * scale, 30.0f * scale);
    p.kind->SetBestFit(true, 12.0f * scale, 26.0f * scale);
    p.countdown->SetBestFit(true, 14.0f * scale, 34.0f * scale);
}

}  // namespace Backends
