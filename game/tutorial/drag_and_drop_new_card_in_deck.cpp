/*
 * Switches the overlay between a "take" hint at the card and a "drag" hint at the deck, following
 * what the player does with the card. Screen positions are measured once, on the first pass after
 * the panel has opened, and both hints are laid out from those stored values. Two flags record
 * which hint is up, and ending the stage moves the tutorial on, so Run then returns at its first
 * check.
 */
#include "game/tutorial/drag_and_drop_new_card_in_deck.h"

#include "engine/runtime/engine.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "game/core/game_state.h"
#include "game/core/scripts.h"
#include "game/core/tutorial.h"
#include "game/core/ui_nodes.h"
#include "game/tutorial/overlay.h"

namespace game {

namespace {
constexpr const char* kName = "DragAndDropNewCardInDeck";

engine::Vec2 Flat(const engine::Vec3& p) {
    return {p.x, p.y};
}
}  // namespace

void DragAndDropNewCardInDeck::Run() {
    if (!Tutorial::isStage(Tutorial::Stage::DragAndDropNewCardInDeck)) return;
    if (!state->HubSystems || !Tutorial::DragAndDropNewCardInDeck::PanelIsOpened()) return;
    Tutorial::StageIsEnable = true;

    // The filter asks for both components, so this one entity serves the tutorialPool and
    // interfacePool lookups below.
    const ecs::Entity e = overlayFilter->First();
    if (e < 0) ThrowNoOverlay(kName);
    TutorialComponent& t = tutorialPool->Get(e);
    if (!_isEnabledUI) {
        EnableUI(t);
        // Must come before the two calls after it, which lay the hint out from the positions
        // stored here.
        IdentifyPositions(interfacePool->Get(e));
        SetStartPositionsAndTextForUI(t);
        DoStartAnimation(t);
        _isEnabledUI = true;
    }

    using Card = Tutorial::DragAndDropNewCardInDeck;
    // Each of these two blocks sets its own flag and clears the other's, so a hint is laid out
    // once per change and the player can pick up and drop back as often as needed.
    if (!_messageChangedOnDroppedBack && Card::isDroppedBack()) {
        SetStartPositionsAndTextForUI(t);
        DoStartAnimation(t);
        _messageChangedOnDroppedBack = true;
        _messageIsChanged = false;
    }
    if (!_messageIsChanged && Card::isDragged()) {
        ChangeUI(t);
        ChangeAnimation(t);
        _messageChangedOnDroppedBack = false;
        _messageIsChanged = true;
    }
    if (Card::isDroppedInDeck()) EndStage(t);
}

void DragAndDropNewCardInDeck::EnableUI(TutorialComponent& t) {
    ShowOverlay(t, true);
}

void DragAndDropNewCardInDeck::IdentifyPositions(InterfaceComponent& ui) {
    engine::Transform& holder = Node(ui.CollectionHolder, "InterfaceComponent.CollectionHolder");
    if (auto* card = holder.object().getComponentInChildren<CardInfo>()) {
        _newCardPositoin = card->transform().position();
        _newCardRect = ScreenRectOf(card->transform());
    } else {
        state->engine().log().warning(
            "DragAndDropNewCardInDeck: the collection '" + holder.object().name() +
            "' shows no card, so the hand points at the collection itself; a player reaches "
            "this stage with the reward card in the collection");
        _newCardPositoin = holder.position();
        // A rectangle of zero size: the ring shrinks to its padding around the point, and the
        // message box treats it as covering nothing.
        _newCardRect = {Flat(_newCardPositoin), engine::Vec2(0)};
    }
    const engine::Transform& deck = Node(ui.DeckHolder, "InterfaceComponent.DeckHolder");
    _deckPosition = deck.position();
    _deckRect = ScreenRectOf(deck);
    // The menu's two buttons stay in view below the deck (the holder itself spans the screen).
    _playRect = ScreenRectOf(ChildOf(ui.MenuHolder, 0, "InterfaceComponent.MenuHolder"));
    _collectionRect = ScreenRectOf(ChildOf(ui.MenuHolder, 1, "InterfaceComponent.MenuHolder"));
}

void DragAndDropNewCardInDeck::SetStartPositionsAndTextForUI(TutorialComponent& t) {
    // Goes before PlaceMessage, which keeps the box off the ring and the hand where they stand at
    // that moment.
    PointAt(t, _newCardRect, {_deckRect});
    PlaceMessage(t, Flat(_newCardPositoin), {0.5f, 1}, {_newCardRect, _deckRect, _playRect, _collectionRect});
    SetMessageText(t, "Take your\nnew card!");
}

void DragAndDropNewCardInDeck::DoStartAnimation(TutorialComponent& t) {
    // The running loop has no end of its own, so it is killed before a new one starts; this also
    // puts the hand back to scale 1.
    StopHand(state->engine(), t, _sequence);
    _sequence = PulseHand(state->engine(), t, 0.7f, 2.0f);
}

void DragAndDropNewCardInDeck::ChangeUI(TutorialComponent& t) {
    SetMessageText(t, "Drag and drop\nin your deck!");
    const engine::Vec2 deck = Flat(_deckPosition);
    // Also resets the ring to scale 1, undoing the stretch PointAt gave it to fit the card.
    PlaceFocus(t, deck);
    PlaceMessage(t, (Flat(_newCardPositoin) + deck) * 0.5f, {0, 0.5f}, {_newCardRect, _deckRect});
}

void DragAndDropNewCardInDeck::ChangeAnimation(TutorialComponent& t) {
    StopHand(state->engine(), t, _sequence);
    engine::Tweens& tw = TweensOf(state->engine());
    engine::SceneObject& hand = t.Hand->object();
    _sequence = tw.sequence();
    // Starts from where PointAt left the hand beside the card and keeps the hand's own z; each
    // loop jumps back to that start.
    _sequence
        .append(
            tw.move(hand, {_deckPosition.x, _deckPosition.y, hand.transform().position().z}, 2.0f))
        .loops(-1, engine::LoopType::Restart);
}

void DragAndDropNewCardInDeck::EndStage(TutorialComponent& t) {
    ShowOverlay(t, false);
    StopHand(state->engine(), t, _sequence);
    Tutorial::StageIsEnable = false;
    Tutorial::SetNextStage(*state, true);
}

}  // namespace game
