/*
 * Reads a scene's looks from JSON and works out the sky colour, contact shadow and view shake from
 * them. Parse starts from the struct's defaults and overwrites the fields the text gives, with
 * helpers that throw on a wrong type or range; it catches these and returns an error text instead.
 * The lookups afterwards are const and depend only on the fields and their argument. Some of them
 * divide by fields that Parse keeps above zero, so looks filled in by hand must keep to the same
 * ranges.
 */
#include "backends/gl/SceneLooks.hpp"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <numbers>
#include <stdexcept>

namespace Backends {

namespace {

using Json = nlohmann::json;

// Returns nullptr for a missing section, which leaves its defaults in place, and throws if the key
// holds anything but an object. The pointer leads into `root` and is good only as long as that
// lives.
const Json* Section(const Json& root, const char* key) {
    if (!root.contains(key))
        return nullptr;
    const Json& v = root[key];
    if (!v.is_object())
        throw std::runtime_error(std::string("\"") + key + "\" must be an object");
    return &v;
}

// Both bounds are allowed values. The fallback is returned unchecked, and `where` only serves the
// message, as in "fog.start".
float ReadNumber(const Json& section, const std::string& where, const char* key, float fallback, float lo,
                 float hi) {
    if (!section.contains(key))
        return fallback;
    const Json& v = section[key];
    if (!v.is_number())
        throw std::runtime_error("\"" + where + "." + key + "\" must be a number");
    const float f = v.get<float>();
    // The isfinite test is needed because NaN would pass both comparisons.
    if (!std::isfinite(f) || f < lo || f > hi)
        throw std::runtime_error("\"" + where + "." + key + "\" must lie between " + std::to_string(lo) +
                                 " and " + std::to_string(hi));
    return f;
}

// Works as ReadNumber does, with the same bounds applied to each of the three values.
glm::vec3 ReadTriple(const Json& section, const std::string& where, const char* key, glm::vec3 fallback,
                     float lo, float hi) {
    if (!section.contains(key))
        return fallback;
    const Json& v = section[key];
    const bool ok = v.is_array() && v.size() == 3 &&
                    std::all_of(v.begin(), v.end(), [](const Json& x) { return x.is_number(); });
    if (!ok)
        throw std::runtime_error("\"" + where + "." + key + "\" must be three numbers");
    glm::vec3 out;
    for (int i = 0; i < 3; ++i) {
        out[i] = v[static_cast<std::size_t>(i)].get<float>();
        if (!std::isfinite(out[i]) || out[i] < lo || out[i] > hi)
            throw std::runtime_error("\"" + where + "." + key + "\" must have values between " +
                                     std::to_string(lo) + " and " + std::to_string(hi));
    }
    return out;
}

// `index` is zero-based and names the entry in messages, as in "surfaces[2].scale". Only the
// picture is required; the other fields keep the Surface defaults.
SceneLooks::Surface ReadSurface(const Json& v, std::size_t index) {
    const std::string where = "surfaces[" + std::to_string(index) + "]";
    if (!v.is_object())
        throw std::runtime_error("\"" + where + "\" must be an object");
    SceneLooks::Surface s;
    if (!v.contains("picture") || !v["picture"].is_string() || v["picture"].get<std::string>().empty())
        throw std::runtime_error("\"" + where +
                                 ".picture\" (the material picture it applies to) is required");
    s.picture = v["picture"].get<std::string>();
    // A "kind" that is no string makes value() throw the JSON library's own exception, which Parse
    // catches like the others.
    const std::string kind = v.value("kind", std::string("none"));
    if (kind == "skin")
        s.kind = SceneLooks::SurfaceKind::Skin;
    else if (kind == "gloss")
        s.kind = SceneLooks::SurfaceKind::Gloss;
    else if (kind != "none")
        throw std::runtime_error("\"" + where + ".kind\": \"" + kind + "\" is none of skin, gloss, none");
    s.detail = ReadNumber(v, where, "detail", s.detail, 0.0f, 1.0f);
    s.scale = ReadNumber(v, where, "scale", s.scale, 0.01f, 100.0f);
    s.shine = ReadNumber(v, where, "shine", s.shine, 0.0f, 2.0f);
    return s;
}

}  // namespace

// Nothing partly read gets out: the first problem ends the reading, and the looks built so far are
// dropped.
std::optional<SceneLooks> SceneLooks::Parse(std::string_view text, std::string& error) {
    try {
        const Json root = Json::parse(text);
        if (!root.is_object())
            throw std::runtime_error("the looks must be one object");
        SceneLooks looks;
        if (const Json* sky = Section(root, "sky")) {
            // The horizon must be read first, since zenith and below fall back to it: a sky that
            // gives only "horizon" gets that one colour all over instead of a mix with the default
            // blue.
            looks.horizon = ReadTriple(*sky, "sky", "horizon", looks.horizon, 0.0f, 1.0f);
            looks.zenith = ReadTriple(*sky, "sky", "zenith", looks.horizon, 0.0f, 1.0f);
            looks.below = ReadTriple(*sky, "sky", "below", looks.horizon, 0.0f, 1.0f);
        }
        if (const Json* fog = Section(root, "fog")) {
            looks.fogStart = ReadNumber(*fog, "fog", "start", looks.fogStart, 0.0f, 1e5f);
            looks.fogEnd = ReadNumber(*fog, "fog", "end", looks.fogEnd, 0.0f, 1e5f);
            looks.fogMost = ReadNumber(*fog, "fog", "most", looks.fogMost, 0.0f, 1.0f);
            // Compares the final values, defaults included: a file that sets only "start": 400
            // fails, because the end is still 300. Equal values fail too.
            if (!(looks.fogEnd > looks.fogStart))
                throw std::runtime_error("\"fog.end\" must lie beyond \"fog.start\"");
        }
        if (const Json* light = Section(root, "light")) {
            const glm::vec3 d = ReadTriple(*light, "light", "direction", looks.lightDirection, -1e3f, 1e3f);
            // Must come before normalize, which would divide by a length of zero.
            if (glm::length(d) < 1e-6f)
                throw std::runtime_error("\"light.direction\" must not be zero");
            looks.lightDirection = glm::normalize(d);
            looks.ambient = ReadNumber(*light, "light", "ambient", looks.ambient, 0.0f, 1.0f);
        }
        if (root.contains("surfaces")) {
            const Json& list = root["surfaces"];
            if (!list.is_array())
                throw std::runtime_error("\"surfaces\" must be a list");
            for (std::size_t i = 0; i < list.size(); ++i)
                looks.surfaces.push_back(ReadSurface(list[i], i));
        }
        if (const Json* shadow = Section(root, "contactShadow")) {
            if (!shadow->contains("tag") || !(*shadow)["tag"].is_string())
                throw std::runtime_error(
                    "\"contactShadow.tag\" (the tag of the object that casts it) is required");
            looks.shadowTag = (*shadow)["tag"].get<std::string>();
            looks.shadowRadius =
                ReadNumber(*shadow, "contactShadow", "radius", looks.shadowRadius, 0.0f, 100.0f);
            looks.shadowOpacity =
                ReadNumber(*shadow, "contactShadow", "opacity", looks.shadowOpacity, 0.0f, 1.0f);
            // The lower limit of 0.01 keeps the division in ShadowAt away from zero; "seconds" has
            // the same limit for ShakeAt.
            looks.shadowFadeHeight =
                ReadNumber(*shadow, "contactShadow", "fadeHeight", looks.shadowFadeHeight, 0.01f, 1000.0f);
        }
        if (const Json* shake = Section(root, "shake")) {
            looks.shakeStrength = ReadNumber(*shake, "shake", "strength", looks.shakeStrength, 0.0f, 10.0f);
            looks.shakeSeconds = ReadNumber(*shake, "shake", "seconds", looks.shakeSeconds, 0.01f, 5.0f);
            looks.shakeFrequency =
                ReadNumber(*shake, "shake", "frequency", looks.shakeFrequency, 0.1f, 100.0f);
        }
        return looks;
    } catch (const std::exception& e) {
        error = e.what();
        return std::nullopt;
    }
}

// With several entries for one picture, the first in the list wins. The pointer leads into
// `surfaces`, so it is lost when that list changes or the looks go away.
const SceneLooks::Surface* SceneLooks::FindSurface(std::string_view picture) const {
    if (picture.empty())
        return nullptr;
    for (const Surface& s : surfaces)
        if (s.picture == picture)
            return &s;
    return nullptr;
}

glm::vec3 SceneLooks::SkyAt(float elevation) const {
    const float quarter = std::numbers::pi_v<float> * 0.5f;
    if (elevation >= 0.0f) {
        // The haze near the horizon thins quickly, the deep colour fills the rest.
        const float t = std::sqrt(std::clamp(elevation / quarter, 0.0f, 1.0f));
        return glm::mix(horizon, zenith, t);
    }
    // The full `below` colour is reached 31.5 degrees down (0.35 of 90). Both branches give the
    // plain horizon colour at 0, so no seam shows there.
    const float t = std::clamp(-elevation / (quarter * 0.35f), 0.0f, 1.0f);
    return glm::mix(horizon, below, t);
}

glm::vec2 SceneLooks::ShadowAt(float height) const {
    // A height below the ground counts as 0, and beyond shadowFadeHeight nothing changes any more.
    // With the defaults the result goes from diameter 1 and opacity 0.5 on the ground to 1.6 and
    // 0.15, so the shadow never fades out fully.
    const float t = std::clamp(height / shadowFadeHeight, 0.0f, 1.0f);
    return {shadowRadius * 2.0f * (1.0f + 0.6f * t), shadowOpacity * (1.0f - 0.7f * t)};
}

glm::vec2 SceneLooks::ShakeAt(double age) const {
    // Written as !(age >= 0.0) so that a NaN age gives no movement either.
    if (!(age >= 0.0) || age >= shakeSeconds || shakeStrength <= 0.0f)
        return glm::vec2(0.0f);
    const float t = static_cast<float>(age);
    // Falls from 1 to 0 over the shake and is squared below, so the swing dies away smoothly:
    // halfway through, a strength of 0.2 has a reach of 0.2 * 0.25 = 0.05.
    const float left = 1.0f - t / shakeSeconds;
    const float phase = 2.0f * std::numbers::pi_v<float> * shakeFrequency * t;
    // Sideways the most, a little up and down out of step with it, so it never swings along one line.
    return shakeStrength * left * left * glm::vec2(std::sin(phase), 0.6f * std::sin(1.7f * phase + 1.3f));
}

}  // namespace Backends
