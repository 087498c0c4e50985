/*
 * Settles each gold drop event in one pass: it checks the dead unit, launches the coin, credits
 * the opposing purse, lets the buy cards react and deletes the event. The entity being paid sits
 * in _dropGoldEntity, which ShowCoin reads and DeleteEvent resets, so deletion has to come last.
 * The coin is decoration: ShowCoin may give up at several points and the payment still goes
 * through.
 */
#include "game/battlefield/drop_gold_event_system.h"

#include <fmt/core.h>

#include "engine/runtime/engine.h"
#include "engine/scene/camera.h"
#include "engine/scene/scene.h"
#include "engine/tween/tweens.h"
#include "engine/ui/widgets.h"
#include "game/battlefield/buy_card_mb.h"
#include "game/core/resources_mb.h"

namespace game {

namespace {
// How far in front of the camera the coin ends: near enough to sit over the counter, far enough
// not to be clipped.
constexpr float kCounterDepth = 6.0f;
}  // namespace

void DropGoldEventSystem::Run() {
    for (ecs::Entity eventEntity : dropGoldEvents) {
        _dropGoldEntity = events->Get(eventEntity).DropGoldEntity;
        if (!droppingGold->Has(_dropGoldEntity) || !fractions->Has(_dropGoldEntity)) {
            state->engine().log().error(fmt::format(
                "DropGoldEventSystem: entity {} has no {}, so its death pays no gold; units are "
                "spawned with both",
                _dropGoldEntity,
                droppingGold->Has(_dropGoldEntity) ? "FractionComponent"
                                                   : "DroppingGoldComponent"));
            // The event is deleted on this path too; otherwise it would still match the filter
            // next frame and log the same error again.
            DeleteEvent(eventEntity);
            continue;
        }
        // The payee is the opposite of the victim's side: a dead unit with isFriendly false makes
        // toPlayer true.
        const bool toPlayer = !fractions->Get(_dropGoldEntity).isFriendly;
        ShowCoin(toPlayer);
        const int gold = droppingGold->Get(_dropGoldEntity).GoldValue;
        // Stays null when there is no interface entity; the gold is still credited and just the
        // widget updates are skipped.
        InterfaceComponent* ui =
            interfaces->Has(state->InterfaceEntity) ? &interfaces->Get(state->InterfaceEntity)
                                                    : nullptr;
        if (toPlayer) {
            state->AddPlayerGold(gold);
            if (ui && ui->Resources) ui->Resources->UpdatePlayerCoinAmount();
        } else {
            state->AddEnemyGold(gold);
        }
        if (ui && ui->BuyCard) ui->BuyCard->CheckButtons();
        DeleteEvent(eventEntity);
    }
}

void DropGoldEventSystem::ShowCoin(bool toPlayer) {
    if (!views->Has(_dropGoldEntity)) return;
    engine::Transform* at = views->Get(_dropGoldEntity).Transform;
    engine::Engine& eng = state->engine();
    engine::Scene* scene = eng.scene();
    if (!at || !scene) return;
    engine::Template* coin =
        state->EffectsPool ? state->EffectsPool->OtherEffects.DroppingGold : nullptr;
    if (!coin) {
        eng.log().warning(fmt::format(
            "DropGoldEventSystem: the EffectsPool has no OtherEffects.DroppingGold, so the gold "
            "of entity {} shows no coin; set it in records/EffectsPool.json",
            _dropGoldEntity));
        return;
    }
    // From here on, an early return leaves the coin lying where the unit fell, without a flight.
    engine::SceneObject& instance = scene->instantiate(*coin, at->position(), engine::Quat(1, 0, 0, 0));

    // Off towards the counter that is paid, when both the counter and a camera are there.
    const int ui = state->InterfaceEntity;
    if (!interfaces->Has(ui) || !interfaces->Get(ui).Resources) return;
    ResourcesMB& resources = *interfaces->Get(ui).Resources;
    engine::Text* counter = toPlayer ? resources._playerCoinAmount : resources._enemyCoinAmount;
    engine::Camera* camera = engine::Camera::Main(*scene);
    auto* tweens = eng.service<engine::Tweens>();
    if (!counter || !camera || !tweens || !counter->object().activeInHierarchy()) return;
    const std::optional<engine::Vec2> screen = eng.screenPositionOf(counter->object());
    if (!screen) return;
    // The counter lives on the screen and the coin in the world, so the target is a world point on
    // the camera ray through the counter. It is computed once, so a camera that moves during the
    // flight does not shift it.
    const engine::Ray ray = camera->screenPointToRay(*screen);
    tweens->move(instance, ray.origin + ray.direction * kCounterDepth, kCoinFlightSeconds)
        .delay(0.15f)
        .ease(engine::Ease::InQuad);
    // Same delay and duration as the move, so shrinking and flight end together at 0.15 + 0.5 =
    // 0.65 s, before the coin ends itself at 0.7 s.
    tweens->scale(instance, 0.35f, kCoinFlightSeconds).delay(0.15f);
}

void DropGoldEventSystem::DeleteEvent(int eventEntity) {
    events->Del(eventEntity);
    _dropGoldEntity = ecs::kNone;
}

}  // namespace game
