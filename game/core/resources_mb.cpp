/*
 * Shows a gold amount in one of two text widgets. Init must come first, as it stores the state
 * that both updates read. Each update then passes its own widget and amount to Show, which does
 * the checks and the writing.
 */
#include "game/core/resources_mb.h"

#include <fmt/core.h>

#include <stdexcept>
#include <string>

#include "engine/scene/scene.h"
#include "engine/ui/widgets.h"
#include "game/core/game_state.h"
#include "game/core/interface_component.h"

namespace game {

namespace {
void Show(ResourcesMB& self, GameState* state, engine::Text* text, const char* field, int gold) {
    if (!state)
        throw std::runtime_error(fmt::format(
            "ResourcesMB on '{}' (scene {}): Init has not run; the interface set-up calls it",
            self.object().name(), self.scene().name()));
    if (!text)
        throw std::runtime_error(
            fmt::format("ResourcesMB on '{}' (scene {}): {} is not set; "
                        "point it at the coin counter's text widget",
                        self.object().name(), self.scene().name(), field));
    text->text = std::to_string(gold);
}
}  // namespace

void ResourcesMB::Init(ecs::World& world, GameState& state) {
    _world = &world;
    _state = &state;
    _interfacePool = &world.GetPool<InterfaceComponent>();
}

void ResourcesMB::UpdatePlayerCoinAmount() {
    // Arguments are evaluated before Show can check them, so a null state is guarded here; the
    // substitute 0 is never displayed, because Show then throws.
    Show(*this, _state, _playerCoinAmount, "_playerCoinAmount",
         _state ? _state->GetPlayerGold() : 0);
}

void ResourcesMB::UpdateEnemyCoinAmount() {
    Show(*this, _state, _enemyCoinAmount, "_enemyCoinAmount", _state ? _state->GetEnemyGold() : 0);
}

}  // namespace game
