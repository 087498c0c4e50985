#pragma once
// The battle progress bar: the health of the player's base and of the enemy base as two numbers,
// and one slider (0 to 1) with the player's share of the total.
#include "ecs/ecs.hpp"
#include "engine/content/fields.h"
#include "engine/content/template.h"
#include "engine/scene/script.h"
#include "engine/scene/transform.h"
#include "engine/ui/widgets.h"

namespace game {

class GameState;

class ProgressMB : public engine::Script {
public:
    engine::Slider* _slider = nullptr;           // editor: the share slider, range 0 to 1
    engine::Text* _ourHealthAmount = nullptr;    // editor: the player's base health text
    engine::Text* _enemyHealthAmount = nullptr;  // editor: the enemy base health text
    float _currentAmonut = 0;                    // the share last shown

    static void Fields(engine::FieldList<ProgressMB>& f) {
        f("_slider", &ProgressMB::_slider)("_ourHealthAmount", &ProgressMB::_ourHealthAmount)(
            "_enemyHealthAmount", &ProgressMB::_enemyHealthAmount);
    }

    // Called once by the interface set-up.
    void Init(ecs::World& world, GameState& state);
    // Shows both numbers (shortest float form: "30", "7.5") and the share
    // ourHealth / (ourHealth + enemyHealth); with no health on either side the bar shows an
    // even 0.5. Widgets that are not set are an error naming this object.
    void UpdateHealth(float ourHealth, float enemyHealth);

private:
    ecs::World* _world = nullptr;
    GameState* _state = nullptr;
};

}  // namespace game
