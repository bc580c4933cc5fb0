// Start clipping where every run takes in the whole searched part (a distance
// beyond the track's extent, an initial length beyond its end): settled at
// once by the search, against the literal walk, which is quadratic.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>

#include "filters/clip_start.h"

namespace {

// The points stay on a grid 6 m by 10 m, so no two are more than about 11.7 m apart. With a
// distance of 1000 m, each point is near any running mean.
RefCounterHolder<GPSPointBuffer> stationary(int64_t n) {
    RefCounterHolder<GPSPointBuffer> b(new GPSPointBuffer);
    for (int64_t i = 0; i < n; ++i) {
        GPSPoint p;
        p.setUtm(5400000.0 + static_cast<double>(i % 7), 450000.0 + static_cast<double>(i % 11),
                 300.0);
        b->push_back(p);
    }
    return b;
}

// The rule walked start by start, as in tests/filters/work_budget_test.cpp.
size_t literalFirstKept(const ClipStartFilter& f, const Buffer<GPSPoint>& p) {
    const int64_t n = static_cast<int64_t>(p.size());
    // A negative skipCount counts as 0, so the search never starts before index 1.
    const int64_t first = std::max<int32_t>(f.skipCount, 0) + 1;
    const double d = f.maxDistance;
    int64_t s = first;
    for (; s < f.initialLength; ++s) {
        // The track ended before any run was long enough: returning n keeps no point.
        if (s >= n)
            return static_cast<size_t>(n);
        GPSPoint mean = p[static_cast<size_t>(s)];
        double north = mean.north, east = mean.east;
        int64_t j = 1;
        for (int64_t t = s + 1;; ++t) {
            // A run that reaches the end of the track is not accepted, however long; the next
            // start is tried.
            if (t == n)
                break;
            const GPSPoint& q = p[static_cast<size_t>(t)];
            // The distance is taken to the mean of the run so far, which moves with each point
            // taken in.
            if (planarDistance(mean, q) < d && t < f.initialLength) {
                ++j;
                north += q.north;
                east += q.east;
                mean.north = north / static_cast<double>(j);
                mean.east = east / static_cast<double>(j);
                continue;
            }
            // j counts the start itself, and t is the first point after the run.
            if (j >= f.minRunLength)
                return static_cast<size_t>(t);
            break;
        }
    }
    return static_cast<size_t>(s);
}

void BM_ClipStartSearch(benchmark::State& state) {
    auto track = stationary(state.range(0));
    ClipStartFilter f(1000.0f, 5, 4, static_cast<int32_t>(state.range(0) + 100));
    for (auto _ : state)
        benchmark::DoNotOptimize(f.firstKept(*track));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ClipStartSearch)->Arg(10000)->Arg(80000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_ClipStartLiteral(benchmark::State& state) {
    // Each start walks to the end and fails there, about n * n / 2 steps: some 3 million for 2,500
    // points and 50 million for 10,000.
    auto track = stationary(state.range(0));
    ClipStartFilter f(1000.0f, 5, 4, static_cast<int32_t>(state.range(0) + 100));
    for (auto _ : state)
        benchmark::DoNotOptimize(literalFirstKept(f, *track));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ClipStartLiteral)->Arg(2500)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
