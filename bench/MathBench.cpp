/*
 * Times single calls of the quaternion, matrix, curve and random functions, one call or short
 * chain per iteration, with the result handed to DoNotOptimize so that the work is not removed.
 * The quaternion, matrix and curve cases read one shared table of 1,024 random inputs, made from a
 * fixed seed when first asked for, and walk through it with a wrapping index. The random cases use
 * no table and draw straight from the generator.
 */
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/core/Random.h"
#include "engine/math/Math.h"

using namespace engine;

namespace {

// A batch of inputs so that the loop measures the maths, not one value held in registers.
struct Inputs {
    std::vector<Quaternion> rotations;
    std::vector<Vector3> vectors;
    std::vector<float> times;
    Inputs() {
        Random::InitState(99);
        // The count must stay a power of two: the loops wrap with `i & 1023`, which takes 1024
        // back to 0.
        for (int i = 0; i < 1024; ++i) {
            rotations.push_back(Random::rotation());
            vectors.push_back(Random::insideUnitSphere() * 10.0f);
            // Reaches past both ends of the curve's 0 to 1, so Evaluate is also timed outside its
            // keys.
            times.push_back(Random::Range(-0.2f, 1.2f));
        }
    }
};
const Inputs& Data() {
    // Built by the first caller, before its timed loop starts, so no benchmark counts the set-up.
    static const Inputs inputs;
    return inputs;
}

void BM_QuaternionTimesVector(benchmark::State& state) {
    const Inputs& in = Data();
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(in.rotations[i & 1023] * in.vectors[i & 1023]);
        ++i;
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_QuaternionTimesVector);

void BM_QuaternionEulerRoundTrip(benchmark::State& state) {
    const Inputs& in = Data();
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Quaternion::Euler(in.rotations[i & 1023].eulerAngles()));
        ++i;
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_QuaternionEulerRoundTrip);

void BM_QuaternionSlerp(benchmark::State& state) {
    const Inputs& in = Data();
    size_t i = 0;
    for (auto _ : state) {
        // The second index wraps too: entry 1023 is blended with entry 0.
        benchmark::DoNotOptimize(Quaternion::Slerp(in.rotations[i & 1023], in.rotations[(i + 1) & 1023], 0.3f));
        ++i;
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_QuaternionSlerp);

void BM_MatrixTrsInverse(benchmark::State& state) {
    const Inputs& in = Data();
    size_t i = 0;
    for (auto _ : state) {
        // Building the matrix is inside the loop, so the figure covers TRS and the inverse
        // together.
        const Matrix4x4 m = Matrix4x4::TRS(in.vectors[i & 1023], in.rotations[i & 1023], Vector3::one());
        benchmark::DoNotOptimize(m.inverse());
        ++i;
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_MatrixTrsInverse);

// The damage fall-off curve (4 keys) and a longer curve, to see the binary search's share.
void BM_CurveEvaluate(benchmark::State& state) {
    const Inputs& in = Data();
    AnimationCurve curve;
    const int keys = static_cast<int>(state.range(0));
    // Spaces the keys evenly from 0 to 1: four keys lie at 0, 1/3, 2/3 and 1 with values 0, 0.5, 1
    // and 0. It needs at least two keys, as one would divide zero by zero.
    for (int k = 0; k < keys; ++k) curve.AddKey(static_cast<float>(k) / static_cast<float>(keys - 1), (k % 3) * 0.5f);
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(curve.Evaluate(in.times[i & 1023]));
        ++i;
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_CurveEvaluate)->Arg(4)->Arg(64);

void BM_RandomRangeInt(benchmark::State& state) {
    // The generator carries on from wherever earlier code left it, so the numbers drawn depend on
    // which benchmarks ran before.
    for (auto _ : state) benchmark::DoNotOptimize(Random::Range(0, 100));
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_RandomRangeInt);

void BM_RandomInsideUnitSphere(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(Random::insideUnitSphere());
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_RandomInsideUnitSphere);

}  // namespace
