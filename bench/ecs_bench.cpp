// ECS hot paths against plain arrays. Run: mergefront-bench --benchmark_filter='Ecs|Dense'
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "ecs/ecs.hpp"

namespace {

struct BenchSource {
    float value;
};
struct BenchTarget {
    float value;
};
struct BenchSkip {};
struct BenchRare {};
struct BenchThird {
    int value;
};

// N entities with source and target, and the filter over both that also excludes a tag nobody
// has; owning or not.
struct IterationWorld {
    ecs::World world;
    ecs::Pool<BenchSource>& sources = world.GetPool<BenchSource>();
    ecs::Pool<BenchTarget>& targets = world.GetPool<BenchTarget>();
    ecs::Filter& filter;
    IterationWorld(int n, bool owning)
        : filter(owning
                     ? world.OwningFilter<ecs::Inc<BenchSource, BenchTarget>, ecs::Exc<BenchSkip>>()
                     : world.Filter<ecs::Inc<BenchSource, BenchTarget>, ecs::Exc<BenchSkip>>()) {
        world.GetPool<BenchSkip>();
        for (int i = 0; i < n; ++i) {
            const ecs::Entity e = world.NewEntity();
            sources.Add(e).value = static_cast<float>(i);
            targets.Add(e);
        }
    }
};

// The filter owns its pools and the pass is a packed walk, as a hot system would write it.
void BM_EcsIterate(benchmark::State& state) {
    const auto n = static_cast<int>(state.range(0));
    IterationWorld w(n, true);
    ecs::Filter& filter = w.filter;
    for (auto _ : state) {
        filter.Each<const BenchSource, BenchTarget>(
            [](const BenchSource& s, BenchTarget& t) { t.value = s.value * 0.5f + 1.0f; });
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_EcsIterate)->Arg(65536)->Arg(1048576);

// The same world and filter without ownership, walked entity by entity through Pool::Get.
void BM_EcsIterateEntities(benchmark::State& state) {
    const auto n = static_cast<int>(state.range(0));
    IterationWorld w(n, false);
    auto& sources = w.sources;
    auto& targets = w.targets;
    for (auto _ : state) {
        for (ecs::Entity e : w.filter) targets.Get(e).value = sources.Get(e).value * 0.5f + 1.0f;
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_EcsIterateEntities)->Arg(65536)->Arg(1048576);

// The same work over two plain arrays: the floor for any entity iteration.
void BM_DenseIterate(benchmark::State& state) {
    const auto n = static_cast<size_t>(state.range(0));
    std::vector<float> sources(n);
    std::vector<float> targets(n);
    for (size_t i = 0; i < n; ++i) sources[i] = static_cast<float>(i);
    for (auto _ : state) {
        for (size_t i = 0; i < n; ++i) targets[i] = sources[i] * 0.5f + 1.0f;
        benchmark::DoNotOptimize(targets.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(n));
}
BENCHMARK(BM_DenseIterate)->Arg(65536)->Arg(1048576);

// Both passes above, interleaved inside each iteration and timed separately, so that the ratio
// comes from one run and holds on a noisy machine: counters ecs_ns and dense_ns are per item,
// ratio is ecs over dense (the goal is at most 3).
void BM_EcsIterateVsDense(benchmark::State& state) {
    const auto n = static_cast<int>(state.range(0));
    IterationWorld w(n, true);
    ecs::Filter& filter = w.filter;
    std::vector<float> dense(n), denseOut(n);
    for (int i = 0; i < n; ++i) dense[i] = static_cast<float>(i);
    using Clock = std::chrono::steady_clock;
    double ecsSeconds = 0, denseSeconds = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        filter.Each<const BenchSource, BenchTarget>(
            [](const BenchSource& s, BenchTarget& t) { t.value = s.value * 0.5f + 1.0f; });
        benchmark::ClobberMemory();
        const auto t1 = Clock::now();
        for (int i = 0; i < n; ++i) denseOut[i] = dense[i] * 0.5f + 1.0f;
        benchmark::DoNotOptimize(denseOut.data());
        benchmark::ClobberMemory();
        const auto t2 = Clock::now();
        ecsSeconds += std::chrono::duration<double>(t1 - t0).count();
        denseSeconds += std::chrono::duration<double>(t2 - t1).count();
    }
    const double items = static_cast<double>(state.iterations()) * n;
    state.counters["ecs_ns"] = ecsSeconds * 1e9 / items;
    state.counters["dense_ns"] = denseSeconds * 1e9 / items;
    state.counters["ratio"] = denseSeconds > 0 ? ecsSeconds / denseSeconds : 0;
}
BENCHMARK(BM_EcsIterateVsDense)->Arg(65536)->Arg(1048576);

// Reference point: the sparse-set lookups a filter pass has to make, written out by hand over raw
// arrays (walk one dense list, test membership in two others, read and write through the index).
void BM_SparseFloorIterate(benchmark::State& state) {
    const auto n = static_cast<int32_t>(state.range(0));
    std::vector<int32_t> dense(n), sparseSource(n), sparseTarget(n), sparseSkip(n, -1);
    std::vector<float> sources(n), targets(n);
    for (int32_t i = 0; i < n; ++i) {
        dense[i] = sparseSource[i] = sparseTarget[i] = i;
        sources[i] = static_cast<float>(i);
    }
    for (auto _ : state) {
        for (int32_t i = 0; i < n; ++i) {
            const int32_t e = dense[i];
            if (sparseTarget[e] < 0 || sparseSkip[e] >= 0) continue;
            targets[sparseTarget[e]] = sources[sparseSource[e]] * 0.5f + 1.0f;
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_SparseFloorIterate)->Arg(65536)->Arg(1048576);

// One item = add then delete one component on an entity that keeps another one alive; with
// `owned`, the toggled component moves its entity in and out of an owning filter's packed range
// (the swaps in both owned pools included).
void AddRemove(benchmark::State& state, bool owned) {
    const auto n = static_cast<int>(state.range(0));
    ecs::World world;
    auto& base = world.GetPool<BenchSource>();
    auto& toggled = world.GetPool<BenchTarget>();
    if (owned) world.OwningFilter<ecs::Inc<BenchSource, BenchTarget>>();
    std::vector<ecs::Entity> entities;
    for (int i = 0; i < n; ++i) {
        entities.push_back(world.NewEntity());
        base.Add(entities.back());
    }
    for (auto _ : state) {
        for (ecs::Entity e : entities) toggled.Add(e).value = 1.0f;
        for (ecs::Entity e : entities) toggled.Del(e);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * n);
}
void BM_EcsAddRemove(benchmark::State& state) {
    AddRemove(state, false);
}
BENCHMARK(BM_EcsAddRemove)->Arg(65536);
void BM_EcsOwnedAddRemove(benchmark::State& state) {
    AddRemove(state, true);
}
BENCHMARK(BM_EcsOwnedAddRemove)->Arg(65536);

// One item = NewEntity plus three Adds, then DelEntity.
void BM_EcsCreateDelete(benchmark::State& state) {
    const auto n = static_cast<int>(state.range(0));
    ecs::World world;
    auto& a = world.GetPool<BenchSource>();
    auto& b = world.GetPool<BenchTarget>();
    auto& c = world.GetPool<BenchThird>();
    std::vector<ecs::Entity> entities(static_cast<size_t>(n));
    for (auto _ : state) {
        for (ecs::Entity& e : entities) {
            e = world.NewEntity();
            a.Add(e);
            b.Add(e);
            c.Add(e);
        }
        for (ecs::Entity e : entities) world.DelEntity(e);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_EcsCreateDelete)->Arg(65536);

// N entities with source and target, 1% also rare. Items are the rare matches: ns per item should
// stay flat as N grows if the cost follows the rare set.
void BM_EcsRareFilter(benchmark::State& state) {
    const auto n = static_cast<int>(state.range(0));
    ecs::World world;
    auto& sources = world.GetPool<BenchSource>();
    auto& targets = world.GetPool<BenchTarget>();
    auto& rare = world.GetPool<BenchRare>();
    for (int i = 0; i < n; ++i) {
        const ecs::Entity e = world.NewEntity();
        sources.Add(e).value = static_cast<float>(i);
        targets.Add(e);
        if (i % 100 == 0) rare.Add(e);
    }
    ecs::Filter& filter = world.Filter<ecs::Inc<BenchSource, BenchTarget, BenchRare>>();
    for (auto _ : state) {
        for (ecs::Entity e : filter) targets.Get(e).value = sources.Get(e).value + 1.0f;
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * rare.Count());
}
BENCHMARK(BM_EcsRareFilter)->Arg(65536)->Arg(1048576);

}  // namespace
