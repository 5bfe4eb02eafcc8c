#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Component.hpp"
#include "engine/core/Object.hpp"
#include "game/localization/OstrelTextSource.hpp"

namespace Engine {
class Text;
class RichText;
}  // namespace Engine

namespace OstrelTools {

// Puts a localized text into the label on its object when the scene starts: the text of `code`, or,
// with substitutes, `code` itself as a template whose tokens the substitutes replace in order. A rich
// label wins over a plain one; an object without a label is left alone.
class OstrelLocalizeMe : public Engine::Component {
public:
    // Replaces every `code` token of a template by the text of the key `result`, or by what the special
    // result of that name returns now.
    struct Substitute {
        std::string code;
        std::string result;

        // Functions that compute a result at run time, by name; shared by every template (and every
        // thread: registered before play, only read while runtimes run).
        static inline std::map<std::string, std::function<std::string()>> SpecialResults;

        // Adds, replaces or (with an empty function) removes the special result `match`.
        static void RegisterSpecial(const std::string& match, std::function<std::string()> funcReplace);

        // `input` with every `code` replaced (case-sensitive); unchanged when `code` is blank. Texts come
        // from `textSource`, or from the shared manager when it is null.
        std::string Apply(OstrelTextSource* textSource, const std::string& input) const;

        void DescribeFields(Engine::FieldVisitor& f);
    };

    OstrelLocalizeMe() = default;
    // A copy takes the scene data and looks for its own labels.
    OstrelLocalizeMe(const OstrelLocalizeMe& other)
        : Engine::Component(other),
          textSource(other.textSource),
          code(other.code),
          substitutes(other.substitutes) {}

    // Scene data.
    Engine::Ref<OstrelTextSource> textSource;
    std::string code;
    std::vector<Substitute> substitutes;

    // Computes the text and puts it into the label; call again to refresh it.
    void Init();
    void SetLocalizedText(const std::string& text);

    void DescribeFields(Engine::FieldVisitor& f) override;

protected:
    void Start() override;

private:
    bool testedForTextComponent = false;
    bool hasTextComponent = false;
    bool isTextPro = false;
    Engine::Ref<Engine::Text> localizedText;
    Engine::Ref<Engine::RichText> localizedTextPro;
};

}  // namespace OstrelTools
