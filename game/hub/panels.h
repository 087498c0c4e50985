#pragma once
// The small hub panels around the main menu: the collection panel, the lose panel, the
// developer information panel and the developer deck button.
#include <string>

#include "ecs/ecs.hpp"
#include "engine/content/fields.h"
#include "engine/content/template.h"
#include "engine/core/math.h"
#include "engine/scene/script.h"
#include "engine/scene/transform.h"
#include "engine/ui/widgets.h"

namespace game {

class GameState;
struct InterfaceComponent;
struct NewMonster;
struct RewardComponentEvent;

// Destroys every direct child of `holder` whose CardInfo has a MonsterID above 0 (children
// without a card, or with MonsterID 0, stay).
void DestroyCardChildren(engine::Transform& holder);

// The collection and deck editor root.
class CollectionMB : public engine::Script {
public:
    void Init(ecs::World& world, GameState& state);
    // Leaves the editor for good this scene: saves collection and deck, shows the menu, hides
    // CollectionMenu and drops the card widgets of both panels.
    void ToMenu();
    void RemoveCollection();  // the collection widgets
    void RemoveDeck();        // the deck panel's card widgets

private:
    ecs::World* _world = nullptr;
    GameState* _state = nullptr;
    ecs::Pool<InterfaceComponent>* _interfacePool = nullptr;
};

// The defeat panel.
class LosePanelMB : public engine::Script {
public:
    engine::Vec3 defaultPosLose{0, 0, 0};  // LoseHolder's world position at set-up

    void Init(ecs::World& world, GameState& state);
    // Loads the active scene again: the level restarts from set-up, nothing is saved.
    void Retry();

private:
    ecs::World* _world = nullptr;
    GameState* _state = nullptr;
    ecs::Pool<InterfaceComponent>* _interfacePool = nullptr;
};

// Developer information; hidden at the end of set-up.
class DevelopPanelMB : public engine::Script {
public:
    engine::Text* text = nullptr;  // editor: the information text

    static void Fields(engine::FieldList<DevelopPanelMB>& f) { f("text", &DevelopPanelMB::text); }

    void Init(ecs::World& world, GameState& state);
    void UpdateInfo(const std::string& value);

private:
    ecs::World* _world = nullptr;
    GameState* _state = nullptr;
    ecs::Pool<InterfaceComponent>* _interfacePool = nullptr;
};

// Developer aid: grants a reward without a battle. The interface set-up does not initialise it;
// a scene that wires GetBaseDeck to a button must call Init first.
class StartDeckForDevelop : public engine::Script {
public:
    void Init(ecs::World& world, GameState& state);
    void GetBaseDeck();

private:
    ecs::World* _world = nullptr;
    GameState* _state = nullptr;
    ecs::Pool<InterfaceComponent>* _interfacePool = nullptr;
    ecs::Pool<NewMonster>* _newMonsterPool = nullptr;
    ecs::Pool<RewardComponentEvent>* _rewardPool = nullptr;
};

}  // namespace game
