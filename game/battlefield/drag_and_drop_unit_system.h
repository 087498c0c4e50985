#pragma once
// The monster picked up from the board (InputSystem) follows the finger over the ground and the
// board and is lifted a little so it reads as held; a ring marks where a release would put it.
// The release decides:
//   on an empty slot            moved there (1.5 above the slot)
//   on an equal monster         a MergeUnitEvent (dragged first); MergeUnitSystem does the rest
//   on any other monster        back to its slot (ReturnToDefault: 1 above the slot)
//   over the board area         alive at the "ForLanding" point (TeleportToGround)
//   on the ground               alive where it was released
//   on nothing                  back to its slot
// Tutorial stages narrow this: at TwoBuysMonsters nothing moves; at MergeMonsters empty slots
// and the ground send it back; at DragAndDropMonster empty slots send it back and the board area
// sends it back and tells the tutorial of the far drop (the ground tells it of the drop).
// A win or a loss while the finger is down puts the monster back at once. Monsters merge only
// when both have the same EcsInfoMB.unitID and the same level, below _maxLevelForMerge.
//
// A pick-up whose finger went up in the same frame (InputSystem removed TouchEvent) is put back
// and its drag component removed, so no monster is left detached with its collider off.
#include "ecs/ecs.hpp"
#include "engine/core/math.h"
#include "game/battlefield/components.h"
#include "game/combat/components.h"
#include "game/core/components.h"
#include "game/core/game_state.h"

namespace engine {
class Transform;
}

namespace game {

class DropMarkerMB;
class LandingMarkMB;

class DragAndDropUnitSystem : public ecs::System {
public:
    ecs::WorldRef world{this};
    ecs::SharedRef<GameState> state{this};
    ecs::FilterRef<ecs::Inc<TouchEvent, DragAndDropUnitComponent>> dragsHeld{this};
    ecs::FilterRef<ecs::Inc<DragAndDropUnitComponent>, ecs::Exc<TouchEvent>> dragsEnded{this};
    ecs::FilterRef<ecs::Inc<WinEvent>> wins{this};
    ecs::FilterRef<ecs::Inc<LoseEvent>> loses{this};
    ecs::PoolRef<DragAndDropUnitComponent> drags{this};
    ecs::PoolRef<TouchEvent> touches{this};
    ecs::PoolRef<ViewComponent> views{this};
    ecs::PoolRef<Movable> movables{this};
    ecs::PoolRef<HealthComponent> healths{this};
    ecs::PoolRef<OnBoardUnitTag> onBoard{this};
    ecs::PoolRef<LevelComponent> levels{this};
    ecs::PoolRef<MergeUnitEvent> merges{this};

    int _maxLevelForMerge = 4;  // units of this level or above never merge
    // How far a held monster's model floats above the point under the finger, world units.
    static constexpr float kHeldLift = 0.9f;

    // What a release at the pointer would do now (the transition table above).
    enum class Drop { Back, ToSlot, Merge, ToLanding, FarDrop, Alive };
    struct Plan {
        Drop what = Drop::Back;
        engine::Transform* slot = nullptr;  // ToSlot, Merge: the slot under the finger
        int target = ecs::kNone;            // Merge: the monster dropped on
        engine::Vec3 point{0, 0, 0};        // where the marker goes
    };
    Plan PlanRelease(int inputEntity);

    void Run() override;

    // Both take the input entity. ReturnToDefault puts the unit back on its slot, on-board
    // (agent off); TeleportToGround makes it alive at "ForLanding" and ends the drag.
    void ReturnToDefault(int entity);
    void TeleportToGround(int entity);

private:
    // Removes DragAndDropUnitComponent and TouchEvent from the input entity; hides the marker.
    void EndDrag(int entity);
    void Follow(int entity);
    void Release(int entity);
    // The common part of coming alive (ground or landing point): bar, agent, collider, tag,
    // model, layer; the drag components go.
    void ComeAlive(int entity);
    void SetHeld(int unit, bool held);
    // The battle scene's drop marker and landing mark, found once, not at every frame of a drag;
    // null when the scene has none.
    DropMarkerMB* Marker();
    LandingMarkMB* Landing();
    void SetLayer(engine::SceneObject& root, const char* layer);

    engine::ObjectRef<DropMarkerMB> marker_;
    engine::ObjectRef<LandingMarkMB> landing_;
};

}  // namespace game
