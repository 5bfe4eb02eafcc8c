/*
 * Shows one of two scene layouts with localized texts and a policy link, and fades it in. Init
 * picks the window, hides the other one, applies the style, writes the texts, wires the button and
 * only then activates the window. A press on that button travels through OnOkClicked to the
 * OnUserAcceptsPolicy callback. Update runs the fade on transitionCanvas alone and needs nothing
 * that Init sets.
 */
#include "game/consent/PolicyView.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/Fields.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Runtime.hpp"
#include "game/consent/LinkOpener.hpp"
#include "game/consent/PolicyViewStyle.hpp"
#include "game/localization/OstrelLocalizationManager.hpp"
#include "game/localization/OstrelTextSource.hpp"

namespace PolicyPopup {

PolicyView::PolicyView()
    : _SystemLanguagesToCodes{
          {Engine::DeviceLanguage::English, "EN"},    {Engine::DeviceLanguage::Russian, "RU"},
          {Engine::DeviceLanguage::Japanese, "JP"},   {Engine::DeviceLanguage::German, "DE"},
          {Engine::DeviceLanguage::Portuguese, "PT"}, {Engine::DeviceLanguage::Korean, "KO"}} {}

// The chosen window and the language are left out as well, so a copy needs its own Init before
// GetWindow and GetLanguage give a result. The list is written by hand: a new scene field must be
// added here or copies lose it.
PolicyView::PolicyView(const PolicyView& other)
    : Engine::Component(other),
      windowLandscape(other.windowLandscape),
      windowPortrait(other.windowPortrait),
      transitionCanvas(other.transitionCanvas),
      transitionsDuration(other.transitionsDuration),
      _SystemLanguagesToCodes(other._SystemLanguagesToCodes) {}

void PolicyView::DescribeFields(Engine::FieldVisitor& f) {
    f("windowLandscape", windowLandscape);
    f("windowPortrait", windowPortrait);
    f("transitionCanvas", transitionCanvas);
    f("transitionsDuration", transitionsDuration, Engine::Range(0.0f, 10.0f));
}

// Only the double quote is replaced, for example a"b becomes a%22b; an address without quotes
// comes back unchanged.
std::string PolicyView::LinkTargetOf(const std::string& urlLink) {
    std::string target;
    for (const char c : urlLink)
        target += c == '"' ? std::string("%22") : std::string(1, c);
    return target;
}

// With the texts "main" and "policy" a reader sees "main policy" in EN, "policy main" in KO and
// "policymain" in JP. Any other code takes the EN order.
std::string PolicyView::ComposeMainText(const std::string& language, const std::string& mainText,
                                        const std::string& policyText, const std::string& linkTarget) {
    // The target is quoted, so that an address with '>' or blanks cannot end the tag early.
    const std::string open = "<link=\"" + linkTarget + "\"><#0099ff>";
    const std::string link = open + policyText + "</color></link>";
    if (language == "KO")
        return link + " " + mainText;
    // Japanese is written without blanks between words, so none is put in here.
    if (language == "JP")
        return link + mainText;
    return mainText + " " + link;
}

void PolicyView::Init(PolicyViewOrientation orientation, const PolicyViewStyle* viewStyle,
                      const std::string& urlLink, OstrelTools::OstrelTextSource* textSource) {
    window = orientation == PolicyViewOrientation::Landscape ? windowLandscape : windowPortrait;
    if (!window) {
        window = orientation == PolicyViewOrientation::Landscape ? windowPortrait : windowLandscape;
        Engine::Log::Warning("POLICY: \"{}\" has no {} window; the other layout is shown", GetName(),
                             orientation == PolicyViewOrientation::Landscape ? "landscape" : "portrait");
    }
    // Returning here leaves the language as it was and no button wired.
    if (!window) {
        Engine::Log::Error("POLICY: \"{}\" has neither a portrait nor a landscape window to show", GetName());
        return;
    }
    // One layout at a time: the other goes when the window has turned.
    for (PolicyWindow* other : {windowPortrait.Get(), windowLandscape.Get()})
        if (other && other != window.Get())
            other->GetGameObject().SetActive(false);
    if (viewStyle)
        window->Style(*viewStyle);

    OstrelTools::OstrelTextSource* texts =
        textSource ? textSource : OstrelTools::OstrelLocalizationManager::Instance();
    // The parts are ordered by the language the texts are in, so a device whose language has no texts
    // (Korean, say) reads the English texts in the English order rather than English in another order.
    if (texts) {
        texts->Init(false);
        language = texts->GetLanguage();
    } else {
        const auto it = _SystemLanguagesToCodes.find(
            Engine::DeviceLanguageOfTag(GetRuntime().GetPlatform().SystemLanguage()));
        // A language outside the map gives EN, while a German device gives DE.
        language =
            it == _SystemLanguagesToCodes.end() || it->second.empty() ? DEFAULT_LANGUAGE_CODE : it->second;
    }
    // Without a text source the key itself is shown, so the header would read "header_text".
    const auto text = [&](const char* key) { return texts ? texts->GetLocalText(key) : std::string(key); };

    if (window->headerText)
        window->headerText->SetText(text("header_text"));
    // The markup and the opener get the same escaped string; passing urlLink to one of them would
    // make the two differ for an address with a quote.
    const std::string target = LinkTargetOf(urlLink);
    if (window->mainText) {
        window->mainText->SetText(
            ComposeMainText(language, text("main_text"), text("main_text_policy"), target));
        if (auto* opener = window->mainText->GetComponent<LinkOpener>())
            opener->SetAllowedLink(target);
    }
    if (window->okText)
        window->okText->SetText(text("button_ok"));
    if (window->okButton) {
        // Init can run again, for instance after a turn, and without this one press would call
        // OnOkClicked twice. It clears listeners added elsewhere too.
        window->okButton->OnClick.RemoveAllListeners();
        window->okButton->OnClick.AddListener(this, &PolicyView::OnOkClicked);
    }
    window->GetGameObject().SetActive(true);
}

void PolicyView::OnOkClicked() {
    // Calling an empty std::function throws, so a view without a callback ignores the press.
    if (OnUserAcceptsPolicy)
        OnUserAcceptsPolicy();
}

void PolicyView::Update() {
    if (!transitionCanvas)
        return;
    // The canvas alpha is the only record of progress: lowering it below 1 starts the fade again.
    // At a duration of 0.5 s, a frame of 0.1 s adds 0.2.
    const float alpha = transitionCanvas->GetAlpha();
    if (alpha >= 1.0f)
        return;
    // A fade of no length (or a broken one) shows the window at once rather than never.
    if (!(transitionsDuration > 0.0f) || !std::isfinite(transitionsDuration)) {
        // NaN also ends here, since it fails the comparison with 0. An infinite duration would
        // make each step 0.
        transitionCanvas->SetAlpha(1.0f);
        return;
    }
    transitionCanvas->SetAlpha(
        std::min(1.0f, alpha + GetRuntime().GetTime().DeltaTime() / transitionsDuration));
}

}  // namespace PolicyPopup
