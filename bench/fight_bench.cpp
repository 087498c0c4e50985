// Whole frames of a big fight in the first battle: N monsters, half per side, built by the
// game's own spawner with their zones, agents, animators and health bars, fighting under the
// real schedule (every fight system on the branch runs). Run:
//   mergefront-bench --benchmark_filter=FightStep
//
// BM_FightStep/N: the monsters stand along the lane at a real battle's density, one per lane
// unit (the lane is 10 wide), in squads of five that alternate sides, so every monster has
// enemies in its detection zone. The lane, the ground under it and its navigation mesh grow
// with N, the bases stand at its ends: the density, and so the work per monster, stays the same.
// BM_FightStepDense/N: every monster within one detection radius of the lane's middle, the
// worst case for sensing (every zone sees every body).
//
// Monsters and bases get health no fight of these lengths can use up, and the bases send no
// squads, so the fight stays the same fight: nobody dies, nobody comes and nobody wins while
// the frames are measured (a benchmark in which anyone
// died before its measured frames stops with an error). The kinds are the catalogue's, Sparky
// excepted (see SpawnFight).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "bench/measure.h"
#include "bench/first_battle.h"
#include "engine/navigation/navigation.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/runtime/engine.h"
#include "engine/scene/scene.h"
#include "game/battlefield/components.h"
#include "game/combat/components.h"
#include "game/combat/healthbar_mb.h"
#include "game/core/components.h"
#include "game/core/game_state.h"
#include "game/core/records.h"
#include "game/core/scripts.h"
#include "game/core/startup.h"

