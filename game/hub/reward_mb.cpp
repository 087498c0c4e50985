#include "game/hub/reward_mb.h"

#include <fmt/core.h>

#include <functional>
#include <stdexcept>

#include "engine/runtime/engine.h"
#include "engine/scene/scene.h"
#include "engine/tween/tweens.h"
#include "engine/ui/widgets.h"
#include "game/combat/components.h"
#include "game/core/game_state.h"
#include "game/core/interface_component.h"
#include "game/core/scripts.h"
#include "game/core/ui_nodes.h"

namespace game {

namespace {

constexpr float kTurnSeconds = 0.5f;
constexpr float kPauseSeconds = 1.5f;
constexpr float kBiomSlideSeconds = 0.5f;
constexpr const char* kNextButton = "ButtonNext";

// Shows the biome panel where the menu has it. The play button slid it off the screen for the
// battle, so showing it alone would leave it out of sight.
void ShowBiomPanel(engine::Engine& engine, InterfaceComponent& u) {
    engine::Transform& biom = Node(u.BiomHolder, "InterfaceComponent.BiomHolder");
    biom.object().setActive(true);
    MoveTo(engine, biom, Node(u.TargetBiom, "InterfaceComponent.TargetBiom").position(),
           kBiomSlideSeconds);
}

// The win's reward is decided on a later frame than the panel opens (and once more when every
// candidate was set aside): a tap before then would turn over a card that does not hold it yet.
bool RewardPending(ecs::World& world) {
    return !world.Filter<ecs::Inc<RewardComponentEvent>>().empty();
}

void SetImageRaycastTarget(engine::SceneObject& o, bool on) {
    if (auto* image = o.getComponent<engine::Image>()) image->raycastTarget = on;
}

void DisableNextButton(engine::Scene& scene, const std::string& who) {
    engine::SceneObject* next = scene.find(kNextButton);
    auto* button = next ? next->getComponent<engine::Button>() : nullptr;
    if (!button) {
        scene.engine().log().warning(fmt::format(
            "{}: no active object \"{}\" with a Button in scene {}, so there is no button to "
            "switch off while the reward card turns over",
            who, kNextButton, scene.name()));
        return;
    }
    button->setEnabled(false);
    // Switched off, the button would still read as one to press while the card turns and the
    // panel shows what was won: it goes from the screen with its switch.
    next->setActive(false);
}

// Steps 2 to 4 of the reveal, shared by both handlers: shows the card face and the effect's
// child 2, takes the card off the rays, turns effect and card, then `then`.
void TurnOver(engine::Script& self, engine::Transform* cardNode, engine::Transform* vfxNode,
              engine::Text* resultText, std::function<void()> then) {
    const std::string who = fmt::format("{} on '{}'", self.typeName(), self.object().name());
    SetImageRaycastTarget(self.object(), false);
    engine::Transform& card = Node(cardNode, who + ": card");
    engine::Transform& vfx = Node(vfxNode, who + ": vfx");
    auto* info = card.object().getComponent<CardInfo>();
    if (!info)
        throw std::runtime_error(fmt::format(
            "{}: the reward card '{}' has no CardInfo; it should be a \"CollectionCard\"", who,
            card.object().name()));
    info->UpdateCardInfo();
    card.object().setActive(true);
    ChildOf(&vfx, 2, who + ": the reveal effect").object().setActive(true);
    SetImageRaycastTarget(card.object(), false);

    engine::Tweens& tweens = TweensOf(self.engine());
    engine::Sequence turn = tweens.sequence();
    turn.append(tweens.rotate(vfx.object(), engine::Vec3(0, -90, 0), kTurnSeconds))
        .append(tweens.rotate(card.object(), engine::Vec3(0, 0, 0), kTurnSeconds));
    const std::string result = RewardResultText(*info);
    turn.onComplete([resultText, result, then = std::move(then)] {
        if (resultText) resultText->text = result;
        then();
    });
}

}  // namespace

std::string RewardResultText(const CardInfo& card) {
    const std::string name = card.Face().name;
    if (card.MonsterID == MonstersID::Value::Default) return "No card to upgrade this time";
    if (card.LevelCard == 0) return fmt::format("New monster: {}", name);
    const char* gain = card.LevelCard % 3 == 1 ? "+1 health" : "+1 damage";
    return fmt::format("Upgrade: {} card to level {}, {}", name, card.LevelCard, gain);
}

// ---- RewardMB ----

void RewardMB::Init(ecs::World& world, GameState& state) {
    _world = &world;
    _state = &state;
    _interfacePool = &world.GetPool<InterfaceComponent>();
    card = &ChildOf(&transform(), 1, "the reward card area (RewardMB)");
    vfx = &ChildOf(&transform(), 0, "the reward card area (RewardMB)");
}

InterfaceComponent& RewardMB::ui() {
    if (!_world)
        throw std::runtime_error(fmt::format(
            "RewardMB on '{}' (scene {}): Init has not run; the interface set-up calls it",
            object().name(), scene().name()));
    return InterfaceOf(*_world, *_state);
}

void RewardMB::OpenNewCard() {
    if (_opened) return;
    ui();
    if (RewardPending(*_world)) return;
    _opened = true;
    DisableNextButton(scene(), "RewardMB");
    TurnOver(*this, card, vfx, resultText, [this] { WaitBiomLevel(); });
}

void RewardMB::WaitBiomLevel() {
    StartWait(kPauseSeconds, [this] { OpenBiomPanel(); });
}

void RewardMB::OpenBiomPanel() {
    InterfaceComponent& u = ui();
    ShowBiomPanel(engine(), u);
    SetShown(u.RewardPanelHolder, false, "InterfaceComponent.RewardPanelHolder");
    WaitNextLevel();
}

void RewardMB::WaitNextLevel() {
    StartWait(kPauseSeconds, [this] { NextLevel(); });
}

void RewardMB::NextLevel() {
    InterfaceComponent& u = ui();
    engine().loadScene(_state->Settings.SceneNumber);
    SetShown(u.RewardPanelHolder, false, "InterfaceComponent.RewardPanelHolder");
    SetShown(u.HolderCards, false, "InterfaceComponent.HolderCards");
    SetShown(u.MenuHolder, true, "InterfaceComponent.MenuHolder");
}

// ---- RewardPanelMB ----

void RewardPanelMB::Init(ecs::World& world, GameState& state) {
    _world = &world;
    _state = &state;
    _interfacePool = &world.GetPool<InterfaceComponent>();
}

InterfaceComponent& RewardPanelMB::ui() {
    if (!_world)
        throw std::runtime_error(fmt::format(
            "RewardPanelMB on '{}' (scene {}): Init has not run; the interface set-up calls it",
            object().name(), scene().name()));
    return InterfaceOf(*_world, *_state);
}

void RewardPanelMB::OpenNewCard() {
    if (_opened) return;
    ui();
    if (RewardPending(*_world)) return;
    _opened = true;
    if (auto* reward = scene().findObjectOfType<RewardMB>())
        SetImageRaycastTarget(reward->object(), false);
    if (scene().find(kNextButton)) DisableNextButton(scene(), "RewardPanelMB");
    TurnOver(*this, card, vfx, resultText, [this] { WaitBiomLevel(); });
}

void RewardPanelMB::WaitBiomLevel() {
    ChildOf(&transform(), 3, "the reward panel (RewardPanelMB)").object().setActive(false);
    StartWait(kPauseSeconds, [this] { NextLevel(); });
}

void RewardPanelMB::OpenBiomPanel() {
    InterfaceComponent& u = ui();
    ShowBiomPanel(engine(), u);
    SetShown(u.RewardHolder, false, "InterfaceComponent.RewardHolder");
    WaitNextLevel();
}

void RewardPanelMB::WaitNextLevel() {
    StartWait(kPauseSeconds, [this] { NextLevel(); });
}

void RewardPanelMB::NextLevel() {
    ui();
    engine().loadScene(_state->Settings.SceneNumber);
}

}  // namespace game
