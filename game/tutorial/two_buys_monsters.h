#pragma once
// Stage 0 of the tutorial, in the first battle: buy two monsters. The stage begins the first
// time the fight is switched on (the camera has landed on the board): it holds the fight back,
// points the hand at the first buy card with "Buy Monster!", says "And another one" after the
// first purchase, and after the second hides the overlay, lets the fight go and moves on to the
// merge stage (which runs next in the same frame and holds the fight again).
#include "ecs/ecs.hpp"
#include "engine/tween/tweens.h"
#include "game/core/components.h"
#include "game/core/interface_component.h"
#include "game/tutorial/components.h"

namespace game {

class GameState;

class TwoBuysMonsters : public ecs::System {
public:
    ecs::SharedRef<GameState> state{this};
    ecs::FilterRef<ecs::Inc<TutorialComponent>> tutorialFilter{this};
    ecs::PoolRef<TutorialComponent> tutorialPool{this};
    ecs::PoolRef<InterfaceComponent> interfacePool{this};
    ecs::PoolRef<CameraComponent> cameraPool{this};

    engine::Sequence _sequence;
    bool _isEnabledUI = false;
    bool _textIsChanged = false;

    void Run() override;

    void EnableUI(TutorialComponent& t);
    void DoAnimation(TutorialComponent& t);
    void ChangeText(TutorialComponent& t);
    void EndStage(TutorialComponent& t);
    // One monster bought, not yet two.
    static bool MonsterIsSpawningButNotAll();
    // Both monsters bought.
    static bool AllMonstersIsSpawning();

private:
    bool CameraIsOnBoard();
};

}  // namespace game
