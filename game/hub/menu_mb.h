#pragma once
// The hub's main menu: the play button, the collection button that slides the collection view
// in and out, the deck panel's card widgets, and the "deck is empty" attention popup.
//
// Nodes are those of the InterfaceComponent. The play button is child 0 of child 0 of
// MenuHolder; the collection button is child 1 of MenuHolder and carries a Button whose
// interactable flag is switched while the view slides; the collection panel is child 1 of
// CollectionMenu; the progress bar is child 0 of the ProgressMB's node. Card widgets are
// clones of the template "CollectionCard" (with a CardInfo).
#include "ecs/ecs.hpp"
#include "engine/scene/script.h"

namespace game {

class GameState;
struct InterfaceComponent;
struct PlayableDeckEvent;
struct UnitData;

class MenuMB : public engine::Script {
public:
    // The collection view is open; changes together with GameState.inCollection.
    bool isOpen = false;

    // Set-up: clears inCollection, shows BiomHolder and slides the deck panel and the biome
    // panel to TargetDeck and TargetBiom (1 s each).
    void Init(ecs::World& world, GameState& state);
    // The play button: closes an open collection view, ignores a press during a card drag,
    // shows the attention popup for an empty deck, does nothing at tutorial stage
    // OpenCollection; otherwise switches to preparation, slides the menu out and the battle
    // panels in, raises a PlayableDeckEvent and sends the level-start report.
    void Play();
    // Opens the collection view when closed, closes it when open (not at tutorial stage
    // DragAndDropNewCardInDeck). It does not open again while the closing slide is under way.
    void ToCollection();
    // The collection button is interactable again (end of the opening slide).
    void Open();
    // One "CollectionCard" widget per collection card under CollectionHolder, and the
    // collection background for the card count.
    void UpdateCollection();
    // The deck panel's widgets: each non-empty deck slot in order takes the first free place.
    void UpdateDeck();
    // After the closing slide: the button again, Back hidden, the collection widgets gone.
    void RemoveCollection();
    // Destroys the deck panel's card widgets.
    void RemoveDeck();
    // The attention popup's close: 1.5 s wait, shrink to 0 in 0.25 s, hidden.
    void WaitScale();
    void ScaleToZero();
    void Off();
    // Quits the application.
    void Exit();

private:
    InterfaceComponent& ui();
    void SetCollectionButtonInteractable(bool on);
    engine::SceneObject& AddCardWidget(engine::Transform& parent, const UnitData& card);

    ecs::World* _world = nullptr;
    GameState* _state = nullptr;
    ecs::Pool<InterfaceComponent>* _interfacePool = nullptr;
    ecs::Pool<PlayableDeckEvent>* _playableDeckEventPool = nullptr;
    bool _closing = false;  // from the start of the closing slide until RemoveCollection
};

// The collection background for `count` cards: entry 0 of InterfaceConfigs.collectionBackground
// up to 3 cards, entry 1 for 4 or 5, unchanged (-1) for 6 or more.
int CollectionBackgroundIndex(int count);
// Sets the background image (the first Image on the grandparent of CollectionHolder or above
// it) for the collection's size.
void UpdateCollectionBackground(GameState& state, engine::Transform& collectionHolder);

}  // namespace game
