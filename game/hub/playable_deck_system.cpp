/*
 * Builds the battle's card widgets from the player's deck when a PlayableDeckEvent arrives. For a
 * filled slot, Run clones the template under the matching place, copies the slot's fields into the
 * clone's CardInfo and refreshes it. The deck itself is only read, and the buy panel is updated
 * once after the whole row is laid out.
 */
#include "game/hub/playable_deck_system.h"

#include <fmt/core.h>

#include <stdexcept>

#include "engine/content/assets.h"
#include "engine/content/template.h"
#include "engine/runtime/engine.h"
#include "engine/scene/scene.h"
#include "game/battlefield/buy_card_mb.h"
#include "game/core/game_state.h"
#include "game/core/scripts.h"
#include "game/core/ui_nodes.h"

namespace game {

namespace {
constexpr const char* kPlayCardTemplate = "PlayCard";
}

void PlayableDeckSystem::Run() {
    for (ecs::Entity e : events) {
        // Consumed up front: a layout fault is reported once, not again every frame with a
        // second set of widgets.
        eventPool->Del(e);
        InterfaceComponent& ui = InterfaceOf(*world, *state);
        engine::Engine& eng = state->engine();
        engine::Scene& scene = ActiveScene(eng);

        for (int i = 0; i < Deck::kSlots; ++i) {
            const UnitData& slot = state->Deck.DeckPlayer[i];
            // One index serves slot and place, so HolderCards needs a child for each of the
            // Deck::kSlots slots.
            engine::Transform& place = ChildOf(ui.HolderCards, i, "InterfaceComponent.HolderCards");
            if (slot.empty()) {
                place.object().setActive(false);
                continue;
            }
            auto* t = eng.assets().get<engine::Template>(kPlayCardTemplate);
            engine::SceneObject& widget = scene.instantiate(*t, &place);
            // Searched from the widget's root downwards, so the template may keep its CardInfo on
            // a child.
            auto* card = widget.getComponentInChildren<CardInfo>(true);
            if (!card)
                throw std::runtime_error(
                    fmt::format("template '{}' has no CardInfo; the battle card widgets need one",
                                kPlayCardTemplate));
            // LevelCard keeps the template's value.
            engine::CopyFields(slot, *card, {"LevelCard"});
            // Runs after the copy so that it works on the slot's values, not the template's.
            card->UpdateCardInfo();
        }

        // Checked only while handling an event, after the widgets exist.
        if (!ui.BuyCard)
            throw std::runtime_error(
                "PlayableDeckSystem: InterfaceComponent.BuyCard is not set; the interface needs a "
                "BuyCardMB");
        ui.BuyCard->CheckButtons();
    }
}

}  // namespace game
