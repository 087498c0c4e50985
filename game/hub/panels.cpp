/*
 * Scripts for the smaller hub panels. Init hands a panel the world and the game state, and the
 * methods that touch the interface or the pools depend on it having run. Interface nodes are
 * looked up again at the time of use instead of being kept. CollectionMB clears its two holders
 * through the shared DestroyCardChildren, while the developer button only raises an event entity
 * and leaves the granting to whoever handles it.
 */
#include "game/hub/panels.h"

#include <fmt/core.h>

#include <stdexcept>
#include <vector>

#include "engine/runtime/engine.h"
#include "engine/scene/scene.h"
#include "engine/ui/widgets.h"
#include "game/combat/components.h"
#include "game/core/game_state.h"
#include "game/core/interface_component.h"
#include "game/core/scripts.h"
#include "game/core/ui_nodes.h"
#include "game/hub/components.h"

namespace game {

void DestroyCardChildren(engine::Transform& holder) {
    // Collect first: destroying only marks objects, but keep the walk independent of that.
    std::vector<engine::SceneObject*> doomed;
    for (engine::Transform* child : holder.children()) {
        auto* card = child->object().getComponent<CardInfo>();
        // With children holding MonsterID 0, MonsterID 4 and no CardInfo, only the second is
        // collected.
        if (card && static_cast<int>(card->MonsterID) > 0) doomed.push_back(&child->object());
    }
    for (engine::SceneObject* o : doomed) holder.object().scene().destroy(*o);
}

// ---- CollectionMB ----

void CollectionMB::Init(ecs::World& world, GameState& state) {
    _world = &world;
    _state = &state;
    _interfacePool = &world.GetPool<InterfaceComponent>();
}

void CollectionMB::ToMenu() {
    // Saving comes first, before anything on the screen changes.
    _state->Save();
    InterfaceComponent& ui = InterfaceOf(*_world, *_state);
    SetShown(ui.MenuHolder, true, "InterfaceComponent.MenuHolder");
    SetShown(ui.CollectionMenu, false, "InterfaceComponent.CollectionMenu");
    // MenuMB::UpdateCollection and UpdateDeck add widgets of their own, so the present ones are
    // cleared on leaving.
    RemoveCollection();
    RemoveDeck();
}

void CollectionMB::RemoveCollection() {
    DestroyCardChildren(Node(InterfaceOf(*_world, *_state).CollectionHolder,
                             "InterfaceComponent.CollectionHolder"));
}

void CollectionMB::RemoveDeck() {
    DestroyCardChildren(
        Node(InterfaceOf(*_world, *_state).DeckHolder, "InterfaceComponent.DeckHolder"));
}

// ---- LosePanelMB ----

void LosePanelMB::Init(ecs::World& world, GameState& state) {
    _world = &world;
    _state = &state;
    _interfacePool = &world.GetPool<InterfaceComponent>();
    // Read once into a value, so later moves of LoseHolder do not change it.
    defaultPosLose =
        Node(InterfaceOf(world, state).LoseHolder, "InterfaceComponent.LoseHolder").position();
}

void LosePanelMB::Retry() {
    // Takes the index of the scene this panel is in, whereas the reward handlers load
    // Settings.SceneNumber.
    engine().loadScene(scene().buildIndex());
}

// ---- DevelopPanelMB ----

void DevelopPanelMB::Init(ecs::World& world, GameState& state) {
    _world = &world;
    _state = &state;
    // The flag lives in the shared GameState, and MenuMB::Init clears it too.
    state.inCollection = false;
    _interfacePool = &world.GetPool<InterfaceComponent>();
}

void DevelopPanelMB::UpdateInfo(const std::string& value) {
    if (!text)
        throw std::runtime_error(fmt::format(
            "DevelopPanelMB on '{}' (scene {}): 'text' is not set; point it at a text widget",
            object().name(), scene().name()));
    text->text = value;
}

// ---- StartDeckForDevelop ----

void StartDeckForDevelop::Init(ecs::World& world, GameState& state) {
    _world = &world;
    _state = &state;
    _interfacePool = &world.GetPool<InterfaceComponent>();
    _newMonsterPool = &world.GetPool<NewMonster>();
    _rewardPool = &world.GetPool<RewardComponentEvent>();
}

void StartDeckForDevelop::GetBaseDeck() {
    // _world doubles as the sign that Init has run; _rewardPool is set in the same call, so this
    // check covers its use below.
    if (!_world)
        throw std::runtime_error(fmt::format(
            "StartDeckForDevelop on '{}' (scene {}): Init has not run; initialise the developer "
            "button before wiring GetBaseDeck",
            object().name(), scene().name()));
    // Each press makes a separate entity. While one still carries the event, RewardMB and
    // RewardPanelMB ignore taps on the reward card.
    _rewardPool->Add(_world->NewEntity());
}

}  // namespace game
