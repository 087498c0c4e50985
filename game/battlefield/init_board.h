#pragma once
// Battle set-up, step 2 (initialisation only): the board entity, a ViewComponent on the first
// active object carrying BoardRagMB; GameState.BoardEntity names it. The board's direct
// children are its slots (layer "Place"): empty without a child, holding a unit whose root is
// its child otherwise. A scene without a board gets no board entity (buying cannot work there).
#include "ecs/ecs.hpp"
#include "game/core/components.h"
#include "game/core/game_state.h"

namespace game {

class InitBoard : public ecs::System {
public:
    ecs::WorldRef world{this};
    ecs::SharedRef<GameState> state{this};
    ecs::PoolRef<ViewComponent> views{this};

    void Init() override;
};

}  // namespace game
