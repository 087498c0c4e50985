#pragma once
// The battle scene of the test content with the monster abilities in their fight rows. Units
// are built by the real monster spawner (test template "Monster": one capsule of radius 0.5 and
// height 2 on "AliveUnit", zone triggers on "Zone", a health bar), one per frame while the fight
// is off; the fight is switched on by the test. The ability effects are the test content's
// "AbilityEffects" pool.
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "game/combat/components.h"
#include "game/core/records.h"
#include "tests/game/battle_fixture.h"

namespace game::test {

struct UnitSpec {
    MonstersID::Value kind = MonstersID::Value::Vuvov;
    bool friendly = false;
    engine::Vec3 at{0, 0, 0};
    float maxHealth = 100;  // after the level's doubling
    float damage = 10;      // after the level's doubling
    ElementalType element = ElementalType::Default;
    int level = 1;
    bool onBoard = false;  // a bought unit still on the board (layer "OnBoardUnit")
};

class AbilityFixture : public BattleFixture {
protected:
    void SetUp() override;

    // Builds one unit through the spawner (one frame, fight off) and returns its entity.
    int spawn(const UnitSpec& u);
    std::vector<int> units();

    // What death leaves for the ability queries: the dead marker and the dead layer.
    void kill(int unit);
    // An object on the living layer with a collider but no EcsInfoMB (content that breaks the
    // rule that every such collider links to its entity).
    engine::SceneObject& stray(const engine::Vec3& at);

    void fight() { state().FightSystems = true; }
    // Plays frames of `dt` seconds for `seconds` of game time.
    void play(float seconds, float dt = 0.1f);
    // With the fight on and both aura countdowns at 1 second, frames of 0.25 s pulse on the
    // fifth: four frames take the countdown to 0, the fifth pulses.
    void untilFirstPulse();

    ViewComponent& view(int e) { return pool<ViewComponent>().Get(e); }
    HealthComponent& health(int e) { return pool<HealthComponent>().Get(e); }
    engine::Vec3 at(int e);

    // Every DamagingEvent waiting in the world, in the order raised (nothing consumes them here,
    // so the pool keeps that order).
    std::vector<DamagingEvent> hits();
    std::vector<int> hitUnits();
    // Objects of the scene with this name (effect instances keep their template's name).
    std::vector<engine::SceneObject*> named(const std::string& name);
    // Info lines of the log since the last clear, in order.
    std::vector<std::string> infos();
};

}  // namespace game::test
