#include "game/foundation/RoadConfig.hpp"

#include <spdlog/fmt/fmt.h>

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
    if (!(value > 0.0f))
        throw Engine::FieldError(fmt::format("{} must be positive (it is {}): {}", name, value, why));
}
}  // namespace

void RoadConfig::Validate() const {
    RequireNotNegative("startPosition", startPosition);
    RequirePositive("mainForwardSpeed", mainForwardSpeed, "the player would never reach the end of the road");
    RequirePositive("finishForwardSpeed", finishForwardSpeed,
                    "the player would never reach the end of the final path");
    RequireNotNegative("slowMoDurationSec", slowMoDurationSec);
    RequirePositive("slowMoTimeScale", slowMoTimeScale, "the race bar's drain is divided by it");
    RequireNotNegative("tapPower", tapPower);
    RequireNotNegative("tapResist", tapResist);
}

}  // namespace Ostrel::Data
