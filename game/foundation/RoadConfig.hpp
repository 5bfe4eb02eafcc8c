#pragma once

#include "engine/core/Fields.hpp"

namespace Ostrel::Data {

// Movement, slow motion and race values (data/config/RoadConfig.json). The movement values are copied
// into the player at every level load.
class RoadConfig {
public:
    float GetStartPosition() const { return startPosition; }
    float GetMainForwardSpeed() const { return mainForwardSpeed; }
    float GetFinishForwardSpeed() const { return finishForwardSpeed; }
    float GetSlowMoDurationSec() const { return slowMoDurationSec; }
    float GetSlowMoTimeScale() const { return slowMoTimeScale; }
    float GetTapPower() const { return tapPower; }
    float GetTapResist() const { return tapResist; }

    void DescribeFields(Engine::FieldVisitor& f);
    void Validate() const;

    // The bounds that Validate keeps the values in.
    static constexpr float MaxStartPosition = 10.0f;
    static constexpr float MinMainSpeed = 0.5f;
    static constexpr float MinFinishSpeed = 0.5f;
    static constexpr float MaxSpeed = 20.0f;

    // Road distance at which the player starts.
    float startPosition = 2.0f;
    // A file without it plays at the speed the shipped levels are laid out for, not at a crawl.
    float mainForwardSpeed = 4.0f;
    float finishForwardSpeed = 2.0f;
    // Real-time seconds of slow motion between the main road and the race.
    float slowMoDurationSec = 1.5f;
    float slowMoTimeScale = 0.2f;
    // Race bar fill added by one tap.
    float tapPower = 0.1f;
    // Race bar fill lost per physics step, before the division by the time scale.
    float tapResist = 0.005f;
};

}  // namespace Ostrel::Data
