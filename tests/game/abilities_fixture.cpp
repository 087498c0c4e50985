/*
 * Drives the ability systems against real units in a battle scene. SetUp narrows the fight group
 * to the ability systems and leaves the fight flag off. Tests then make units through the spawn
 * event, start the fight and advance it frame by frame with play or untilFirstPulse. The outcome
 * is read back from the ECS world, the scene and the log, so what the readers return depends on
 * which frames have already run.
 */
#include "tests/game/abilities_fixture.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "engine/content/assets.h"
#include "engine/content/template.h"
#include "engine/physics/collider.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "game/abilities/check_and_delete_bable_protect_system.h"
#include "game/abilities/create_bable_protection_aura_system.h"
#include "game/abilities/create_slev_debuff_aura_system.h"
#include "game/abilities/create_sparky_explosion_event_system.h"
#include "game/abilities/create_tinki_thunderbolt_event_system.h"
#include "game/abilities/move_tinki_thunderbolt_effect_system.h"
#include "game/abilities/working_slev_debuff_aura_system.h"
#include "game/battlefield/components.h"
#include "game/combat/healthbar_mb.h"
#include "game/core/scripts.h"

namespace game::test {

void AbilityFixture::SetUp() {
    BattleFixture::SetUp();
    // The fight runs the abilities alone: targeting, movement and damage stay in the tests'
    // hands.
    runs = [](GroupId g, const ecs::System& s) {
        // Systems of the other groups all pass; within the fight group only the listed types do.
        return g != GroupId::Fight ||
               IsOneOf<CreateSlevDebuffAuraSystem, WorkingSlevDebuffAuraSystem,
                       CreateBableProtectionAuraSystem, CheckAndDeleteBableProtectSystem,
                       CreateSparkyExplosionEventSystem, MoveTinkiThunderboltEffectSystem,
                       CreateTinkiThunderboltEventSystem>(s);
    };
    start("Battle");
    state().EffectsPool = engine->assets().get<EffectsPool>("AbilityEffects");
    state().FightSystems = false;
}

// Builds a unit by raising a spawn event and running one frame to have it handled. The fight flag
// is held false over that frame and put back at the end, so a unit can be added in mid-fight.
int AbilityFixture::spawn(const UnitSpec& u) {
    const bool wasFighting = state().FightSystems;
    state().FightSystems = false;
    const bool ranged = u.kind == MonstersID::Value::Tinki;
    MonsterVisualAndAnimations v;
    v.ModelPrefab = engine->assets().get<engine::Template>(ranged ? "RangeModel" : "MeleeModel");
    // The event takes damage and health divided by 2^(level-1): at level 3 the factor is 4, so a
    // damage of 40 goes in as 10.
    const float factor = std::pow(2.0f, float(u.level - 1));
    engine::Transform* slot = u.onBoard ? &object("Board/Slot0").transform() : nullptr;
    std::vector<int> before = units();
    pool<MonsterSpawnEvent>()
        .Add(world().NewEntity())
        .Invoke(slot ? slot->position() : u.at, engine::Quat(1, 0, 0, 0), u.onBoard, 5, u.level,
                u.damage / factor, u.maxHealth / factor, 3, u.element, u.kind,
                std::vector<MonsterVisualAndAnimations>(size_t(u.level), v), slot);
    engine->frame(1.0f / 60);
    int made = -1;
    // The event returns no entity, so the new unit is the one missing from the list taken before
    // the frame.
    for (int e : units())
        if (std::find(before.begin(), before.end(), e) == before.end()) made = e;
    if (made < 0) throw std::runtime_error("the spawner built no unit");
    engine::SceneObject& o = *view(made).GameObject;
    if (u.onBoard) {
        // Off its slot but still a board unit: tag, layer and agent as the spawner left them.
        o.transform().setParent(nullptr, true);
        // The event was given the slot's position for a board unit, so the requested place is
        // applied only here.
        o.transform().setPosition(u.at);
    } else if (u.friendly) {
        // What a drop on the floor leaves: a living unit of the player's side.
        pool<FractionComponent>().Get(made).isFriendly = true;
        // The side is kept in the component, in this script and in the object's tag, so the three
        // change together.
        o.getComponent<UnitTagMB>()->IsFriendly = true;
        o.setTag("Friendly");
        view(made).HealthBarMB->SetMaxHealth(health(made).MaxValue);
    }
    state().FightSystems = wasFighting;
    return made;
}

// Entities whose view has no scene object are left out, so callers may dereference GameObject.
std::vector<int> AbilityFixture::units() {
    std::vector<int> out;
    for (ecs::Entity e : world().Filter<ecs::Inc<UnitTag, DamageComponent>>())
        if (pool<ViewComponent>().Get(e).GameObject) out.push_back(e);
    return out;
}

void AbilityFixture::kill(int unit) {
    // A unit killed by an earlier case may still stand while its death plays out.
    if (!pool<DeadTag>().Has(unit)) pool<DeadTag>().Add(unit);
    view(unit).GameObject->setLayer("DeadUnit");
}

engine::SceneObject& AbilityFixture::stray(const engine::Vec3& at) {
    engine::SceneObject& o = engine->scene()->createObject("Stray");
    o.setLayer("AliveUnit");
    o.transform().setPosition(at);
    o.addComponent<engine::CapsuleCollider>().setRadius(0.5f);
    return o;
}

// Runs whole frames only: 1 second at 0.25 is four frames, while 0.1 second at 0.25 is still one
// full frame. The small slack keeps rounding in the sum from adding a frame. dt must be above zero
// or the loop never ends.
void AbilityFixture::play(float seconds, float dt) {
    for (float t = 0; t < seconds - 1e-4f; t += dt) engine->frame(dt);
}

// Five frames of 0.25 advance the fight by 1.25 seconds.
void AbilityFixture::untilFirstPulse() {
    fight();
    for (int i = 0; i < 5; ++i) engine->frame(0.25f);
}

engine::Vec3 AbilityFixture::at(int e) { return view(e).Transform->position(); }

// Returns copies, which stay valid after the events themselves are gone.
std::vector<DamagingEvent> AbilityFixture::hits() {
    std::vector<DamagingEvent> out;
    for (ecs::Entity e : world().Filter<ecs::Inc<DamagingEvent>>())
        out.push_back(pool<DamagingEvent>().Get(e));
    return out;
}

// A unit hit by two events is listed twice, in the order of hits().
std::vector<int> AbilityFixture::hitUnits() {
    std::vector<int> out;
    for (const DamagingEvent& h : hits()) out.push_back(h.UndergoEntity);
    return out;
}

// Objects already marked for destruction are skipped, though the scene walk can still reach them.
std::vector<engine::SceneObject*> AbilityFixture::named(const std::string& name) {
    std::vector<engine::SceneObject*> out;
    engine->scene()->forEachObject([&](engine::SceneObject& o) {
        if (o.name() == name && !o.destroyPending()) out.push_back(&o);
    });
    return out;
}

std::vector<std::string> AbilityFixture::infos() {
    return engine->log().texts(engine::LogLevel::Info);
}

}  // namespace game::test
