#pragma once
// The reward card of a won battle, face down until the player taps it. RewardMB sits on the
// reward card area (child 0 the reveal effect, child 1 the card); RewardPanelMB on the reward
// panel is the other handler a scene can wire to the tap. Either turns the card over (the
// effect turns away in 0.5 s, then the card turns to face the player in 0.5 s) and then leads
// to the next level:
//   RewardMB:      1.5 s, the biome panel, 1.5 s, the next level's scene;
//   RewardPanelMB: its child 3 hidden, 1.5 s, the next level's scene.
// The next scene is Settings.SceneNumber, already advanced by the win.
#include <string>

#include "ecs/ecs.hpp"
#include "engine/content/fields.h"
#include "engine/scene/script.h"

namespace engine {
class Text;
class Transform;
}  // namespace engine

namespace game {

class CardInfo;
class GameState;
struct InterfaceComponent;

// What the turned-over card says in words: "New monster: Tinki", "Upgrade: Vuvov card to level
// 2, +1 damage", or, for a card without a monster (a win with nothing to upgrade), "No card to
// upgrade this time". New cards are the only rewards at LevelCard 0.
std::string RewardResultText(const CardInfo& card);

class RewardMB : public engine::Script {
public:
    engine::Transform* card = nullptr;  // child 1 of this node, set by Init
    engine::Transform* vfx = nullptr;   // child 0 of this node, set by Init
    // Editor, optional: a text that says what the reward was once the card has turned over.
    engine::Text* resultText = nullptr;

    static void Fields(engine::FieldList<RewardMB>& f) { f("resultText", &RewardMB::resultText); }

    // Stores world and state, fetches the interface pool, takes card and vfx from the children
    // (fewer than two children is an error naming this object).
    void Init(ecs::World& world, GameState& state);
    // The tap on the face-down card: switches off and hides the "ButtonNext" button, takes this
    // card's own ray target away (so a second tap finds nothing), shows the card and child 2 of
    // the effect, and turns it over; then WaitBiomLevel. Later calls do nothing: the card turns
    // over once. A tap while the reward is still being decided does nothing either.
    void OpenNewCard();
    void WaitBiomLevel();  // 1.5 s, then OpenBiomPanel
    void OpenBiomPanel();  // biome panel shown, reward panel hidden, then WaitNextLevel
    void WaitNextLevel();  // 1.5 s, then NextLevel
    // Loads the next level's scene (at the end of the frame) and puts the old interface back to
    // its menu layout meanwhile.
    void NextLevel();

private:
    InterfaceComponent& ui();

    ecs::World* _world = nullptr;
    GameState* _state = nullptr;
    ecs::Pool<InterfaceComponent>* _interfacePool = nullptr;
    bool _opened = false;
};

// On the reward panel; card and vfx are set in the editor.
class RewardPanelMB : public engine::Script {
public:
    engine::Transform* card = nullptr;   // editor: the reward card
    engine::Transform* vfx = nullptr;    // editor: the reveal effect
    engine::Text* resultText = nullptr;  // editor, optional: as RewardMB's

    static void Fields(engine::FieldList<RewardPanelMB>& f) {
        f("card", &RewardPanelMB::card)("vfx", &RewardPanelMB::vfx)("resultText",
                                                                    &RewardPanelMB::resultText);
    }

    void Init(ecs::World& world, GameState& state);
    // As RewardMB's, except that it first takes the scene's RewardMB image off the rays and
    // switches "ButtonNext" off only when that object is active.
    void OpenNewCard();
    void WaitBiomLevel();  // hides child 3, 1.5 s, then NextLevel (no biome panel)
    void OpenBiomPanel();  // biome panel shown, reward card area hidden, then WaitNextLevel
    void WaitNextLevel();  // 1.5 s, then NextLevel
    void NextLevel();      // loads the next level's scene

private:
    InterfaceComponent& ui();

    ecs::World* _world = nullptr;
    GameState* _state = nullptr;
    ecs::Pool<InterfaceComponent>* _interfacePool = nullptr;
    bool _opened = false;
};

}  // namespace game
