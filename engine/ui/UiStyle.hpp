#pragma once

#include <glm/glm.hpp>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ui/UiGeometry.hpp"

namespace Engine {

class Resources;

// The look of the UI as the designer sets it in "config/UiStyle.json": a palette of named colours, the
// shape each picture name is drawn as with what dresses it (a drop shadow, an outline), and how a
// button shows that it is held or locked. Nothing of the game reads it; the backend that draws the UI
// model does. Sizes are in canvas units, so they grow with the window as the rest of the UI does.
class UiStyle {
public:
    enum class Shape { Square, Rounded, Ellipse, Coin };

    // One part of an icon, in the icon's own square from (-1, -1) at its lower left to (1, 1): a circle
    // (points: its centre; radius), an arc (centre, radius, from `degrees.x` to `degrees.y`
    // anticlockwise from the right), a rectangle (points: lower left and upper right; radius: its
    // corners), a polygon or a line through its points. Filled, or a stroke of `stroke` width (an arc
    // and a line always are); a cut part takes its area away from the parts before it.
    struct IconPart {
        enum class Kind { Circle, Arc, Rect, Polygon, Line };
        Kind kind = Kind::Circle;
        std::vector<glm::vec2> points;
        float radius = 0.0f;
        glm::vec2 degrees{0.0f, 360.0f};
        float stroke = 0.0f;  // 0: filled
        bool cut = false;
    };
    using Icon = std::vector<IconPart>;

    // The look of the pictures whose name contains `match` (an empty match takes every picture).
    struct Look {
        std::string match;
        Shape shape = Shape::Rounded;
        float cornerRadius = 24.0f;  // at most half the short side
        bool shadow = false;
        float outline = 0.0f;  // width of the band along the edge
        glm::vec4 outlineColor{1.0f, 1.0f, 1.0f, 0.9f};
        // The icon drawn on the picture (a name in `icons`; empty: none), as a square `iconSize` of the
        // picture's short side with its centre at `iconAt` (fractions of the picture from its lower left).
        std::string icon;
        float iconSize = 0.6f;
        glm::vec2 iconAt{0.5f, 0.5f};
        glm::vec4 iconColor{1.0f};
    };
    struct Shadow {
        glm::vec2 offset{0.0f, -6.0f};
        float softness = 12.0f;
        glm::vec4 color{0.0f, 0.0f, 0.0f, 0.3f};
    };
    // A button at rest stands on a lip of its own colour darkened; held down it sinks onto the lip;
    // locked it loses most of its colour and some of its opacity and has no lip.
    struct ButtonLook {
        float lip = 10.0f;
        float lipShade = 0.68f;
        float pressedShade = 1.0f;
        float disabledSaturation = 0.15f;
        float disabledAlpha = 0.55f;
    };
    // Headings (labels in the display font) carry a shadow under their glyphs, `offset` away for a
    // font size of 100 and in step with the size for others.
    struct TextShadow {
        glm::vec2 offset{0.0f, -4.0f};
        glm::vec4 color{0.0f, 0.0f, 0.0f, 0.35f};
    };

    // What a button's face and lip are drawn as in one state.
    struct ButtonFace {
        glm::vec4 color{1.0f};
        glm::vec4 lipColor{0.0f};
        float lip = 0.0f;     // height of the lip shown under the face
        float offset = 0.0f;  // how far the face sits below its rectangle
    };

    std::map<std::string, glm::vec4, std::less<>> palette;
    std::map<std::string, Icon, std::less<>> icons;
    std::vector<Look> looks;  // the first that matches a picture gives its look
    Shadow shadow;
    ButtonLook button;
    TextShadow textShadow;

    // The look of a picture: an empty name, or one no look matches, is a plain square.
    const Look& LookOf(std::string_view picture) const;
    ButtonFace FaceFor(ButtonState state, glm::vec4 color) const;

    // The look the UI has without a style file: backgrounds square, round things (circle, round, dot,
    // ball) ellipses, coins drawn as coins, every other picture a rounded rectangle.
    static UiStyle Default();
    // Reads a style file's text. On a fault: nullopt, and `error` names the file, the field and what
    // was expected ("config/UiStyle.json: looks[2].shape: ..."). A fault in one icon, or a look naming
    // an icon there is not, only leaves that icon out (logged as an error naming the file and field).
    static std::optional<UiStyle> Parse(std::string_view text, std::string_view file, std::string& error);
    // The style of the data folder's kFile. Without that file, or with a fault in it (logged as an
    // error naming the file and the field), the default look: a bad style never stops the game.
    static UiStyle Load(const Resources& resources);
    static constexpr std::string_view kFile = "config/UiStyle";
};

}  // namespace Engine
