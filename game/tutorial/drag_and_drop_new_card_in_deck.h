#pragma once
// Stage 4 of the tutorial, in the hub once the collection panel has slid in: drag the new card
// into the deck. The hand pulses on the collection's first card with "Take your\nnew card!";
// while a card is dragged it travels to the deck with "Drag and drop\nin your deck!"; a card
// dropped back on the collection brings the first hint back; a card dropped on a deck slot ends
// the tutorial, and the settings file is written with it.
#include "ecs/ecs.hpp"
#include "engine/core/math.h"
#include "engine/tween/tweens.h"
#include "engine/ui/rect_transform.h"
#include "game/core/interface_component.h"
#include "game/tutorial/components.h"

namespace game {

class GameState;

class DragAndDropNewCardInDeck : public ecs::System {
public:
    ecs::SharedRef<GameState> state{this};
    ecs::FilterRef<ecs::Inc<TutorialComponent, InterfaceComponent>> overlayFilter{this};
    ecs::PoolRef<TutorialComponent> tutorialPool{this};
    ecs::PoolRef<InterfaceComponent> interfacePool{this};

    // Screen points of the collection's first card and of the deck panel.
    engine::Vec3 _newCardPositoin{0, 0, 0};
    engine::Vec3 _deckPosition{0, 0, 0};
    // What they cover on screen: the hand and the hints keep off them.
    engine::Rect _newCardRect{};
    engine::Rect _deckRect{};
    engine::Rect _playRect{};
    engine::Rect _collectionRect{};
    engine::Sequence _sequence;
    bool _isEnabledUI = false;
    bool _messageChangedOnDroppedBack = false;
    bool _messageIsChanged = false;

    void Run() override;

    void EnableUI(TutorialComponent& t);
    void IdentifyPositions(InterfaceComponent& ui);
    void SetStartPositionsAndTextForUI(TutorialComponent& t);
    void DoStartAnimation(TutorialComponent& t);
    void ChangeUI(TutorialComponent& t);
    void ChangeAnimation(TutorialComponent& t);
    void EndStage(TutorialComponent& t);
};

}  // namespace game
