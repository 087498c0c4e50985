#pragma once
// Handling of the hub's card widgets while they are dragged between the collection and the deck
// panel: their image's raycast flag, putting one into a deck slot, the tags and names the deck
// editor reads from the interface layout.
namespace engine {
class SceneObject;
class Transform;
}  // namespace engine

namespace game {

// Interface layout vocabulary of the collection view (docs/content.md, "The collection view").
inline constexpr const char* kCardTag = "Card";                   // a card widget
inline constexpr const char* kDeckSlotTag = "Holder";             // one of the deck panel's slots
inline constexpr const char* kCollectionZoneTag = "Collection";   // the collection drop zone
inline constexpr const char* kDeckAreaTag = "Deck";               // the deck panel around the slots
inline constexpr const char* kCollectionContainerName = "Cards";  // the collection's card row

// Whether pointer rays stop at the card's own image (the first Image on its root object). A
// card without an image has nothing to switch; that is not an error.
void SetCardRaycastTarget(engine::SceneObject& card, bool on);

// Makes `card` a child of `parent` keeping its world position, then centres it: anchors and
// pivot (0.5, 0.5), anchored position (0, 0). Widgets without a RectTransform are only
// re-parented.
void PutCentred(engine::SceneObject& card, engine::Transform& parent);

// Puts a card back into the node it came from. A deck slot gets it centred (the slot has no
// layout of its own, so a card left where it was dropped would hang beside its slot); any
// other origin (the collection's card row lays out its children itself) keeps the world
// position.
void ReturnToOrigin(engine::SceneObject& card, engine::Transform& origin);

}  // namespace game
