/*
 * Holds the one saved field of the level progression and brings a number below 1 back into range.
 */
#pragma once

#include "game/foundation/IState.hpp"

// The number of the level to play next, counted from 1.
class LevelState : public Ostrel::SaveServices::IState {
public:
    int CurrentLevel = 1;
    void DescribeFields(Engine::FieldVisitor& f) override { f("CurrentLevel", CurrentLevel); }
    void KeepInRange(std::vector<std::string>& mended) override {
        if (CurrentLevel < 1) {
            // The message is built before the value is replaced, so a saved 0 is reported as 0 and
            // then becomes 1.
            mended.push_back("field \"CurrentLevel\": " + std::to_string(CurrentLevel) +
                             " is below 1; level 1 is played");
            CurrentLevel = 1;
        }
    }
};
