/*
 * Builds a UiStyle from JSON text and answers questions about the look from it. Load finds the
 * file and hands its text to Parse, which starts from the default style and lets ReadStyle
 * overwrite only the fields that are present. The helpers below check each value before taking it
 * and throw a Fault naming the field. Parse turns that into an error and no style, and Load then
 * logs it and uses the default. Sections are read in dependency order: palette before the colours
 * that may name its entries, icons before the looks that use them.
 */
#include "engine/ui/UiStyle.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "engine/core/Log.hpp"
#include "engine/core/Resources.hpp"

namespace Engine {

namespace {

using nlohmann::json;

// Must stay in the order of UiStyle::Shape, since ShapeOf casts an index here straight to the
// enum: "Ellipse" at index 2 becomes Shape::Ellipse.
constexpr std::array<std::string_view, 4> kShapeNames{"Square", "Rounded", "Ellipse", "Coin"};

// The most entries of each list: every picture walks the looks for its own, and every icon is drawn
// part by part, point by point.
constexpr std::size_t kMaxColours = 64;
constexpr std::size_t kMaxIcons = 64;
constexpr std::size_t kMaxIconParts = 32;
constexpr std::size_t kMaxPartNumbers = 128;  // 64 points of a polygon or a line
constexpr std::size_t kMaxLooks = 128;

// A fault at one field; the reader turns it into the message with the file's name.
struct Fault : std::runtime_error {
    Fault(const std::string& field, const std::string& what) : std::runtime_error(field + ": " + what) {}
};

// Throws a Fault when `list` has more than `most` entries.
void AtMost(const json& list, std::size_t most, const std::string& field) {
    // For an object size() counts its keys and for an array its elements, so one check serves the
    // palette and icons as well as the lists. Exactly `most` entries still pass.
    if (list.size() > most)
        throw Fault(field, "expected at most " + std::to_string(most) + " entries, got " +
                               std::to_string(list.size()));
}

// The value as JSON text for a message, cut short so that a large misplaced object or list does
// not swamp the log line.
std::string Quoted(const json& value) {
    std::string text = value.dump();
    return text.size() > 40 ? text.substr(0, 40) + "..." : text;
}

class Reader {
public:
    explicit Reader(const UiStyle& style) : _style(style) {}

    // Every key of `object` must be one of `known`, so that a misspelt field does not pass unseen.
    static void OnlyKnown(const json& object, const std::string& field,
                          std::initializer_list<std::string_view> known) {
        if (!object.is_object())
            throw Fault(field.empty() ? "the whole file" : field,
                        "expected an object, got " + Quoted(object));
        // The first unknown key ends the reading, and the message lists the accepted names. For
        // the top level `field` is empty, so the key is named without a leading dot.
        for (const auto& [key, value] : object.items())
            if (std::find(known.begin(), known.end(), key) == known.end()) {
                std::string names;
                for (std::string_view k : known)
                    names += (names.empty() ? "" : ", ") + std::string(k);
                throw Fault(field.empty() ? key : field + "." + key, "unknown field (known: " + names + ")");
            }
    }

    // Both limits are allowed. The value is compared as a double, before it is narrowed to float,
    // so a huge number is rejected rather than converted.
    static float Number(const json& value, const std::string& field, float min, float max) {
        if (!value.is_number())
            throw Fault(field, "expected a number, got " + Quoted(value));
        const double v = value.get<double>();
        // A NaN would slip through both comparisons, as each is false for it, so finiteness is
        // tested as well.
        if (!std::isfinite(v) || v < min || v > max)
            throw Fault(
                field, "expected a number from " + Text(min) + " to " + Text(max) + ", got " + Quoted(value));
        return static_cast<float>(v);
    }

    static glm::vec2 Vector(const json& value, const std::string& field) {
        if (!value.is_array() || value.size() != 2)
            throw Fault(field, "expected [x, y], got " + Quoted(value));
        return {Number(value[0], field + "[0]", -1000.0f, 1000.0f),
                Number(value[1], field + "[1]", -1000.0f, 1000.0f)};
    }

