/*
 * Maps the road's movement, slow-motion and race values to named fields and checks them against
 * fixed bounds. Validate takes the values in the order in which they are described and throws at
 * the first one out of bounds, so several bad values are reported one at a time. It changes
 * nothing: a bad value is refused, not clamped.
 */
#include "game/foundation/RoadConfig.hpp"

#include <spdlog/fmt/fmt.h>

#include "game/foundation/DataRanges.hpp"

namespace Ostrel::Data {

void RoadConfig::DescribeFields(Engine::FieldVisitor& f) {
    f("startPosition", startPosition);
    f("mainForwardSpeed", mainForwardSpeed);
    f("finishForwardSpeed", finishForwardSpeed);
    f("slowMoDurationSec", slowMoDurationSec);
    f("slowMoTimeScale", slowMoTimeScale);
    f("tapPower", tapPower);
    f("tapResist", tapResist);
}

namespace {
void RequireNotNegative(const char* name, float value) {
    if (value < 0.0f)
        throw Engine::FieldError(fmt::format("{} must not be negative (it is {})", name, value));
}
void RequirePositive(const char* name, float value, const char* why) {
    // Written as a negated comparison so that NaN, for which value > 0 is false, is refused
    // together with zero and negative values.
    if (!(value > 0.0f))
        throw Engine::FieldError(fmt::format("{} must be positive (it is {}): {}", name, value, why));
}
}  // namespace

// Speeds are world units a second. Hairs stand at least 0.4 apart on the shipped roads; a tool faster
// than MaxSpeed passes more than one of them between two physics steps. Slower than MinMainSpeed, the
// longest shipped road (218) takes more than seven minutes of holding the touch.
void RoadConfig::Validate() const {
    RequireNotNegative("startPosition", startPosition);
    RequireAtMost("startPosition", startPosition, MaxStartPosition,
                  "the player starts this far along the main road, and the shortest road is 30 long");
    RequirePositive("mainForwardSpeed", mainForwardSpeed, "the player would never reach the end of the road");
    // Zero and negative speeds were refused just above with their own message, so this one is left
    // for speeds that do move but too slowly, such as 0.3 against the minimum of 0.5.
    RequireAtLeast("mainForwardSpeed", mainForwardSpeed, MinMainSpeed,
                   "a level would take longer than anyone plays one");
    RequireAtMost("mainForwardSpeed", mainForwardSpeed, MaxSpeed,
                  "the tool would pass hairs between two steps");
    RequirePositive("finishForwardSpeed", finishForwardSpeed,
                    "the player would never reach the end of the final path");
    RequireAtLeast("finishForwardSpeed", finishForwardSpeed, MinFinishSpeed,
                   "the final path would take minutes to run");
    RequireAtMost("finishForwardSpeed", finishForwardSpeed, MaxSpeed,
                  "the tool would pass the gates between two steps");
    RequireNotNegative("slowMoDurationSec", slowMoDurationSec);
    RequireAtMost("slowMoDurationSec", slowMoDurationSec, 60.0f, "the race lasts this many real seconds");
    // Zero has to be refused because of the division. With the defaults a step drains 0.005 / 0.2
    // = 0.025 of the bar, and a smaller scale drains it faster.
    RequirePositive("slowMoTimeScale", slowMoTimeScale, "the race bar's drain is divided by it");
    RequireAtMost("slowMoTimeScale", slowMoTimeScale, 1.0f, "slow motion cannot be faster than play");
    RequireNotNegative("tapPower", tapPower);
    RequireAtMost("tapPower", tapPower, 1.0f, "one tap adds at most the whole race bar");
    RequireNotNegative("tapResist", tapResist);
    RequireAtMost("tapResist", tapResist, 1.0f, "a step drains at most the whole race bar");
}

}  // namespace Ostrel::Data
