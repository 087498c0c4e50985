#include "game/abilities/move_tinki_thunderbolt_effect_system.h"

#include "engine/scene/scene_object.h"

namespace game {

void MoveTinkiThunderboltEffectSystem::Run() {
    for (ecs::Entity bolt : bolts)
        for (TinkiThunderboltEffect& effect : thunderbolts->Get(bolt).ThunderboltEffects) {
            if (effect.isMoved) continue;
            // An effect without an instance (its template was not set) has nothing to show.
            if (effect.Object) effect.Object->transform().setPosition(effect.Destination);
            effect.isMoved = true;
        }
}

}  // namespace game