    // [r, g, b] or [r, g, b, a] from 0 to 1, or the name of a palette colour.
    glm::vec4 Color(const json& value, const std::string& field) const {
        if (value.is_string()) {
            const auto it = _style.palette.find(value.get<std::string>());
            if (it == _style.palette.end())
                throw Fault(field, "no palette colour is named " + Quoted(value));
            return it->second;
        }
        if (!value.is_array() || value.size() < 3 || value.size() > 4)
            throw Fault(field, "expected [r, g, b, a] (0 to 1) or a palette name, got " + Quoted(value));
        // Starts at 1 so that a colour of three numbers is opaque: [0.2, 0.4, 0.6] gives an alpha
        // of 1.
        glm::vec4 c{1.0f};
        for (std::size_t i = 0; i < value.size(); ++i)
            c[static_cast<int>(i)] = Number(value[i], field + "[" + std::to_string(i) + "]", 0.0f, 1.0f);
        return c;
    }

private:
    // Formats a limit for a message without trailing zeros: "200.000000" becomes "200." and then
    // "200". The decimal point stops the stripping, so the zeros of 200 itself stay, and 0 comes
    // out as "0".
    static std::string Text(float v) {
        std::string s = std::to_string(v);
        s.erase(s.find_last_not_of('0') + 1);
        if (!s.empty() && s.back() == '.')
            s.pop_back();
        return s;
    }
    // A reference, not a copy: ReadStyle makes its Reader before it fills the palette, and Color
    // has to see the entries added since. The style must outlive the Reader.
    const UiStyle& _style;
};

// The match is exact, case included, so "rounded" is a fault. A value that is not a string goes
// straight to the same message.
UiStyle::Shape ShapeOf(const json& value, const std::string& field) {
    if (value.is_string())
        for (std::size_t i = 0; i < kShapeNames.size(); ++i)
            if (value.get<std::string>() == kShapeNames[i])
                return static_cast<UiStyle::Shape>(i);
    throw Fault(field, "expected one of Square, Rounded, Ellipse, Coin, got " + Quoted(value));
}

// The numbers of `value`: at least `least` of them, a whole number of `step`s (a point is two).
std::vector<float> Numbers(const json& value, const std::string& field, std::size_t least, std::size_t step,
                           const char* expected) {
    // For a polygon, `least` is 6 and `step` is 2: six numbers make three points, while seven are
    // refused because the last point would lack its y.
    if (!value.is_array() || value.size() < least || value.size() % step != 0)
        throw Fault(field, std::string("expected ") + expected + ", got " + Quoted(value));
    AtMost(value, kMaxPartNumbers, field);
    std::vector<float> out;
    for (std::size_t i = 0; i < value.size(); ++i)
        out.push_back(Reader::Number(value[i], field + "[" + std::to_string(i) + "]", -1000.0f, 1000.0f));
    return out;
}

// Pairs up the first 2 * `count` numbers, which the caller must have made sure exist, and ignores
// the rest. For a circle [0, 0, 0.5] with a count of 1 this gives the centre (0, 0) and leaves the
// radius to the caller.
std::vector<glm::vec2> Points(const std::vector<float>& numbers, std::size_t count) {
    std::vector<glm::vec2> points;
    for (std::size_t i = 0; i < count; ++i)
        points.push_back({numbers[2 * i], numbers[2 * i + 1]});
    return points;
}

// The shape keys come first, each counted in `kinds`. The radius and stroke rules come after them
// because they depend on which kind was found.
UiStyle::IconPart ReadIconPart(const json& p, const std::string& field) {
    Reader::OnlyKnown(p, field, {"circle", "arc", "rect", "polygon", "line", "radius", "stroke", "cut"});
    using Kind = UiStyle::IconPart::Kind;
    UiStyle::IconPart part;
    int kinds = 0;
    if (p.contains("circle")) {
        const std::vector<float> n = Numbers(p["circle"], field + ".circle", 3, 3, "[x, y, radius]");
        // Numbers only asks for a multiple of three, so six or nine would get this far; the exact
        // count is checked here. The arc and the rectangle below do the same.
        if (n.size() != 3)
            throw Fault(field + ".circle", "expected [x, y, radius], got " + Quoted(p["circle"]));
        part.kind = Kind::Circle;
        part.points = Points(n, 1);
        part.radius = n[2];
        ++kinds;
    }
    if (p.contains("arc")) {
        const std::vector<float> n = Numbers(p["arc"], field + ".arc", 5, 5, "[x, y, radius, from, to]");
        if (n.size() != 5)
            throw Fault(field + ".arc", "expected [x, y, radius, from, to], got " + Quoted(p["arc"]));
        part.kind = Kind::Arc;
        part.points = Points(n, 1);
        part.radius = n[2];
        part.degrees = {n[3], n[4]};
        ++kinds;
    }
    if (p.contains("rect")) {
        const std::vector<float> n = Numbers(p["rect"], field + ".rect", 4, 4, "[left, bottom, right, top]");
        // The corners must be in order and the area not empty: [0.5, 0, 0.5, 1] has no width and
        // is refused.
        if (n.size() != 4 || !(n[2] > n[0]) || !(n[3] > n[1]))
            throw Fault(field + ".rect", "expected [left, bottom, right, top], got " + Quoted(p["rect"]));
        part.kind = Kind::Rect;
        part.points = Points(n, 2);
        ++kinds;
    }
    if (p.contains("polygon")) {
        part.kind = Kind::Polygon;
        const std::vector<float> n =
            Numbers(p["polygon"], field + ".polygon", 6, 2, "[x, y, x, y, ...] of three points or more");
        part.points = Points(n, n.size() / 2);
        ++kinds;
    }
    if (p.contains("line")) {
        part.kind = Kind::Line;
        const std::vector<float> n =
            Numbers(p["line"], field + ".line", 4, 2, "[x, y, x, y, ...] of two points or more");
        part.points = Points(n, n.size() / 2);
        ++kinds;
    }
    // Catches both a part with no shape (0) and one with several. With two shape keys the later
    // would have overwritten fields of the earlier, so the part cannot be used.
    if (kinds != 1)
        throw Fault(field, "expected one of circle, arc, rect, polygon, line, got " + Quoted(p));
    if (p.contains("radius")) {
        // A circle and an arc carry their radius in their own list; a separate field would
        // overwrite it.
        if (part.kind != Kind::Rect)
            throw Fault(field + ".radius", "only a rect has a corner radius");
        part.radius = Reader::Number(p["radius"], field + ".radius", 0.0f, 1.0f);
    }
    if (p.contains("stroke"))
        part.stroke = Reader::Number(p["stroke"], field + ".stroke", 0.0f, 2.0f);
    // The stroke defaults to 0, so leaving it out fails here as well. For the other kinds 0 is
    // valid and means filled.
    if ((part.kind == Kind::Arc || part.kind == Kind::Line) && !(part.stroke > 0.0f))
        throw Fault(field + ".stroke", "an arc or a line needs a stroke width above 0");
    if (p.contains("cut")) {
        if (!p["cut"].is_boolean())
            throw Fault(field + ".cut", "expected true or false, got " + Quoted(p["cut"]));
        part.cut = p["cut"].get<bool>();
    }
    return part;
}

// Each icon on its own: a fault in one is logged and leaves only that one out.
void ReadIcons(const json& icons, UiStyle& style, std::string_view file) {
    // These two checks stand outside the try below, so a section of the wrong type or with too
    // many icons is a fault of the whole style, not of one icon.
    if (!icons.is_object())
        throw Fault("icons", "expected an object of named icons, got " + Quoted(icons));
    AtMost(icons, kMaxIcons, "icons");
    for (const auto& [name, parts] : icons.items()) {
        const std::string field = "icons." + name;
        try {
            if (!parts.is_array() || parts.empty())
                throw Fault(field, "expected a list of parts, got " + Quoted(parts));
            AtMost(parts, kMaxIconParts, field);
            UiStyle::Icon icon;
            for (std::size_t i = 0; i < parts.size(); ++i)
                icon.push_back(ReadIconPart(parts[i], field + "[" + std::to_string(i) + "]"));
            // Stored only once all its parts have been read, so a fault in a later part leaves no
            // half-built icon behind.
            style.icons[name] = std::move(icon);
        } catch (const Fault& fault) {
            Log::Error("UI: {}: {}; the icon \"{}\" is left out", file, fault.what(), name);
        }
    }
}

// Writes into `style` as it goes, so after a Fault it is partly changed and must be thrown away,
// as Parse does. Fields the file does not mention keep the value they came in with.
void ReadStyle(const json& root, UiStyle& style, std::string_view file) {
    Reader::OnlyKnown(root, "", {"palette", "shadow", "button", "textShadow", "icons", "looks"});
    const Reader read(style);
    if (root.contains("palette")) {
        const json& palette = root["palette"];
        if (!palette.is_object())
            throw Fault("palette", "expected an object of named colours, got " + Quoted(palette));
        AtMost(palette, kMaxColours, "palette");
        for (const auto& [name, value] : palette.items()) {
            // Color would accept a name here, but whether it was found would depend on which
            // entries had already been added, so palette entries must be given as numbers.
            if (value.is_string())
                throw Fault("palette." + name, "expected [r, g, b, a] (0 to 1), got " + Quoted(value));
            style.palette[name] = read.Color(value, "palette." + name);
        }
    }
    if (root.contains("shadow")) {
        const json& s = root["shadow"];
        Reader::OnlyKnown(s, "shadow", {"offset", "softness", "color"});
        if (s.contains("offset"))
            style.shadow.offset = Reader::Vector(s["offset"], "shadow.offset");
        if (s.contains("softness"))
            style.shadow.softness = Reader::Number(s["softness"], "shadow.softness", 0.0f, 200.0f);
        if (s.contains("color"))
            style.shadow.color = read.Color(s["color"], "shadow.color");
    }
    if (root.contains("button")) {
        const json& b = root["button"];
        Reader::OnlyKnown(b, "button",
                          {"lip", "lipShade", "pressedShade", "disabledSaturation", "disabledAlpha"});
        UiStyle::ButtonLook& look = style.button;
        // Reads one optional number from 0 to `max`; an absent key leaves the default in `out`.
        const auto number = [&](const char* key, float& out, float max) {
            if (b.contains(key))
                out = Reader::Number(b[key], std::string("button.") + key, 0.0f, max);
        };
        number("lip", look.lip, 200.0f);
        number("lipShade", look.lipShade, 1.0f);
        number("pressedShade", look.pressedShade, 1.0f);
        number("disabledSaturation", look.disabledSaturation, 1.0f);
        number("disabledAlpha", look.disabledAlpha, 1.0f);
    }
    if (root.contains("textShadow")) {
        const json& t = root["textShadow"];
        Reader::OnlyKnown(t, "textShadow", {"offset", "color"});
        if (t.contains("offset"))
            style.textShadow.offset = Reader::Vector(t["offset"], "textShadow.offset");
        if (t.contains("color"))
            style.textShadow.color = read.Color(t["color"], "textShadow.color");
    }
    // Has to come before the looks, which check their icon names against style.icons.
    if (root.contains("icons"))
        ReadIcons(root["icons"], style, file);
    if (root.contains("looks")) {
        const json& looks = root["looks"];
        if (!looks.is_array())
            throw Fault("looks", "expected a list of looks, got " + Quoted(looks));
        AtMost(looks, kMaxLooks, "looks");
        // A list in the file replaces the default looks instead of adding to them. An empty list
        // therefore leaves none, and LookOf then gives each picture the plain square.
        style.looks.clear();
        for (std::size_t i = 0; i < looks.size(); ++i) {
            const std::string field = "looks[" + std::to_string(i) + "]";
            const json& l = looks[i];
            Reader::OnlyKnown(l, field,
                              {"match", "shape", "cornerRadius", "shadow", "outline", "outlineColor", "icon",
                               "iconSize", "iconAt", "iconColor"});
            // Fields left out take the defaults of the Look struct, not those of the default look
            // with the same match: {"match": "coin"} alone is a rounded rectangle with a corner
            // radius of 24, not a coin.
            UiStyle::Look look;
            // Required, because the struct's default is an empty match, which would take every
            // picture and hide the looks after it.
            if (!l.contains("match") || !l["match"].is_string())
                throw Fault(field + ".match",
                            "expected the text a picture's name contains (\"\" for every picture)");
            look.match = l["match"].get<std::string>();
            if (l.contains("shape"))
                look.shape = ShapeOf(l["shape"], field + ".shape");
            if (l.contains("cornerRadius"))
                look.cornerRadius = Reader::Number(l["cornerRadius"], field + ".cornerRadius", 0.0f, 1000.0f);
            if (l.contains("shadow")) {
                if (!l["shadow"].is_boolean())
                    throw Fault(field + ".shadow", "expected true or false, got " + Quoted(l["shadow"]));
                look.shadow = l["shadow"].get<bool>();
            }
            if (l.contains("outline"))
                look.outline = Reader::Number(l["outline"], field + ".outline", 0.0f, 100.0f);
            if (l.contains("outlineColor"))
                look.outlineColor = read.Color(l["outlineColor"], field + ".outlineColor");
            if (l.contains("iconSize"))
                look.iconSize = Reader::Number(l["iconSize"], field + ".iconSize", 0.0f, 4.0f);
            if (l.contains("iconAt"))
                look.iconAt = Reader::Vector(l["iconAt"], field + ".iconAt");
            if (l.contains("iconColor"))
                look.iconColor = read.Color(l["iconColor"], field + ".iconColor");
            if (l.contains("icon")) {
                if (!l["icon"].is_string())
                    throw Fault(field + ".icon", "expected the name of an icon, got " + Quoted(l["icon"]));
                look.icon = l["icon"].get<std::string>();
                // Also reached when the icon exists in the file but ReadIcons left it out for a
                // fault. Only the icon is dropped; the rest of the look is kept.
                if (!look.icon.empty() && !style.icons.contains(look.icon)) {
                    Log::Error("UI: {}: {}.icon: no icon is named \"{}\"; the picture has none", file, field,
                               look.icon);
                    look.icon.clear();
                }
            }
            style.looks.push_back(std::move(look));
        }
    }
}

}  // namespace

// The first look whose match occurs anywhere in the name wins, case included, so specific matches
// must precede general ones. The reference points into `looks` or at a static, so it must not be
// kept across a change of `looks`.
const UiStyle::Look& UiStyle::LookOf(std::string_view picture) const {
    static const Look kPlain{"", Shape::Square, 0.0f, false, 0.0f, glm::vec4(0.0f)};
    // Tested before the loop, since a look with an empty match would otherwise take the empty name
    // too.
    if (picture.empty())
        return kPlain;
    for (const Look& look : looks)
        if (picture.find(look.match) != std::string_view::npos)
            return look;
    return kPlain;
}

// Starts from a face with no lip and no offset, so each state sets only what differs. Shading
// changes the red, green and blue and leaves the alpha alone, except when disabled.
UiStyle::ButtonFace UiStyle::FaceFor(ButtonState state, glm::vec4 color) const {
    ButtonFace face;
    face.color = color;
    switch (state) {
        case ButtonState::None:
            break;
        case ButtonState::Normal:
            face.lip = button.lip;
            // With the default shade of 0.68 a white button gets a lip of (0.68, 0.68, 0.68).
            face.lipColor = glm::vec4(glm::vec3(color) * button.lipShade, color.a);
            break;
        case ButtonState::Pressed:
            // The lip height becomes the face's drop while the lip itself stays 0, so a held
            // button moves down by as much as its lip stood out.
            face.offset = button.lip;
            face.color = glm::vec4(glm::vec3(color) * button.pressedShade, color.a);
            break;
        case ButtonState::Disabled: {
            // The weights add up to 1, so a grey colour keeps its brightness. Pure red gives
            // 0.299, and the default saturation of 0.15 then mixes it to about (0.40, 0.25, 0.25),
            // with an alpha of 0.55.
            const float grey = glm::dot(glm::vec3(color), glm::vec3(0.299f, 0.587f, 0.114f));
            face.color = glm::vec4(glm::mix(glm::vec3(grey), glm::vec3(color), button.disabledSaturation),
                                   color.a * button.disabledAlpha);
            break;
        }
    }
    return face;
}

UiStyle UiStyle::Default() {
    UiStyle style;
    // Must come before the round shapes below: "background" contains "round" and would otherwise
    // be drawn as an ellipse.
    style.looks = {{"background", Shape::Square, 0.0f, false, 0.0f, glm::vec4(0.0f)},
                   {"coin", Shape::Coin, 0.0f, false, 0.0f, glm::vec4(0.0f)}};
    for (const char* round : {"circle", "round", "dot", "ball"})
        style.looks.push_back({round, Shape::Ellipse, 0.0f, false, 0.0f, glm::vec4(0.0f)});
    // The empty match takes whatever is left, so it has to be last.
    style.looks.push_back({"", Shape::Rounded, 24.0f, false, 0.0f, glm::vec4(0.0f)});
    return style;
}

std::optional<UiStyle> UiStyle::Parse(std::string_view text, std::string_view file, std::string& error) {
    // The last argument turns exceptions off: broken JSON comes back as a discarded value, tested
    // next.
    const json root = json::parse(text, nullptr, false);
    if (root.is_discarded()) {
        error = std::string(file) + ": not valid JSON";
        return std::nullopt;
    }
    UiStyle style = Default();
    // Only a Fault is caught, so the readers test a value's type before they take it; a type error
    // from the JSON library would pass through to the caller.
    try {
        ReadStyle(root, style, file);
    } catch (const Fault& fault) {
        error = std::string(file) + ": " + fault.what();
        return std::nullopt;
    }
    return style;
}

UiStyle UiStyle::Load(const Resources& resources) {
    // Looked for first so that having no style file is reported as information, not as an error.
    if (!resources.Find(kFile, ".json")) {
        Log::Info("UI: no {}.json in {}; the UI has its default look", kFile, resources.Root().string());
        return Default();
    }
    const std::optional<std::string> text = resources.LoadText(kFile, ".json");
    if (!text)
        return Default();
    std::string error;
    std::optional<UiStyle> style = Parse(*text, std::string(kFile) + ".json", error);
    if (!style) {
        Log::Error("UI: {}; the UI has its default look", error);
        return Default();
    }
    return std::move(*style);
}

}  // namespace Engine
