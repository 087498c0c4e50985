/*
 * Carries a dragged card widget under the pointer and, on release, turns the drop into changes to
 * the deck, the collection and the widget tree. Run follows the pointer and highlights the slot
 * below it; on pointer up, Release raycasts once more and lets the tags of the hit objects choose
 * between DragInDeck, DragInCollection and a return to the origin. The DragCardEvent ties these
 * steps together: it names the widget and the node it came from, and is deleted last. Data entries
 * are matched to widgets by MonsterID, not by panel position.
 */
#include "game/hub/drag_and_drop_card_system.h"

#include <fmt/core.h>

#include <stdexcept>
#include <vector>

#include "engine/content/assets.h"
#include "engine/runtime/engine.h"
#include "engine/scene/scene.h"
#include "engine/tween/tweens.h"
#include "engine/ui/canvas.h"
#include "engine/ui/widgets.h"
#include "game/core/game_state.h"
#include "game/core/scripts.h"
#include "game/core/tutorial.h"
#include "game/core/ui_nodes.h"
#include "game/hub/card_widgets.h"
#include "game/hub/menu_mb.h"

namespace game {

namespace {

// Also the time GameState.isDrag stays true after a release, since the end of this tween clears
// it.
constexpr float kSettleSeconds = 0.2f;
// A deck slot's image while a dragged card is over it: the play button's gold.
const engine::Color kMarkedSlotColor{0.949f, 0.698f, 0.2f, 1.0f};

bool AtDragTutorial() {
    return Tutorial::isStage(Tutorial::Stage::DragAndDropNewCardInDeck);
}

// A card as the collection keeps it: no UniqueID, no Prefabs.
UnitData CollectionEntryFrom(const CardInfo& card) {
    UnitData d;
    engine::CopyFields(card, d, {"UniqueID", "Prefabs"});
    return d;
}

// An empty deck slot; its VisualAndAnimations stay as they were.
void ClearSlot(UnitData& slot) {
    // MonsterID set to Default, further down, is what makes the slot count as empty: DragInDeck
    // looks for a free slot by that value.
    slot.Sprite = nullptr;
    slot.Prefabs.clear();
    slot.LevelCard = 0;
    slot.UniqueID = 0;
    slot.Cost = 0;
    slot.Damage = 0;
    slot.Health = 0;
    slot.MoveSpeed = 0;
    slot.MonsterID = MonstersID::Value::Default;
    slot.Elemental = ElementalType::Default;
}

// Returns the earliest slot when several share the id, and null when none has it. Passing Default
// finds the first empty slot. The pointer goes into DeckPlayer itself, so writing through it edits
// the deck.
UnitData* FirstDeckSlotWith(Deck& deck, MonstersID::Value id) {
    for (UnitData& slot : deck.DeckPlayer)
        if (slot.MonsterID == id) return &slot;
    return nullptr;
}

}  // namespace

// Validates the event as well as fetching the card: Run and Release call it before they
// dereference CardObject, so a broken event ends in a descriptive throw.
CardInfo& DragAndDropCardSystem::CardOf(const DragCardEvent& drag) {
    if (!drag.CardObject || !drag.DefaultParent)
        throw std::runtime_error(fmt::format(
            "DragAndDropCardSystem: a DragCardEvent without {}; the drag wait fills both from the "
            "pressed card widget",
            drag.CardObject ? "DefaultParent" : "CardObject"));
    auto* card = drag.CardObject->getComponent<CardInfo>();
    if (!card)
        throw std::runtime_error(fmt::format(
            "DragAndDropCardSystem: the dragged card '{}' has no CardInfo; card widgets come from "
            "the \"CollectionCard\" template, which needs one",
            drag.CardObject->name()));
    return *card;
}

// Lists the objects under the pointer in the raycaster's order, which callers depend on because
// they act on the first matching tag. Without a Raycaster the list is empty, and Release then
// treats the drop as landing on nothing.
std::vector<engine::SceneObject*> DragAndDropCardSystem::RaycastAtPointer() {
    engine::Engine& eng = state->engine();
    if (GameState::isNullableEntity(state->InputEntity) || !inputPool->Has(state->InputEntity))
        throw std::runtime_error(fmt::format(
            "DragAndDropCardSystem: GameState.InputEntity ({}) has no InputComponent, so the drop "
            "cannot look under the pointer; the input set-up (InitInput) creates it",
            state->InputEntity));
    InputComponent& input = inputPool->Get(state->InputEntity);
    input.PointerEventData = eng.pointer().position;
    std::vector<engine::SceneObject*> hits;
    if (!input.Raycaster) return hits;
    for (const engine::RaycastResult& r : input.Raycaster->raycast(input.PointerEventData))
        hits.push_back(&r.graphic->object());
    return hits;
}

// Keeps at most one slot highlighted; null clears the highlight. Moving from slot A to slot B
// gives A its saved colour back, saves B's colour, then paints B. The slot is remembered by id,
// with 0 for none, so one that has left the scene is looked up as null instead of being reached
// through a stale pointer.
void DragAndDropCardSystem::MarkSlot(engine::SceneObject* slot) {
    const unsigned long long id = slot ? slot->id() : 0;
    if (id == _markedSlot) return;
    if (_markedSlot) {
        engine::Scene* scene = state->engine().scene();
        if (engine::SceneObject* old = scene ? scene->findById(_markedSlot) : nullptr)
            if (auto* image = old->getComponent<engine::Image>()) image->color = _markedSlotColor;
    }
    _markedSlot = 0;
    if (!slot) return;
    if (auto* image = slot->getComponent<engine::Image>()) {
        // Recorded only when there is an image, so _markedSlot and _markedSlotColor are always set
        // as a pair.
        _markedSlot = id;
        _markedSlotColor = image->color;
        image->color = kMarkedSlotColor;
    }
}

// While the pointer is held, each drag is moved and its slot marked; on the frame the pointer goes
// up, the drag is handed to Release, which ends it.
void DragAndDropCardSystem::Run() {
    engine::Engine& eng = state->engine();
    const engine::Pointer& pointer = eng.pointer();
    for (ecs::Entity e : drags) {
        if (pointer.held) {
            const DragCardEvent& drag = dragPool->Get(e);
            // Called for its checks alone; the result is not needed here.
            CardOf(drag);
            drag.CardObject->transform().setPosition(
                engine::Vec3(pointer.position.x, pointer.position.y, 0));
            if (AtDragTutorial()) Tutorial::DragAndDropNewCardInDeck::SetCardIsDragged();
            engine::SceneObject* over = nullptr;
            for (engine::SceneObject* hit : RaycastAtPointer())
                if (hit->compareTag(kDeckSlotTag)) {
                    over = hit;
                    break;
                }
            MarkSlot(over);
        }
        if (!pointer.up) continue;
        Release(e);
    }
}

// Settles one drag: picks the drop target, saves, starts the scale tween, switches collection
// scrolling back on and removes the event.
void DragAndDropCardSystem::Release(ecs::Entity dragEntity) {
    // Restores the slot's own colour first, as no later frame of this drag would do it.
    MarkSlot(nullptr);
    engine::Engine& eng = state->engine();
    DragCardEvent& drag = dragPool->Get(dragEntity);
    CardOf(drag);
    engine::SceneObject& card = *drag.CardObject;
    const std::vector<engine::SceneObject*> hits = RaycastAtPointer();

    // Dropped on nothing: only the widget moves back, and deck and collection data stay as they
    // were.
    if (hits.empty()) {
        ReturnToOrigin(card, *drag.DefaultParent);
        SetCardRaycastTarget(card, true);
    }
    // The first slot, collection zone or deck area in the list decides and ends the loop. Any
    // other hit only puts the card back provisionally and the search goes on: with an untagged
    // label above a slot, the label returns the card to its origin, then the slot still takes it.
    for (engine::SceneObject* hit : hits) {
        if (hit->compareTag(kDeckSlotTag)) {
            DragInDeck(*hit, dragEntity);
            eng.log().info("Отработал Deck");
            if (AtDragTutorial()) Tutorial::DragAndDropNewCardInDeck::SetCardIsDroppedInDeck();
            break;
        }
        if (hit->compareTag(kCollectionZoneTag)) {
            DragInCollection(*hit, dragEntity);
            eng.log().info("Отработал Collection");
            if (AtDragTutorial()) Tutorial::DragAndDropNewCardInDeck::SetCardIsDroppedBack();
            break;
        }
        engine::Transform& origin = *dragPool->Get(dragEntity).DefaultParent;
        if (hit->compareTag(kDeckAreaTag)) {
            ReturnToOrigin(card, origin);
            SetCardRaycastTarget(card, true);
            break;
        }
        card.transform().setParent(&origin, true);
        if (auto* rect = card.getComponent<engine::RectTransform>())
            rect->setAnchoredPosition({0, 0});
        SetCardRaycastTarget(card, true);
    }

    // Runs after every release, including one that changed nothing.
    state->Save();

    // The callback fires after this call has returned and the event is gone, so it captures only
    // the GameState pointer, which has to stay valid until the tween completes.
    GameState* gameState = &*state;
    TweensOf(eng).scale(card, 1.0f, kSettleSeconds).onComplete([gameState] {
        gameState->isDrag = false;
    });
    InterfaceComponent& ui = InterfaceOf(*world, *state);
    if (auto* scroll = Node(ui.CollectionHolder, "InterfaceComponent.CollectionHolder")
                           .object()
                           .getComponentInParent<engine::ScrollView>())
        scroll->setEnabled(true);
    // Kept until the end because the drop handlers and the loop above read the event through the
    // pool.
    dragPool->Del(dragEntity);
}

// Handles a drop on a deck slot by whether the slot is occupied and where the card came from. Deck
// to deck moves widgets only, swapping them if the slot is taken; collection to deck also edits
// Deck and CollectionUnits, replacing the occupant or filling an empty entry. An unknown origin
// gets its card back.
void DragAndDropCardSystem::DragInDeck(engine::SceneObject& slotObject, ecs::Entity dragEntity) {
    engine::Engine& eng = state->engine();
    DragCardEvent& drag = dragPool->Get(dragEntity);
    CardInfo& card = CardOf(drag);
    engine::SceneObject& widget = *drag.CardObject;
    engine::Transform& slot = slotObject.transform();
    engine::Transform& origin = *drag.DefaultParent;
    const bool fromDeck = origin.object().compareTag(kDeckSlotTag);
    const bool fromCollection = origin.object().name() == kCollectionContainerName;

    if (slot.childCount() > 0) {
        if (fromDeck) {
            // Taken before the dragged widget joins the slot, while child 0 is still the earlier
            // card. It can be the dragged widget itself, dropped on its own slot, and then there
            // is nothing to swap.
            engine::SceneObject& occupant = slot.child(0).object();
            PutCentred(widget, slot);
            if (&occupant != &widget) PutCentred(occupant, origin);
            // The slot may be the first thing under the finger (nothing put the card back on
            // the rays yet): a card left off them could never be picked up again.
            SetCardRaycastTarget(widget, true);
            return;
        }
        if (!fromCollection) {
            // A card from a place the deck editor does not know stays where it was.
            ReturnToOrigin(widget, origin);
            SetCardRaycastTarget(widget, true);
            return;
        }
        // Replace: the card in the slot goes to the collection, the dragged one takes its
        // place in the deck.
        CardInfo* occupant = nullptr;
        // Finds the occupant by ray, which relies on the dragged widget being off the rays;
        // otherwise it could be found as its own occupant.
        for (engine::SceneObject* hit : RaycastAtPointer())
            if (hit->compareTag(kCardTag)) {
                occupant = hit->getComponent<CardInfo>();
                if (occupant) break;
            }
        if (occupant) {
            std::vector<UnitData>& collection = state->Collection.CollectionUnits;
            for (auto it = collection.begin(); it != collection.end(); ++it)
                if (it->MonsterID == card.MonsterID) {
                    // Swaps one entry for another: with collection A, B, C and D in the slot,
                    // dragging B leaves A, C, D. The erase and push_back invalidate the iterator,
                    // so the loop must stop here.
                    collection.erase(it);
                    collection.push_back(CollectionEntryFrom(*occupant));
                    break;
                }
            if (UnitData* deckSlot = FirstDeckSlotWith(state->Deck, occupant->MonsterID)) {
                // The slot keeps its UniqueID and Prefabs.
                deckSlot->LevelCard = card.LevelCard;
                deckSlot->Cost = card.Cost;
                deckSlot->Sprite = card.Sprite;
                deckSlot->MonsterID = card.MonsterID;
                deckSlot->Damage = card.Damage;
                deckSlot->Health = card.Health;
                deckSlot->Elemental = card.Elemental;
                deckSlot->MoveSpeed = card.MoveSpeed;
                deckSlot->VisualAndAnimations = card.VisualAndAnimations;
            }
            // Read before the occupant is re-parented below, since afterwards its parent would be
            // the collection row.
            engine::Transform* occupantSlot = occupant->transform().parent();
            PutCentred(widget, occupantSlot ? *occupantSlot : slot);
            SetCardRaycastTarget(widget, true);
            occupant->transform().setParent(&origin, true);
        }
    } else if (fromCollection) {
        // The data slot is the first empty one, whichever panel slot was hit. It is looked up
        // before anything changes, so the refusal below leaves data untouched.
        UnitData* empty = FirstDeckSlotWith(state->Deck, MonstersID::Value::Default);
        if (!empty) {
            // The panel had a free place but the deck data has none: keep the card where it
            // is rather than drop it from the collection.
            eng.log().warning(fmt::format(
                "DragAndDropCardSystem: deck slot '{}' looks empty but the deck has no empty "
                "slot, so '{}' stays in the collection; the deck file and the deck panel disagree",
                slotObject.name(), widget.name()));
            ReturnToOrigin(widget, origin);
            SetCardRaycastTarget(widget, true);
            return;
        }
        // Unlike the replace case, UniqueID is copied too, because an empty slot has none of its
        // own to keep.
        empty->LevelCard = card.LevelCard;
        empty->UniqueID = card.UniqueID;
        empty->Cost = card.Cost;
        empty->Sprite = card.Sprite;
        empty->MonsterID = card.MonsterID;
        empty->Damage = card.Damage;
        empty->Health = card.Health;
        empty->Elemental = card.Elemental;
        empty->MoveSpeed = card.MoveSpeed;
        empty->VisualAndAnimations = card.VisualAndAnimations;
        std::vector<UnitData>& collection = state->Collection.CollectionUnits;
        for (auto it = collection.begin(); it != collection.end(); ++it)
            if (it->MonsterID == card.MonsterID) {
                // Removes a single entry, so further copies with the same MonsterID stay in the
                // collection.
                collection.erase(it);
                break;
            }
        PutCentred(widget, slot);
    } else if (fromDeck) {
        // Deck slot order in the data is not tied to the panel's: only the widget moves.
        PutCentred(widget, slot);
    } else {
        ReturnToOrigin(widget, origin);
    }

    dragPool->Get(dragEntity).DefaultParent = &slot;
    SetCardRaycastTarget(widget, true);
    eng.log().info("Hit " + slotObject.name());
    UpdateCollection();
}

// Handles a drop on the collection zone. A card from a deck slot has its deck entry emptied and is
// appended to the collection; a card from elsewhere just returns to its origin, with no data
// change.
void DragAndDropCardSystem::DragInCollection(engine::SceneObject& zone, ecs::Entity dragEntity) {
    DragCardEvent& drag = dragPool->Get(dragEntity);
    CardInfo& card = CardOf(drag);
    engine::SceneObject& widget = *drag.CardObject;
    if (drag.DefaultParent->object().compareTag(kDeckSlotTag)) {
        // Empties the data entry, not the widget's CardInfo, so the next line can still copy the
        // card's values.
        if (UnitData* slot = FirstDeckSlotWith(state->Deck, card.MonsterID)) ClearSlot(*slot);
        state->Collection.CollectionUnits.push_back(CollectionEntryFrom(card));
        engine::Transform& inner = ChildOf(&zone.transform(), 0, "the collection drop zone");
        // The new parent is the first child of the zone's first child; ChildOf throws if the
        // layout lacks either level.
        drag.DefaultParent = &ChildOf(&inner, 0, "child 0 of the collection drop zone");
    }
    // Serves both cases: DefaultParent is by now the collection container for a deck card, or
    // still the origin for any other.
    widget.transform().setParent(drag.DefaultParent, true);
    UpdateCollection();
    SetCardRaycastTarget(widget, true);
}

// Called once data and widgets have moved, as the refresh is given both the state and the holder
// node.
void DragAndDropCardSystem::UpdateCollection() {
    InterfaceComponent& ui = InterfaceOf(*world, *state);
    UpdateCollectionBackground(*state,
                               Node(ui.CollectionHolder, "InterfaceComponent.CollectionHolder"));
}

}  // namespace game
