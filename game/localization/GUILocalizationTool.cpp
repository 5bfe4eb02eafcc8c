/*
 * Goes through both label lists and lets each entry fetch and set its own text; Localize can be
 * called again to fetch the texts anew.
 */
#include "game/localization/GUILocalizationTool.hpp"

#include "engine/core/Fields.hpp"

namespace OstrelTools {

void GUILocalizationTool::DescribeFields(Engine::FieldVisitor& f) {
    f("localizedTexts", localizedTexts);
    f("localizedTextMPs", localizedTextMPs);
}

void GUILocalizationTool::Start() {
    Localize();
}

void GUILocalizationTool::Localize() {
    for (LocalizedText& t : localizedTexts)
        t.Localize();
    for (LocalizedTextMP& t : localizedTextMPs)
        t.Localize();
}

}  // namespace OstrelTools
