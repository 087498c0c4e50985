#pragma once
// Stage 2 of the tutorial, in the first battle: drag a monster from the board onto the floor.
// It holds the fight back and moves the hand from the monster to a spot on the floor with
// "Drag and drop\nmonster\non the floor!"; a release over the board's edge area changes the text
// to "You try\nso far!" once; when a monster stands on the floor it hides the overlay and the
// fight starts for real. The hand needs a monster to start from: with the board empty the
// overlay waits for one.
#include <optional>

#include "ecs/ecs.hpp"
#include "engine/core/math.h"
#include "engine/tween/tweens.h"
#include "game/core/components.h"
#include "game/tutorial/components.h"

namespace game {

class GameState;

class DragAndDropMonster : public ecs::System {
public:
    ecs::SharedRef<GameState> state{this};
    ecs::FilterRef<ecs::Inc<TutorialComponent>> tutorialFilter{this};
    ecs::PoolRef<TutorialComponent> tutorialPool{this};
    ecs::PoolRef<CameraComponent> cameraPool{this};
    ecs::FilterRef<ecs::Inc<UnitTag, OnBoardUnitTag, ViewComponent>> boardUnits{this};
    ecs::PoolRef<ViewComponent> viewPool{this};

    engine::Sequence _sequence;
    // Where the hand shows the drop, in world space: the scene's landing mark ("ForLanding",
    // on the lane where monsters let go over the board come alive) when it has one, this point
    // in front of the board otherwise. A fixed point can sit on the player's own tower in a
    // level laid out otherwise, and a drop there is not on the floor.
    engine::Vec3 _dropPositiom{0, 0, 10};
    bool _isEnabledUI = false;
    bool _textIsChanged = false;

    void Run() override;

    void EnableUI(TutorialComponent& t);
    void DoAnimation(TutorialComponent& t);
    void ChangeText(TutorialComponent& t);
    void EndStage(TutorialComponent& t);

private:
    // The last monster found on the board, in world space.
    std::optional<engine::Vec3> LastBoardUnit();
};

}  // namespace game
