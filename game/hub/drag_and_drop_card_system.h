#pragma once
// Moves the dragged card widget of the collection view under the finger (marking the deck slot
// it is over) and, on release, decides what the drop means from the interface objects under
// the pointer, front-most first:
//   - a deck slot (tag "Holder"): DragInDeck puts the card there, trading places with a card
//     already in it (deck to deck moves only widgets; collection to deck changes the data);
//   - the collection drop zone (tag "Collection"): DragInCollection takes a deck card back
//     into the collection (a collection card just goes home);
//   - the deck area (tag "Deck"): the card goes back where it came from;
//   - anything else: the card goes back for the moment and the next object is looked at.
// Every release then saves the collection and the deck, lets the collection scroll again and
// settles the card back to scale 1 over 0.2 s; GameState.isDrag clears when that ends.
#include "ecs/ecs.hpp"
#include "engine/core/math.h"
#include "game/battlefield/components.h"
#include "game/core/interface_component.h"
#include "game/hub/components.h"

namespace game {

class GameState;
class CardInfo;

class DragAndDropCardSystem : public ecs::System {
public:
    ecs::SharedRef<GameState> state{this};
    ecs::WorldRef world{this};
    ecs::FilterRef<ecs::Inc<DragCardEvent>> drags{this};
    ecs::PoolRef<DragCardEvent> dragPool{this};
    ecs::PoolRef<InputComponent> inputPool{this};
    ecs::PoolRef<InterfaceComponent> interfacePool{this};

    void Run() override;

private:
    void Release(ecs::Entity dragEntity);
    // `slot` is the deck slot under the pointer; the event's DefaultParent is the card's origin.
    void DragInDeck(engine::SceneObject& slot, ecs::Entity dragEntity);
    // `zone` is the collection drop zone under the pointer.
    void DragInCollection(engine::SceneObject& zone, ecs::Entity dragEntity);
    // The collection background for the current number of collection cards.
    void UpdateCollection();
    // The pointer's interface hits, front-most first, through the input entity's raycaster.
    std::vector<engine::SceneObject*> RaycastAtPointer();
    CardInfo& CardOf(const DragCardEvent& drag);
    // Marks `slot` (null: none) and gives the previously marked slot its own colour back.
    void MarkSlot(engine::SceneObject* slot);

    unsigned long long _markedSlot = 0;  // object id of the marked slot, 0 for none
    engine::Color _markedSlotColor{1, 1, 1, 1};
};

}  // namespace game
