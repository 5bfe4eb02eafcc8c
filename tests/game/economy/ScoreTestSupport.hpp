#pragma once

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "../flow/FlowTestSupport.hpp"
#include "game/economy/CurrencyManager.hpp"
#include "game/economy/ScoreManager.hpp"

namespace ScoreTest {

using Ostrel::Managers::CurrencySystem::CurrencyManager;
using Ostrel::Managers::ScoreSystem::ScoreManager;

// The flow services plus the score and the currency wired as in the game scene, with the combo data
// given here (the exchange rate is read from it at the moment of paying, so tests may change it).
struct ScoreWorld : FlowTest::FlowWorld {
    std::shared_ptr<Ostrel::Data::ComboConfig> combo = std::make_shared<Ostrel::Data::ComboConfig>();
    ScoreManager* score = nullptr;
    CurrencyManager* currency = nullptr;
    std::vector<std::string> events;  // the score events, in the order raised

    explicit ScoreWorld(const std::string& name, int hairCountToCombo = 3, int exchangeRate = 10,
                        bool fresh = true)
        : FlowWorld(name, fresh) {
        combo->hairValue = 50;
        combo->hairCountToCombo = hairCountToCombo;
        combo->exchangeRate = exchangeRate;
    }

    // Builds the scene and runs its first frame, so that every component has started.
    void Begin() {
        Start();
        Engine::Runtime& rt = *runtime;
        rt.FindObjectOfType<Ostrel::Data::DataManager>()->comboConfig =
            Engine::Asset<Ostrel::Data::ComboConfig>(combo, "test/combo");
        currency = rt.FindObjectOfType<CurrencyManager>();
        currency->loadingManager = loading;
        currency->gameManager = game;
        score = &game->GetGameObject().AddComponent<ScoreManager>();
        score->levelManager = levels;
        score->currencyManager = currency;
        score->TotalScoreUpdatedEvent += [this] { events.push_back("total"); };
        score->CurrentScoreUpdatedEvent += [this] { events.push_back("current"); };
        score->ComboUpdatedEvent += [this] { events.push_back("combo"); };
        Step(0.0);
    }
};

}  // namespace ScoreTest
