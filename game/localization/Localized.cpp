/*
 * Fetches the text of a key from the shared manager and sets it on a plain or rich label through
 * one template.
 */
#include "game/localization/Localized.hpp"

#include "engine/core/Fields.hpp"
#include "engine/ui/TextLabel.hpp"
#include "game/localization/OstrelLocalizationManager.hpp"

namespace OstrelTools {

namespace {
template <class Label>
void Fill(Label* label, const std::string& key) {
    // Tested first, so that an entry without a label does not cause a manager to be made.
    if (!label)
        return;
    if (OstrelLocalizationManager* manager = OstrelLocalizationManager::Instance())
        label->SetText(manager->GetLocalText(key));
}
}  // namespace

void LocalizedText::Localize() {
    Fill(text.Get(), key);
}

void LocalizedText::DescribeFields(Engine::FieldVisitor& f) {
    f("key", key);
    f("text", text);
}

void LocalizedTextMP::Localize() {
    Fill(text.Get(), key);
}

void LocalizedTextMP::DescribeFields(Engine::FieldVisitor& f) {
    f("key", key);
    f("text", text);
}

}  // namespace OstrelTools
