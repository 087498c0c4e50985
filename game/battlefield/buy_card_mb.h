#pragma once
// The battle buy panel. Its node's children are the card slots, one per deck card in deck order
// (a slot without a card is hidden); child 0 of a filled slot is the card (with its CardInfo),
// and child 2 of the card is the not-affordable overlay image. A tap on a card's buy button
// pays the card's cost and raises a MonsterSpawnEvent for the first free board slot; the
// spawning system builds the monster there.
//
// A slot counts as taken from the moment a purchase targets it: a MonsterSpawnEvent still
// waiting for the spawning system reserves its Holder, so two taps handled before the prepared
// group runs put their monsters on two different slots, and a tap with no slot left (counting
// the reserved ones) takes no gold.
#include "ecs/ecs.hpp"
#include "engine/scene/script.h"

namespace engine {
class Transform;
}

namespace game {

class GameState;
struct InterfaceComponent;
struct MonsterSpawnEvent;
struct ViewComponent;

class BuyCardMB : public engine::Script {
public:
    // The overlay shows while the player has less gold than this, whatever the card costs.
    static constexpr int kOverlayGoldThreshold = 10;

    // Called once by the interface set-up.
    void Init(ecs::World& world, GameState& state);
    // Buy button of card slot `buttonId` (0, 1 or 2, bound in the interface).
    void BuyUnit(int buttonId);
    // The first board slot with no child and no pending purchase, or null.
    engine::Transform* FindEmptySlot();
    // Shows each active card's overlay exactly when the player's gold is below 10.
    void CheckButtons();
    // Tweens card slot `index` back to scale 1 over 0.2 s (the end of the tap pop).
    void ScaleDefault(int index);

private:
    bool ReservedBySpawn(const engine::Transform& slot);
    engine::Transform& CardSlot(int index);

    ecs::World* _world = nullptr;
    GameState* _state = nullptr;
    ecs::Pool<MonsterSpawnEvent>* _spawnPool = nullptr;
    ecs::Pool<ViewComponent>* _viewPool = nullptr;
    ecs::Pool<InterfaceComponent>* _interfacePool = nullptr;
};

}  // namespace game
