/*
 * Has the labels of two scene-filled lists localize themselves, once from Start and again whenever
 * Localize is called; each list is described with a maximum size of 1000.
 */
#include "game/localization/GUILocalizationTool.hpp"

#include "engine/core/Fields.hpp"

namespace OstrelTools {

void GUILocalizationTool::DescribeFields(Engine::FieldVisitor& f) {
    f("localizedTexts", localizedTexts, Engine::MaxSize(1000));
    f("localizedTextMPs", localizedTextMPs, Engine::MaxSize(1000));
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
