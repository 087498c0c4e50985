// Crowd cost per frame. Run: mergefront-bench --benchmark_filter=Crowd
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "engine/navigation/navigation.h"
#include "engine/runtime/engine.h"

namespace {

// A 100 x 100 ground; agents start on a grid and each chases its own target, which circles
// around the field. Every frame: each agent is given its target's new position (as game code
// does), then the crowd moves (paths, avoidance, integration) and objects are written back.
void BM_CrowdChase(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const auto dir = std::filesystem::temp_directory_path() / "mergefront-bench-navigation";
    std::filesystem::create_directories(dir / "scenes");
    std::ofstream(dir / "project.json") << R"({"layers": ["Default"], "scenes": ["Field"]})";
    std::ofstream(dir / "scenes" / "Field.json")
        << R"({"objects": [{"name": "Ground", "position": [0, -0.5, 0],
        "scale": [100, 1, 100], "components": [{"type": "NavMeshSurface", "cellSize": 0.3}]}]})";
    engine::EngineConfig cfg;
    cfg.contentDir = dir;
    cfg.dataDir = dir / "data";
    cfg.consoleLog = false;
    engine::Engine eng(cfg);
    engine::Navigation& nav = engine::InstallNavigation(eng);
    eng.loadSceneNow("Field");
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

// The mesh build of a battle ground (20 x 60 units, default cell size) at scene load.
void BM_NavMeshBuild(benchmark::State& state) {
    const auto dir = std::filesystem::temp_directory_path() / "mergefront-bench-navbuild";
    std::filesystem::create_directories(dir / "scenes");
    std::ofstream(dir / "project.json") << R"({"layers": ["Default"], "scenes": ["Battle"]})";
    std::ofstream(dir / "scenes" / "Battle.json")
        << R"({"objects": [{"name": "Ground", "position": [0, -0.5, 0],
        "scale": [20, 1, 60], "components": [{"type": "NavMeshSurface"}]}]})";
    engine::EngineConfig cfg;
    cfg.contentDir = dir;
    cfg.dataDir = dir / "data";
    cfg.consoleLog = false;
    engine::Engine eng(cfg);
    engine::Navigation& nav = engine::InstallNavigation(eng);
    eng.loadSceneNow("Battle");
    for (auto _ : state) benchmark::DoNotOptimize(nav.build());
}
BENCHMARK(BM_NavMeshBuild)->Unit(benchmark::kMillisecond);

}  // namespace
