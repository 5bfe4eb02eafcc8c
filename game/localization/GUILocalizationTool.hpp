#pragma once

#include <vector>

#include "engine/core/Component.hpp"
#include "game/localization/Localized.hpp"

namespace OstrelTools {

// Localizes a set of labels when its scene starts: the plain ones in order, then the rich ones.
class GUILocalizationTool : public Engine::Component {
public:
    GUILocalizationTool() = default;
    GUILocalizationTool(const GUILocalizationTool& other) = default;

    // Scene data.
    std::vector<LocalizedText> localizedTexts;
    std::vector<LocalizedTextMP> localizedTextMPs;

    void Localize();

    void DescribeFields(Engine::FieldVisitor& f) override;

protected:
    void Start() override;
};

}  // namespace OstrelTools
