#pragma once
// Stage 3 of the tutorial, in the hub after the first battle's reward: open the collection. The
// hand pulses on the collection button with "Open your\ncollection!" (the play button does
// nothing in this stage); when the collection opens the overlay goes and the deck stage waits
// for the collection panel to finish sliding in.
#include "ecs/ecs.hpp"
#include "engine/tween/tweens.h"
#include "game/core/interface_component.h"
#include "game/tutorial/components.h"

namespace game {

class GameState;

class OpenCollection : public ecs::System {
public:
    ecs::SharedRef<GameState> state{this};
    ecs::FilterRef<ecs::Inc<TutorialComponent>> tutorialFilter{this};
    ecs::PoolRef<TutorialComponent> tutorialPool{this};
    ecs::PoolRef<InterfaceComponent> interfacePool{this};

    engine::Sequence _sequence;
    bool _isEnabledUI = false;

    void Run() override;

    void EnableUI(TutorialComponent& t);
    void DoAnimation(TutorialComponent& t);
    void EndStage(TutorialComponent& t);
};

}  // namespace game
