#pragma once
// Turns a held press on a card widget of the collection view (a DragWaitEvent from the input
// system) into a card drag (a DragCardEvent) once the press has lasted its hold time; a press
// released sooner was a tap or a swipe and starts nothing. A card whose origin is the deck area
// (tag "Deck") starts at once. Starting a drag sets GameState.isDrag, stops the collection
// scrolling, lifts the card over both panels (last child of CollectionMenu, world position
// kept), lets rays pass through it and shrinks it to 0.8 over 0.2 s.
#include "ecs/ecs.hpp"
#include "game/battlefield/components.h"
#include "game/core/interface_component.h"
#include "game/hub/components.h"

namespace game {

class GameState;

class DragWaitSystem : public ecs::System {
public:
    ecs::SharedRef<GameState> state{this};
    ecs::WorldRef world{this};
    ecs::FilterRef<ecs::Inc<DragWaitEvent>> waits{this};
    ecs::FilterRef<ecs::Inc<DragCardEvent>> drags{this};
    ecs::PoolRef<DragWaitEvent> waitPool{this};
    ecs::PoolRef<DragCardEvent> dragPool{this};
    ecs::PoolRef<InterfaceComponent> interfacePool{this};

    void Run() override;

private:
    void StartDrag(ecs::Entity waitEntity);
    // Ends every pending wait (the one that became a drag included): one press makes at most
    // one drag, and a wait left behind would start a stale card on a later press.
    void EndAllWaits();
};

}  // namespace game
