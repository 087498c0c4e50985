#pragma once
// Stage 1 of the tutorial, in the first battle: merge the two bought monsters. While the board
// is in play it holds the fight back and moves the hand from one monster to the other with
// "Merge Monsters!" between them; when the merge is done it hides the overlay, lets the fight go
// and moves on to the drag stage (which runs next in the same frame and holds the fight again).
// The hand needs two monsters to point at: with fewer on the board the overlay waits for them.
#include <optional>
#include <utility>

#include "ecs/ecs.hpp"
#include "engine/core/math.h"
#include "engine/tween/tweens.h"
#include "game/core/components.h"
#include "game/tutorial/components.h"

namespace game {

class GameState;

class MergeMonsters : public ecs::System {
public:
    ecs::SharedRef<GameState> state{this};
    ecs::FilterRef<ecs::Inc<TutorialComponent>> tutorialFilter{this};
    ecs::PoolRef<TutorialComponent> tutorialPool{this};
    ecs::PoolRef<CameraComponent> cameraPool{this};
    ecs::FilterRef<ecs::Inc<UnitTag, OnBoardUnitTag, ViewComponent>> boardUnits{this};
    ecs::PoolRef<ViewComponent> viewPool{this};

    engine::Sequence _sequence;
    bool _isEnabledUI = false;

    void Run() override;

    void EnableUI(TutorialComponent& t);
    // Lays the hand's path out between the two monsters; false when the board holds fewer
    // than two monsters at different places.
    bool DoAnimation(TutorialComponent& t);
    void EndStage(TutorialComponent& t);

private:
    // The first monster on the board and the last one standing elsewhere, in world space.
    std::optional<std::pair<engine::Vec3, engine::Vec3>> MergePair();
};

}  // namespace game
