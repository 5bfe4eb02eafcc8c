#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace Engine {

class Runtime;

// Texts drawn by what is not the game (a backend's overlay: the adverts, the banner) in the player's
// language. The game installs a look-up by key into its own texts; without one, or for a key it has
// no text for, the caller's own (English) text stands. One per runtime (runtime.Modules()).
class UiTexts {
public:
    using Lookup = std::function<std::optional<std::string>(const std::string& key)>;

    static UiTexts& Of(Runtime& runtime);

    void SetLookup(Lookup lookup) { _lookup = std::move(lookup); }
    // The text for `key`, or `fallback` when there is none.
    std::string Get(const std::string& key, std::string_view fallback) const;

private:
    Lookup _lookup;
};

}  // namespace Engine
