/*
 * Computes a text and puts it into the label on the same object. Start calls Init, which passes a
 * template through its substitutes or asks a text source for the key, then hands the outcome to
 * SetLocalizedText. Substitutes share one map of special results, which Apply consults before any
 * text source.
 */
#include "game/localization/OstrelLocalizeMe.hpp"

#include "engine/core/Fields.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/ui/TextLabel.hpp"
#include "game/localization/OstrelLocalizationManager.hpp"

namespace OstrelTools {

namespace {

OstrelTextSource* SourceOr(OstrelTextSource* given) {
    return given ? given : OstrelLocalizationManager::Instance();
}

std::string ReplaceAll(std::string text, const std::string& token, const std::string& value) {
    // The search resumes behind the inserted value, so a value containing its own token cannot
    // loop: with token "a" and value "aa", the text "a" becomes "aa" and the search goes on at 2.
    for (std::size_t at = text.find(token); at != std::string::npos; at = text.find(token, at + value.size()))
        text.replace(at, token.size(), value);
    return text;
}

bool IsBlank(const std::string& s) {
    return s.find_first_not_of(" \t\r\n\v\f") == std::string::npos;
}

}  // namespace

void OstrelLocalizeMe::Substitute::RegisterSpecial(const std::string& match,
                                                   std::function<std::string()> funcReplace) {
    const auto it = SpecialResults.find(match);
    if (it == SpecialResults.end()) {
        // An empty function is not stored, because Apply calls what it finds without checking it.
        if (funcReplace)
            SpecialResults.emplace(match, std::move(funcReplace));
    } else if (funcReplace) {
        it->second = std::move(funcReplace);
    } else {
        SpecialResults.erase(it);
    }
}

std::string OstrelLocalizeMe::Substitute::Apply(OstrelTextSource* source, const std::string& input) const {
    // An empty token would match at every position, and ReplaceAll would never end.
    if (IsBlank(code))
        return input;
    // Stays empty when there is neither a special result nor a source; the token is then simply
    // removed.
    std::string value;
    if (const auto special = SpecialResults.find(result); special != SpecialResults.end()) {
        value = special->second();
    } else if (OstrelTextSource* s = SourceOr(source)) {
        value = s->GetLocalText(result);
    }
    return ReplaceAll(input, code, value);
}

void OstrelLocalizeMe::Substitute::DescribeFields(Engine::FieldVisitor& f) {
    f("code", code);
    f("result", result);
}

void OstrelLocalizeMe::DescribeFields(Engine::FieldVisitor& f) {
    f("textSource", textSource);
    f("code", code);
    f("substitutes", substitutes, Engine::MaxSize(64));
}

void OstrelLocalizeMe::Start() {
    Init();
}

void OstrelLocalizeMe::Init() {
    std::string text;
    if (!substitutes.empty()) {
        text = code;
        // Each substitute works on the output of the one before, so a token inside an inserted
        // text is still replaced if its substitute comes later.
        for (const Substitute& s : substitutes)
            text = s.Apply(textSource.Get(), text);
    } else if (OstrelTextSource* source = SourceOr(textSource.Get())) {
        text = source->GetLocalText(code);
    }
    SetLocalizedText(text);
}

void OstrelLocalizeMe::SetLocalizedText(const std::string& text) {
    // The labels are looked for once and the outcome is kept, even when there is none: a label
    // added after the first call goes unnoticed.
    if (!testedForTextComponent) {
        localizedText = GetComponent<Engine::Text>();
        localizedTextPro = GetComponent<Engine::RichText>();
        hasTextComponent = localizedText || localizedTextPro;
        isTextPro = static_cast<bool>(localizedTextPro);
        testedForTextComponent = true;
    }
    if (!hasTextComponent)
        return;
    if (isTextPro) {
        if (Engine::RichText* rich = localizedTextPro.Get())
            rich->SetText(text);
    } else if (Engine::Text* plain = localizedText.Get()) {
        plain->SetText(text);
    }
}

}  // namespace OstrelTools
