// How the battlefield's components and events read in world dumps (their fields are listed next
// to each type).
#include "game/battlefield/components.h"

#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "game/core/json_refs.h"

namespace game {

// Overwrites every field of the event in one call, so nothing is left at the defaults of a fresh
// component, such as the all-zero Direction, which is not a valid rotation. A field added to the
// struct needs a parameter and an assignment here too, or it keeps its default.
void MonsterSpawnEvent::Invoke(const engine::Vec3& spawnPoint, const engine::Quat& direction,
                               bool friendly, int cost, int level, float damage, float health,
                               float moveSpeed, ElementalType elemental,
                               MonstersID::Value monsterID,
                               std::vector<MonsterVisualAndAnimations> visualAndAnimations,
                               engine::Transform* holder) {
    SpawnPoint = spawnPoint;
    Direction = direction;
    isFriendly = friendly;
    Cost = cost;
    Level = level;
    Damage = damage;
    Health = health;
    MoveSpeed = moveSpeed;
    Elemental = elemental;
    MonsterID = monsterID;
    // The list arrives by value and is moved on, which saves a second copy.
    VisualAndAnimations = std::move(visualAndAnimations);
    Holder = holder;
}

ECS_DESCRIBE(PhysicsComponent)
ECS_DESCRIBE(GoldAddingComponent)
ECS_DESCRIBE(MonsterSpawner)
ECS_DESCRIBE(InputComponent)
ECS_DESCRIBE(MonsterSpawnEvent)
ECS_DESCRIBE(MergeUnitEvent)
ECS_DESCRIBE(TouchEvent)
ECS_DESCRIBE(DragAndDropUnitComponent)
ECS_DESCRIBE(DragWaitEvent)

}  // namespace game
