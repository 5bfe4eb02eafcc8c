/*
 * Passes the UI component types to the given registry, one call per type, and keeps no state of
 * its own. A new UI component type needs its own line here before scene and template files can
 * name it.
 */
#include "engine/ui/UiComponents.hpp"

#include "engine/core/ComponentRegistry.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/CanvasGroup.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/LandscapeLayout.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/TextLabel.hpp"
#include "engine/ui/TouchArea.hpp"

namespace Engine {

void RegisterUiComponents(ComponentRegistry& registry) {
    registry.Register<RectTransform>();
    registry.Register<Canvas>();
    registry.Register<CanvasGroup>();
    registry.Register<Image>();
    registry.Register<Text>();
    registry.Register<RichText>();
    registry.Register<Button>();
    registry.Register<TouchArea>();
    registry.Register<LandscapeLayout>();
}

}  // namespace Engine
