#pragma once

#include "game/foundation/IState.hpp"

// Whether the first level's tutorial has been completed.
class TutorialState : public Ostrel::SaveServices::IState {
public:
    bool IsPassed = false;
    void DescribeFields(Engine::FieldVisitor& f) override { f("IsPassed", IsPassed); }
};
