/*
 * Passes a key to the installed look-up and falls back to the caller's text when nothing usable
 * comes back.
 */
#include "engine/ui/UiTexts.hpp"

#include <memory>

#include "engine/core/ModuleRegistry.hpp"
#include "engine/core/Runtime.hpp"

namespace Engine {

UiTexts& UiTexts::Of(Runtime& runtime) {
    return runtime.Modules().FindOrMake<UiTexts>([] { return std::make_unique<UiTexts>(); });
}

std::string UiTexts::Get(const std::string& key, std::string_view fallback) const {
    // Calling an empty std::function would throw. An empty text counts as none.
    if (_lookup)
        if (std::optional<std::string> text = _lookup(key); text && !text->empty())
            return *std::move(text);
    return std::string(fallback);
}

}  // namespace Engine
