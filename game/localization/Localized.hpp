#pragma once

#include <string>

#include "engine/core/Object.hpp"

namespace Engine {
class FieldVisitor;
class Text;
class RichText;
}  // namespace Engine

namespace OstrelTools {

// One label of a GUILocalizationTool and the key of its text, looked up in the shared manager.
class Localized {
public:
    virtual ~Localized() = default;

    std::string key;

    virtual void Localize() = 0;

protected:
    Localized() = default;
    Localized(const Localized&) = default;
    Localized& operator=(const Localized&) = default;
};

// A plain text label.
class LocalizedText final : public Localized {
public:
    Engine::Ref<Engine::Text> text;

    void Localize() override;
    void DescribeFields(Engine::FieldVisitor& f);
};

// A rich text label.
class LocalizedTextMP final : public Localized {
public:
    Engine::Ref<Engine::RichText> text;

    void Localize() override;
    void DescribeFields(Engine::FieldVisitor& f);
};

}  // namespace OstrelTools
