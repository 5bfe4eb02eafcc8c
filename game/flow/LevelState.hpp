#pragma once

#include "game/foundation/IState.hpp"

// The number of the level to play next, counted from 1.
class LevelState : public Ostrel::SaveServices::IState {
public:
    int CurrentLevel = 1;
    void DescribeFields(Engine::FieldVisitor& f) override { f("CurrentLevel", CurrentLevel); }
};
