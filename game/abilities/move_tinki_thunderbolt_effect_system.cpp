#include "game/abilities/move_tinki_thunderbolt_effect_system.h"

#include <algorithm>

#include "engine/scene/scene_object.h"

namespace game {

void MoveTinkiThunderboltEffectSystem::Run() {
    for (ecs::Entity bolt : bolts) {
        ThunderboltComponent& t = thunderbolts->Get(bolt);
        for (TinkiThunderboltEffect& effect : t.ThunderboltEffects) {
            if (effect.isMoved) continue;
            // An effect without an instance (its template was not set) has nothing to show.
            if (effect.Object) effect.Object->transform().setPosition(effect.Destination);
            effect.isMoved = true;
        }
        std::erase_if(t.ThunderboltEffects,
                      [](const TinkiThunderboltEffect& e) { return e.isMoved && !e.Object; });
        if (t.ThunderboltEffects.empty() && t.isCausedDamage) world->DelEntity(bolt);
    }
}

}  // namespace game
