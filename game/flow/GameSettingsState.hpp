#pragma once

#include "game/foundation/IState.hpp"

namespace Ostrel::Managers::GameSettingsSystem {

// The player's two switches. A record read from a file that lacks a switch keeps it off; a new
// record has both on.
class GameSettingsState : public SaveServices::IState {
public:
    bool Vibration = false;
    bool Sound = false;
    void DescribeFields(Engine::FieldVisitor& f) override {
        f("Vibration", Vibration);
        f("Sound", Sound);
    }
};

}  // namespace Ostrel::Managers::GameSettingsSystem
