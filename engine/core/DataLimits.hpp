#pragma once

#include <cstddef>

// Upper bounds that the engine's own components give designer data (see Engine::Range): far above
// anything a screen shows or a level holds, and low enough that no file can make a phone build, draw
// or wait for more than it can.
namespace Engine::Limits {

// A UI size or offset in canvas units: ten times the reference screen's height (1920).
inline constexpr float UiSize = 20000.0f;
// A collider's size or radius in world units: five times the longest road.
inline constexpr float WorldSize = 1000.0f;
// A font size in canvas units.
inline constexpr float FontSize = 1000.0f;
// The bytes of a label's text set in data.
inline constexpr std::size_t TextBytes = 10000;
// The points of a path set in data.
inline constexpr std::size_t PathPoints = 10000;

}  // namespace Engine::Limits
