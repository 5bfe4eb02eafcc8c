#pragma once

namespace Engine {

class ComponentRegistry;

// Registers the UI component types (RectTransform, Canvas, CanvasGroup, Image, Text, RichText, Button,
// TouchArea, LandscapeLayout), so that scene and template files can name them and copies of templates
// copy them.
void RegisterUiComponents(ComponentRegistry& registry);

}  // namespace Engine