namespace {

constexpr float kLaneHalfWidth = 4.0f;  // monsters stand within the 10-wide lane's edges
constexpr float kLanePerMonster = 1.0f;  // lane units per monster: a heated real battle
constexpr int kSquad = 5;
// Far more than 600 frames of hits take, and small enough that the damage rules' whole-number
// rounding holds it exactly.
constexpr float kEndlessHealth = 1e6f;
constexpr float kDetectionRadius = 8.0f;  // the unit template's detection zone
constexpr float kBaseClearance = 20.0f;   // from the outermost monster to a base's centre
// Frames after the spawn before measuring: the first two seconds of the battle, when the
// monsters meet and every list, pool and crowd slot reaches its size.
constexpr int kWarmUpFrames = 120;
// Frames after the measured ones over which the share of walking monsters is counted.
constexpr int kWalkingFrames = 300;

engine::Vec3 BasePosition(ecs::World& world, int entity) {
    auto& views = world.GetPool<game::ViewComponent>();
    return views.Get(entity).Transform->position();
}

void MoveBase(ecs::World& world, int entity, float z) {
    auto& views = world.GetPool<game::ViewComponent>();
    engine::Transform* t = views.Get(entity).Transform;
    engine::Vec3 p = t->position();
    p.z = z;
    t->setPosition(p);
    auto& health = world.GetPool<game::HealthComponent>().Get(entity);
    health.MaxValue = health.CurrentValue = kEndlessHealth;
}

// Lengthens the ground's walkable box to cover z0..z1 (plus room behind the bases) and builds
// the navigation mesh again.
bool StretchGround(engine::Engine& eng, float z0, float z1) {
    engine::SceneObject* ground = eng.scene()->find("Ground");
    auto* box = ground ? ground->getComponent<engine::BoxCollider>() : nullptr;
    if (!box) return false;
    const float margin = kBaseClearance + 10.0f;
    engine::Vec3 size = box->size(), center = box->center();
    const float lo =
        std::min(z0 - margin, ground->transform().position().z + center.z - size.z * 0.5f);
    const float hi =
        std::max(z1 + margin, ground->transform().position().z + center.z + size.z * 0.5f);
    size.z = hi - lo;
    center.z = (lo + hi) * 0.5f - ground->transform().position().z;
    box->setSize(size);
    box->setCenter(center);
    auto* nav = eng.service<engine::Navigation>();
    return nav && nav->build();
}

// Raises one spawn event per monster, as the enemy bases' spawner does, and lets the spawner
// build them; then the player's half comes alive on the field the way a dropped monster does.
std::string SpawnFight(bench::FirstBattle& battle, int n, bool dense) {
    game::GameState& state = battle.state();
    ecs::World& world = battle.world();
    game::GetMonster* catalogue = state._monsterStorage;
    // Every kind but the Sparky: its explosion deals its own health, which the endless health
    // below would make a blast that wipes out everything around it.
    std::vector<const game::MonsterStorage*> kinds;
    if (catalogue)
        for (const game::MonsterStorage* m : catalogue->monster)
            if (m && m->MonsterID != game::MonstersID::Value::Sparky) kinds.push_back(m);
    if (kinds.empty()) return "the monster catalogue has no kind but the Sparky";

    const int playerBase = state.GetPlayerBaseEntity();
    const int enemyBase = state.GetEnemyBaseEntity();
    const float mid = (BasePosition(world, playerBase).z +
                       BasePosition(world, enemyBase).z) * 0.5f;
    const float length = dense ? 2 * kDetectionRadius : n * kLanePerMonster;
    const float z0 = mid - length * 0.5f, z1 = mid + length * 0.5f;
    // Far enough that the crowd's pushing never brings a monster to a base's door (a unit that
    // touches a base dies there).
    MoveBase(world, playerBase, std::min(BasePosition(world, playerBase).z, z0 - kBaseClearance));
    MoveBase(world, enemyBase, std::max(BasePosition(world, enemyBase).z, z1 + kBaseClearance));
    if (!StretchGround(battle.engine(), z0, z1))
        return "the ground has no BoxCollider or no navigation mesh could be built";
    // The bases send no squads of their own: the N monsters are the whole fight, and what is
    // measured is a fight, not the building of new monsters.
    std::vector<ecs::Entity> spawners;
    for (ecs::Entity e : world.Filter<ecs::Inc<game::MonsterSpawner>>()) spawners.push_back(e);
    for (ecs::Entity e : spawners) world.GetPool<game::MonsterSpawner>().Del(e);

    std::mt19937 rng(11);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    const float y = BasePosition(world, playerBase).y;
    auto& spawns = world.GetPool<game::MonsterSpawnEvent>();
    for (int i = 0; i < n; ++i) {
        const bool friendly = (i / kSquad) % 2 == 0;
        engine::Vec3 at;
        if (dense) {
            // Uniform over the disc, a little inside the detection radius.
            const float r = std::sqrt(unit(rng)) * (kDetectionRadius - 1.0f);
            const float a = unit(rng) * 6.2831853f;
            at = {r * std::cos(a), y, mid + r * std::sin(a)};
        } else {
            at = {(unit(rng) * 2 - 1) * kLaneHalfWidth, y, z0 + (i + 0.5f) * kLanePerMonster};
        }
        const game::MonsterStorage& kind = *kinds[size_t(i) % kinds.size()];
        const engine::Quat facing =
            friendly ? engine::Quat(1, 0, 0, 0) : engine::Quat(0, 0, 1, 0);  // enemies face -z
        spawns.Add(world.NewEntity())
            .Invoke(at, facing, false, kind.Cost, 1, kind.Damage, kEndlessHealth, kind.MoveSpeed,
                    kind.Elemental, kind.MonsterID, kind.VisualAndAnimations, nullptr);
    }
    battle.frame();

    // The player's half: what the drop onto the field leaves on a bought monster.
    auto& fractions = world.GetPool<game::FractionComponent>();
    auto& views = world.GetPool<game::ViewComponent>();
    int built = 0;
    for (ecs::Entity e : world.Filter<ecs::Inc<game::UnitTag, game::ViewComponent>>()) {
        ++built;
        engine::SceneObject* root = views.Get(e).GameObject;
        if (root->transform().forward().z < 0) continue;  // spawned facing the player: an enemy
        root->setTag("Friendly");
        root->getComponent<game::UnitTagMB>()->IsFriendly = true;
        fractions.Get(e).isFriendly = true;
        if (game::HealthbarMB* bar = views.Get(e).HealthBarMB) bar->SetMaxHealth(kEndlessHealth);
    }
    if (built != n)
        return "the spawner built " + std::to_string(built) + " of " + std::to_string(n) +
               " monsters (see the spawn tests)";
    return {};
}

// The share of the monsters that walk, over `frames` more frames: those steered to a target
// (a target, neither held by a body in reach nor dead). A walker costs more than a monster that
// stands and fights (its agent steers and avoids, its body and zones move), so rows whose fights
// differ in it differ in cost per monster for that alone.
double WalkingShare(bench::FirstBattle& battle, int n, int frames) {
    ecs::World& world = battle.world();
    auto& targets = world.GetPool<game::Targetable>();
    long long walking = 0;
    for (int f = 0; f < frames; ++f) {
        battle.frame();
        for (ecs::Entity e : world.Filter<ecs::Inc<game::UnitTag, game::Targetable>,
                                          ecs::Exc<game::IsForcedStoppedTag, game::DeadTag>>())
            if (targets.Get(e).TargetEntity != ecs::kNone) ++walking;
    }
    return static_cast<double>(walking) / (static_cast<double>(frames) * n);
}

void RunFight(benchmark::State& state, bool dense,
              const bench::FirstBattle::Window* drawn = nullptr) {
    const int n = static_cast<int>(state.range(0));
    bench::FirstBattle battle(bench::FirstBattle::Start::FromMenu, drawn);
    if (!battle.error().empty()) {
        state.SkipWithError(battle.error().c_str());
        return;
    }
    if (const std::string err = SpawnFight(battle, n, dense); !err.empty()) {
        state.SkipWithError(err.c_str());
        return;
    }
    battle.frames(kWarmUpFrames);
    int dead = 0;
    for (ecs::Entity e : battle.world().Filter<ecs::Inc<game::UnitTag, game::DeadTag>>()) {
        (void)e;
        ++dead;
    }
    if (dead > 0) {
        const std::string err = std::to_string(dead) + " of " + std::to_string(n) +
                                " monsters died before the measured frames; the fight is no "
                                "longer the one this benchmark measures";
        state.SkipWithError(err.c_str());
        return;
    }
    bench::MeasureFrames(state, battle);
    state.counters["per_monster"] = benchmark::Counter(
        n, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["overlaps"] =
        static_cast<double>(battle.engine().service<engine::Physics>()->overlapCount());
    state.counters["objects"] = static_cast<double>(battle.engine().scene()->objectCount());
    if (!drawn) state.counters["walking"] = WalkingShare(battle, n, kWalkingFrames);
}

void BM_FightStep(benchmark::State& state) {
    RunFight(state, false);
}
void BM_FightStepDense(benchmark::State& state) {
    RunFight(state, true);
}
// The BM_FightStep/N fight drawn: the OpenGL renderer draws each frame into a 540 x 960 window,
// which is then shown, as the window loop does. Needs a display (xvfb-run -a); Mesa's software
// rasteriser fills the pixels in threads of its own, so the CPU column (this thread) less
// BM_FightStep/N's is what drawing and showing a frame cost the game's thread.
void BM_DrawFrame(benchmark::State& state) {
    const bench::FirstBattle::Window window;
    RunFight(state, false, &window);
}

// Fixed frame counts: setting a big fight up costs far more than a frame, so the harness
// should not build it again to find an iteration count.
BENCHMARK(BM_FightStep)
    ->Arg(50)->Arg(100)->Arg(200)->Arg(400)->Arg(1000)
    ->Iterations(600)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FightStepDense)
    ->Arg(50)->Arg(100)->Arg(200)
    ->Iterations(600)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawFrame)
    ->Arg(50)->Arg(200)->Arg(1000)
    ->Iterations(120)
    ->Unit(benchmark::kMillisecond);

}  // namespace
