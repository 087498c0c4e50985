/*
 * Gives interface code checked access to layout nodes, engine services, the active scene and the
 * interface component. Most checks throw with a message saying what is absent, so callers can use
 * the returned references without testing them. Two cases are softer: a level report without
 * analytics is logged and dropped, and a collection view without an opener returns false.
 */
#include "game/core/ui_nodes.h"

#include <fmt/core.h>

#include <stdexcept>

#include "engine/analytics/analytics.h"
#include "engine/runtime/engine.h"
#include "engine/scene/scene.h"
#include "engine/tween/tweens.h"
#include "game/core/game_state.h"
#include "game/core/interface_component.h"

namespace game {

namespace {
std::string SceneName(const engine::Transform& node) {
    return node.object().scene().name();
}
}  // namespace

// The text in what serves only the error message, so it should name the layout field the caller
// was after.
engine::Transform& Node(engine::Transform* node, const std::string& what) {
    if (!node)
        throw std::runtime_error(fmt::format(
            "interface: {} is not set; check the interface layout (InitInterface fills it)", what));
    return *node;
}

engine::Transform& ChildOf(engine::Transform* node, int index, const std::string& what) {
    engine::Transform& n = Node(node, what);
    // Indices count from zero: with three children, 2 is the last one accepted and 3 throws.
    if (index < 0 || index >= n.childCount())
        throw std::runtime_error(
            fmt::format("interface: {} ('{}' in scene {}) has {} children, but child {} is needed; "
                        "fix the interface layout",
                        what, n.object().name(), SceneName(n), n.childCount(), index));
    return n.child(index);
}

// Hiding an unset node throws as well; it is not treated as already hidden.
void SetShown(engine::Transform* node, bool shown, const std::string& what) {
    Node(node, what).object().setActive(shown);
}

engine::Tweens& TweensOf(engine::Engine& engine) {
    auto* t = engine.service<engine::Tweens>();
    if (!t)
        throw std::runtime_error(
            "interface: the engine has no tween service; install the UI (engine::InstallUi) "
            "before loading a play scene");
    return *t;
}

void MoveTo(engine::Engine& engine, engine::Transform& node, const engine::Vec3& target,
            float seconds) {
    // The service is looked up on each call, so a missing one throws before a tween is requested.
    TweensOf(engine).move(node.object(), target, seconds);
}

engine::Scene& ActiveScene(engine::Engine& engine) {
    engine::Scene* s = engine.scene();
    if (!s) throw std::runtime_error("interface: no scene is loaded");
    return *s;
}

InterfaceComponent& InterfaceOf(ecs::World& world, const GameState& state) {
    auto& pool = world.GetPool<InterfaceComponent>();
    // The null-entity test comes first so that the pool is not asked about an entity that stands
    // for none.
    if (GameState::isNullableEntity(state.InterfaceEntity) || !pool.Has(state.InterfaceEntity))
        throw std::runtime_error(fmt::format(
            "interface: GameState.InterfaceEntity ({}) has no InterfaceComponent; the interface "
            "set-up (InitInterface) must run first",
            state.InterfaceEntity));
    return pool.Get(state.InterfaceEntity);
}

void SendLevelStart(engine::Engine& engine, const GameState& state) {
    auto* analytics = engine.service<engine::Analytics>();
    if (!analytics) {
        engine.log().error(
            "level start: the engine has no analytics service, so the report is not sent; "
            "install the UI (engine::InstallUi)");
        return;
    }
    // Settings.Level 3 is reported as "Level_3". ActiveScene can still throw here when no scene is
    // loaded.
    analytics->LevelStart(fmt::format("Level_{}", state.Settings.Level), true, "",
                          ActiveScene(engine).name());
}

namespace {
// Process-wide and null until an opener is set. Being a plain function pointer, it cannot carry
// captured state; the menu argument is all the opener is given.
void (*collectionOpener)(MenuMB&) = nullptr;
}  // namespace

// The last call wins, and passing null removes the opener.
void SetCollectionOpener(void (*open)(MenuMB& menu)) { collectionOpener = open; }

// True means the opener was called, not that the view is confirmed open.
bool OpenCollectionView(MenuMB& menu) {
    if (!collectionOpener) return false;
    collectionOpener(menu);
    return true;
}

}  // namespace game
