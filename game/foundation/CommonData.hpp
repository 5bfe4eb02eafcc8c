#pragma once

#include "engine/core/Fields.hpp"

namespace Ostrel::Data {

// Global switches and economy values of the data set (data/config/CommonData.json).
struct CommonData {
    // The game does not read it: the start window's purchase switch is the settings manager's own.
    bool isPurchaseEnabled = false;
    // Master switch of adverts: off means no interstitials and no advert buttons.
    bool isAdsEnabled = false;
    // Coins for one random skin in the shop...
    int skinCost = 0;
    // ...and what each skin bought so far adds to that price (0: every skin costs the same).
    int skinCostStep = 0;
    // Hit points at the start of every attempt.
    int heroHealth = 3;
    // Seconds of game time after a hit during which a further obstacle takes no life (0: every
    // obstacle touched takes one). A row of obstacles met at once then costs one life, not the run.
    float hitGraceSeconds = 0.0f;

    void DescribeFields(Engine::FieldVisitor& f);
    void Validate() const;
};

}  // namespace Ostrel::Data
