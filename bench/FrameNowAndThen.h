// Shots fired in a benchmark with a game frame now and then: the world steps, untimed, once every 50 shots, so
// that what the shots removed (old marks, spent effects) goes as it would in a game instead of piling up.
#pragma once

#include <benchmark/benchmark.h>

#include <cstddef>

#include "engine/core/World.h"

namespace bench_support {

inline void FrameEveryFiftyShots(benchmark::State& state, engine::World& world, std::size_t& shots) {
    if (++shots % 50 != 0) return;
    state.PauseTiming();
    world.Step(1.0f / 60.0f);
    state.ResumeTiming();
}

}  // namespace bench_support
