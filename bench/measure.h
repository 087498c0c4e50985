#pragma once
// The measured part of a frame benchmark: one frame per iteration, with the heap allocations
// made meanwhile reported as "allocs_per_frame".
#include <benchmark/benchmark.h>

#include <cstdint>

#include "bench/alloc_counter.h"

namespace bench {

template <class Battle>
void MeasureFrames(benchmark::State& state, Battle& battle) {
    std::uint64_t allocations = 0;
    {
        AllocationScope counted;
        for (auto _ : state) battle.frame();
        allocations = counted.count();
    }
    state.counters["allocs_per_frame"] =
        benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
}

}  // namespace bench
