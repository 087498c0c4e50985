/*
 * Turns a press on a buy button into a paid spawn request and keeps the cards' overlays in step
 * with the player's gold. Init must run first, because the other steps work through the world,
 * state and pools it stores. A purchase finds a free board slot, reads the card, checks the gold
 * and whether the monster can be built, and only then pays and adds a MonsterSpawnEvent. While
 * that event exists it also reserves the slot, so further purchases go elsewhere.
 */
#include "game/battlefield/buy_card_mb.h"

#include <fmt/core.h>

#include <stdexcept>

#include "engine/runtime/engine.h"
#include "engine/scene/scene.h"
#include "engine/tween/tweens.h"
#include "engine/ui/widgets.h"
#include "game/battlefield/buy_feedback.h"
#include "game/battlefield/components.h"
#include "game/battlefield/monster_spawn_event_system.h"
#include "game/combat/battle_end.h"
#include "game/core/components.h"
#include "game/core/game_state.h"
#include "game/core/interface_component.h"
#include "game/core/resources_mb.h"
#include "game/core/scripts.h"
#include "game/core/ui_nodes.h"

namespace game {

// Keeps plain pointers, so the world and the state must outlive this script's use of them.
void BuyCardMB::Init(ecs::World& world, GameState& state) {
    _world = &world;
    _state = &state;
    _spawnPool = &world.GetPool<MonsterSpawnEvent>();
    _viewPool = &world.GetPool<ViewComponent>();
    _interfacePool = &world.GetPool<InterfaceComponent>();
}

engine::Transform& BuyCardMB::CardSlot(int index) {
    // Card slots are this node's children: with three of them the valid indexes are 0 to 2.
    if (index < 0 || index >= transform().childCount())
        throw std::runtime_error(fmt::format(
            "BuyCardMB on '{}' (scene {}): buy button {} has no card slot ({} slots); bind the "
            "buttons to BuyUnit(0) to BuyUnit({})",
            object().name(), scene().name(), index, transform().childCount(),
            transform().childCount() - 1));
    return transform().child(index);
}

bool BuyCardMB::ReservedBySpawn(const engine::Transform& slot) {
    // A slot can be promised to a pending event while it still has no child, so childCount() alone
    // could offer it twice. With slots A and B empty and an event holding A, the next purchase
    // gets B.
    for (ecs::Entity e : _world->Filter<ecs::Inc<MonsterSpawnEvent>>())
        if (_spawnPool->Get(e).Holder == &slot) return true;
    return false;
}

engine::Transform* BuyCardMB::FindEmptySlot() {
    if (!_state)
        throw std::runtime_error(fmt::format(
            "BuyCardMB on '{}' (scene {}): Init has not run; the interface set-up calls it",
            object().name(), scene().name()));
    // No board entity (a scene without a BoardRagMB) means no slots.
    if (GameState::isNullableEntity(_state->BoardEntity) || !_viewPool->Has(_state->BoardEntity))
        return nullptr;
    engine::Transform* board = _viewPool->Get(_state->BoardEntity).Transform;
    if (!board) return nullptr;
    // Child order decides: the first free slot wins, and a full board falls through to null.
    for (engine::Transform* slot : board->children())
        if (slot->childCount() == 0 && !ReservedBySpawn(*slot)) return slot;
    return nullptr;
}

void BuyCardMB::BuyUnit(int buttonId) {
    // Once the battle is decided, or the board is not running, nothing would spawn the monster:
    // a purchase would take gold for nothing.
    if (_world && _state && (!_state->PreparedSystems || BattleIsDecided(*_world))) return;
    // Before Init, the check above lets the call through, and this one then throws with the
    // reason.
    engine::Transform* holder = FindEmptySlot();
    if (!holder) {
        CheckButtons();
        return;
    }
    engine::Transform& cardSlot = CardSlot(buttonId);
    auto* card = cardSlot.object().getComponentInChildren<CardInfo>(true);
    if (!card)
        throw std::runtime_error(fmt::format(
            "BuyCardMB on '{}' (scene {}): card slot {} ('{}') holds no CardInfo; the battle deck "
            "lays the cards out before the buttons can be used",
            object().name(), scene().name(), buttonId, cardSlot.object().name()));
    // Gold equal to the cost is enough: 3 gold buys a card of cost 3, 2 gold does not.
    if (_state->GetPlayerGold() < card->Cost) {
        CheckButtons();
        return;
    }
    // A card whose monster cannot be built would take the gold and give nothing: refuse it
    // before paying.
    if (std::string why = MonsterSpawnEventSystem::CannotSpawn(*_state, true, 1,
                                                               card->VisualAndAnimations, holder);
        !why.empty()) {
        engine().log().error(
            fmt::format("BuyCardMB on '{}': card {} ({}) cannot be bought, no gold taken: {}",
                        object().name(), buttonId, MonsterName(card->MonsterID), why));
        CheckButtons();
        return;
    }

    // The pop: down to 0.9 and back, 0.4 s in all; the purchase does not wait for it.
    TweensOf(engine()).scale(cardSlot.object(), 0.9f, 0.2f).onComplete(*this, [this, buttonId] {
        // Runs when the 0.2 s shrink ends and starts the 0.2 s return; the slot is looked up again
        // by index.
        ScaleDefault(buttonId);
    });

    // A free card (cost 0 or less) is refused by the purse with its own error line.
    _state->RevomePlayerGold(card->Cost);
    InterfaceComponent& ui = InterfaceOf(*_world, *_state);
    if (!ui.Resources)
        throw std::runtime_error(fmt::format(
            "BuyCardMB on '{}' (scene {}): InterfaceComponent.Resources is not set; the interface "
            "needs a ResourcesMB",
            object().name(), scene().name()));
    ui.Resources->UpdatePlayerCoinAmount();
    if (ui.Resources->_playerCoinAmount)
        ShowCoinPop(engine(), *ui.Resources->_playerCoinAmount, card->Cost);

    // Added only after the payment. Its Holder is what ReservedBySpawn compares, so the slot
    // counts as taken from here on.
    const ecs::Entity e = _world->NewEntity();
    _spawnPool->Add(e).Invoke(holder->position(), engine::Quat(1, 0, 0, 0), true, card->Cost, 1,
                              card->Damage, card->Health, card->MoveSpeed, card->Elemental,
                              card->MonsterID, card->VisualAndAnimations, holder);
    CheckButtons();
}

void BuyCardMB::CheckButtons() {
    if (!_state)
        throw std::runtime_error(fmt::format(
            "BuyCardMB on '{}' (scene {}): Init has not run; the interface set-up calls it",
            object().name(), scene().name()));
    // One threshold serves all cards. A card's own cost is compared only in BuyUnit, so a card
    // without the overlay can still be refused.
    const bool poor = _state->GetPlayerGold() < kOverlayGoldThreshold;
    for (engine::Transform* slot : transform().children()) {
        if (!slot->object().activeSelf() || slot->childCount() == 0) continue;
        // The card is the slot's first child and the overlay the card's third, so reordering a
        // card's children would make this pick another node.
        engine::Transform& card = slot->child(0);
        // The message is made only when it is needed: this runs at every change of gold.
        engine::Transform& overlay =
            card.childCount() > 2 ? card.child(2)
                                  : ChildOf(&card, 2, "buy card '" + slot->object().name() + "'");
        auto* image = overlay.object().getComponent<engine::Image>();
        if (!image)
            throw std::runtime_error(fmt::format(
                "BuyCardMB on '{}' (scene {}): the overlay '{}' of card slot '{}' has no Image",
                object().name(), scene().name(), overlay.object().name(), slot->object().name()));
        image->setEnabled(poor);
    }
}

// Full size is taken as 1.0, whatever scale the slot had before the pop.
void BuyCardMB::ScaleDefault(int index) {
    TweensOf(engine()).scale(CardSlot(index).object(), 1.0f, 0.2f);
}

}  // namespace game
