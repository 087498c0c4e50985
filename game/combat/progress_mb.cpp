#include "game/combat/progress_mb.h"

#include <fmt/core.h>

#include <stdexcept>

#include "engine/scene/scene.h"
#include "engine/ui/widgets.h"

namespace game {

void ProgressMB::Init(ecs::World& world, GameState& state) {
    _world = &world;
    _state = &state;
}

void ProgressMB::UpdateHealth(float ourHealth, float enemyHealth) {
    if (!_slider || !_ourHealthAmount || !_enemyHealthAmount)
        throw std::runtime_error(fmt::format(
            "ProgressMB on '{}' (scene {}): _slider, _ourHealthAmount and _enemyHealthAmount must "
            "all be set in the interface",
            object().name(), scene().name()));
    _ourHealthAmount->text = fmt::format("{}", ourHealth);
    _enemyHealthAmount->text = fmt::format("{}", enemyHealth);
    const float total = ourHealth + enemyHealth;
    // Both bases at 0 (or health that cancels out) has no share: show the bar evenly split.
    _currentAmonut = total != 0 ? ourHealth / total : 0.5f;
    _slider->value = _currentAmonut;
}

}  // namespace game
