// Trigger detection cost per physics step. Run: mergefront-bench --benchmark_filter=TriggerStep
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/runtime/engine.h"
#include "engine/scene/scene.h"

namespace {

// A throwaway content folder with one empty scene.
std::unique_ptr<engine::Engine> MakeEngine(const char* tag) {
    const auto dir =
        std::filesystem::temp_directory_path() / (std::string("mergefront-bench-") + tag);
    std::filesystem::create_directories(dir / "scenes");
    std::ofstream(dir / "project.json") << R"({"layers": ["Default"], "scenes": ["Empty"]})";
    std::ofstream(dir / "scenes" / "Empty.json") << R"({"objects": []})";
    engine::EngineConfig cfg;
    cfg.contentDir = dir;
    cfg.dataDir = dir / "data";
    cfg.consoleLog = false;
    auto eng = std::make_unique<engine::Engine>(cfg);
    eng->loadSceneNow("Empty");
    return eng;
}

// N units on a square field at constant density (one per 16 square units), each a solid body
// (radius 0.5) with an attack-range trigger (radius 2) on the same object, all moving every
// step. Measures one physics step: pose sync, broadphase, exact tests, reports.
void BM_TriggerStep(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    auto eng = MakeEngine("physics");
    engine::Physics& physics = engine::InstallPhysics(*eng);
    const float side = 4.0f * std::sqrt(static_cast<float>(n));
    struct Unit {
        engine::Transform* t;
        engine::Vec3 velocity;
    };
    std::vector<Unit> units;
    for (int i = 0; i < n; ++i) {
        engine::SceneObject& o = eng->scene()->createObject("Unit");
        o.transform().setPosition({eng->random().value() * side, 0, eng->random().value() * side});
        o.addComponent<engine::SphereCollider>().setRadius(0.5f);
        auto& range = o.addComponent<engine::SphereCollider>();
        range.setRadius(2.0f);
        range.setTrigger(true);
        const float a = eng->random().value() * 6.2831f;
        units.push_back({&o.transform(), engine::Vec3(std::cos(a), 0, std::sin(a)) * 3.0f});
    }
    physics.fixedStep(0.02f);
    long long overlaps = 0;
    for (auto _ : state) {
        for (Unit& u : units) {
            engine::Vec3 p = u.t->position() + u.velocity * 0.02f;
            if (p.x < 0 || p.x > side) u.velocity.x = -u.velocity.x;
            if (p.z < 0 || p.z > side) u.velocity.z = -u.velocity.z;
            u.t->setPosition(p);
        }
        physics.fixedStep(0.02f);
        overlaps += physics.overlapCount();
    }
    state.counters["overlaps"] =
        static_cast<double>(overlaps) / static_cast<double>(state.iterations());
    state.counters["colliders"] = physics.colliderCount();
}
BENCHMARK(BM_TriggerStep)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
