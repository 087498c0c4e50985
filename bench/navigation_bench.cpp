// Crowd cost per frame. Run: mergefront-bench --benchmark_filter=Crowd
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/navigation/navigation.h"
#include "engine/runtime/engine.h"
#include "engine/scene/scene.h"

namespace {

// An engine on a content folder of one scene: a walkable ground box of the given scale with its
// top at y = 0; `surfaceFields` adds members to its NavMeshSurface (",\"cellSize\": 0.3").
struct GroundScene {
    std::unique_ptr<engine::Engine> engine;
    engine::Navigation* navigation = nullptr;
    GroundScene(const std::string& folder, const std::string& scale,
                const std::string& surfaceFields) {
        const auto dir = std::filesystem::temp_directory_path() / folder;
        std::filesystem::create_directories(dir / "scenes");
        std::ofstream(dir / "project.json") << R"({"layers": ["Default"], "scenes": ["Ground"]})";
        std::ofstream(dir / "scenes" / "Ground.json")
            << R"({"objects": [{"name": "Ground", "position": [0, -0.5, 0], "scale": )" << scale
            << R"(, "components": [{"type": "NavMeshSurface")" << surfaceFields << "}]}]}";
        engine::EngineConfig cfg;
        cfg.contentDir = dir;
        cfg.dataDir = dir / "data";
        cfg.consoleLog = false;
        engine = std::make_unique<engine::Engine>(cfg);
        navigation = &engine::InstallNavigation(*engine);
        engine->loadSceneNow("Ground");
    }
};

// A 100 x 100 ground; agents start on a grid and each chases its own target, which circles
// around the field. Every frame: each agent is given its target's new position (as game code
// does), then the crowd moves (paths, avoidance, integration) and objects are written back.
void BM_CrowdChase(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    GroundScene field("mergefront-bench-navigation", "[100, 1, 100]", R"(, "cellSize": 0.3)");
    engine::Engine& eng = *field.engine;
    engine::Navigation& nav = *field.navigation;
    std::vector<engine::NavMeshAgent*> agents;
    const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(n))));
    for (int i = 0; i < n; ++i) {
        engine::SceneObject& o = eng.scene()->createObject("Agent");
        o.transform().setPosition(
            {-45.0f + 90.0f * (i % side) / side, 0, -45.0f + 90.0f * (i / side) / side});
        agents.push_back(&o.addComponent<engine::NavMeshAgent>());
    }
    const float dt = 1.0f / 30;
    float t = 0;
    for (auto _ : state) {
        t += dt;
        for (int i = 0; i < n; ++i) {
            const float a =
                t * 0.3f + static_cast<float>(i) * 2.399f;  // targets spread round the field
            const float r = 10.0f + 30.0f * static_cast<float>(i % 7) / 7;
            agents[i]->setDestination({r * std::cos(a), 0, r * std::sin(a)});
        }
        nav.animate(dt);
    }
    state.counters["agents"] = nav.agentCount();
}
BENCHMARK(BM_CrowdChase)->Arg(200)->Arg(1000)->Unit(benchmark::kMillisecond);

// A fight's crowd: N agents in a 20-unit-wide lane, standing 2.2 units apart in rows of eight
// with a free file down the middle, the lane as long as they need; one in 35 of them walks to
// and fro along that file between two points 6 units apart, past the standing ones (each of
// which it steers around). Every frame: the walkers that arrived are sent back, then one crowd
// update at 1/30 s. What standing agents cost: per agent, the time should stay flat from 200 to
// 1000 agents, as the walkers' share does.
void BM_CrowdStanding(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    constexpr int kWalkEvery = 35;
    constexpr float kStep = 2.2f;
    const int walking = n / kWalkEvery, rows = (n - walking + 7) / 8;
    const float length = rows * kStep + 4;
    GroundScene lane("mergefront-bench-navstanding-" + std::to_string(n),
                     "[20, 1, " + std::to_string(length) + "]", "");
    engine::Engine& eng = *lane.engine;
    engine::Navigation& nav = *lane.navigation;
    const auto add = [&](const engine::Vec3& at) {
        engine::SceneObject& o = eng.scene()->createObject("Agent");
        o.transform().setPosition(at);
        engine::NavMeshAgent& a = o.addComponent<engine::NavMeshAgent>();
        a.radius = 0.7f;
        a.stoppingDistance = 0.3f;
        return &a;
    };
    for (int i = 0; i < n - walking; ++i) {
        const int col = i % 8;
        add({(col < 4 ? -8.8f : -6.6f) + col * kStep, 0, -length / 2 + 2 + i / 8 * kStep});
    }
    struct Walker {
        engine::NavMeshAgent* agent;
        engine::Vec3 a, b;
        bool toB = true;
    };
    std::vector<Walker> walkers;
    for (int i = 0; i < walking; ++i) {
        const engine::Vec3 at{0, 0, -length / 2 + 2 + (i + 0.5f) * (length - 10) / walking};
        walkers.push_back({add(at), at, at + engine::Vec3(0, 0, 6)});
    }
    const float dt = 1.0f / 30;
    const auto frame = [&] {
        for (Walker& w : walkers)
            if (!w.agent->hasPath()) {
                w.agent->setDestination(w.toB ? w.b : w.a);
                w.toB = !w.toB;
            }
        nav.animate(dt);
    };
    for (int i = 0; i < 90; ++i) frame();  // everyone settles; the walkers are on their way
    long long takingPart = 0;
    for (auto _ : state) {
        frame();
        takingPart += nav.takingPart();
    }
    state.counters["agents"] = nav.agentCount();
    state.counters["taking_part"] =
        benchmark::Counter(static_cast<double>(takingPart), benchmark::Counter::kAvgIterations);
    state.counters["per_agent"] = benchmark::Counter(
        n, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_CrowdStanding)->Arg(200)->Arg(1000)->Iterations(600)->Unit(benchmark::kMillisecond);

// The mesh build of a battle ground (20 x 60 units, default cell size) at scene load.
void BM_NavMeshBuild(benchmark::State& state) {
    GroundScene battle("mergefront-bench-navbuild", "[20, 1, 60]", "");
    engine::Navigation& nav = *battle.navigation;
    for (auto _ : state) benchmark::DoNotOptimize(nav.build());
}
BENCHMARK(BM_NavMeshBuild)->Unit(benchmark::kMillisecond);

}  // namespace
