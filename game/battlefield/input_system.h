#pragma once
// The pointer going down. In a battle (preparation running) a touch on a board slot that holds a
// monster picks it up: the input entity gets DragAndDropUnitComponent and TouchEvent, the
// monster is detached from its slot with its agent and body collider off, and the log says
// "StartDrag, <entity>". Then every interface object under the pointer is written to the log
// ("Hit <name>", a warning); a hub card (tag "Card") starts a card drag (DragWaitEvent, 0.4 s to
// become a drag) while the collection is open, and opens the collection while it is closed.
// A release in the same frame removes TouchEvent again; the drag system then puts the monster
// back (DragAndDropUnitSystem).
#include "ecs/ecs.hpp"
#include "game/battlefield/components.h"
#include "game/core/components.h"
#include "game/core/game_state.h"
#include "game/core/interface_component.h"

namespace engine {
class SceneObject;
}

namespace game {

class InputSystem : public ecs::System {
public:
    ecs::WorldRef world{this};
    ecs::SharedRef<GameState> state{this};
    ecs::FilterRef<ecs::Inc<InputComponent>> inputEntities{this};
    ecs::FilterRef<ecs::Inc<TouchEvent>> touches{this};
    ecs::PoolRef<InputComponent> inputs{this};
    ecs::PoolRef<TouchEvent> touchEvents{this};
    ecs::PoolRef<DragAndDropUnitComponent> drags{this};
    ecs::PoolRef<Movable> movables{this};
    ecs::PoolRef<ViewComponent> views{this};
    ecs::PoolRef<DragWaitEvent> dragWaits{this};
    ecs::PoolRef<InterfaceComponent> interfaces{this};

    static constexpr float kCardDragDelay = 0.4f;  // seconds a card press waits to become a drag

    void Run() override;

private:
    void PickUpUnit(int inputEntity);
    void HitInterface(int inputEntity);
    void PressCard(engine::SceneObject& card);
};

}  // namespace game
