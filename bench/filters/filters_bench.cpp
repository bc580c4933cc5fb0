// Each processing filter on a track of a million points with the catalogue's
// default parameters, and the moving average with narrow to very wide windows.
// The "ns_per_point" counter is the time per input point.
//
// Every run frees an output of about 80 MB and builds the next one; glibc
// returns the freed memory to the system and the kernel clears it again on the
// next touch, which costs more than most filters. Unless PATHWEAVE_BENCH_TRIM
// is set, the allocator is told to keep freed memory, so that the figures are
// those of the filters.

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cmath>
#include <cstdlib>
#include <random>

#include "filters/clip_start.h"
#include "filters/plavouci_prumer.h"
#include "filters/remove_near.h"
#include "filters/remove_stairs.h"
#include "filters/smothen.h"
#include "filters/subdivide.h"

namespace {

constexpr size_t kPoints = 1000000;

// A recording at UTM magnitudes: a stationary start, then a walk of a few
// metres per point, coordinates quantised to whole metres as a coarse export does.
const PointBufferHolder& recording() {
    static PointBufferHolder track = [] {
        RefCounterHolder<GPSPointBuffer> b(new GPSPointBuffer);
        b->name = "bench.seg";
        std::mt19937_64 rng(42);
        std::normal_distribution<double> jitter(0.0, 1.5);
        std::uniform_real_distribution<double> turn(-0.3, 0.3), speed(2.0, 9.0);
        double north = 5.9e6, east = 6.1e5, altitude = 200.0, heading = 0.0;
        for (size_t i = 0; i < kPoints; ++i) {
            if (i >= 60) {
                heading += turn(rng);
                double v = speed(rng);
                north += v * std::cos(heading);
                east += v * std::sin(heading);
                altitude += jitter(rng) * 0.2;
            }
            GPSPoint p;
            p.setUtm(std::round(north + jitter(rng)), std::round(east + jitter(rng)),
                     std::round(altitude));
            b->push_back(p);
        }
        b->recompute(GPSPointBuffer::RecomputeDistances);
        b->recompute(GPSPointBuffer::RecomputeIndices);
        return PointBufferHolder(b);
    }();
    return track;
}

void run(benchmark::State& state, ProcessingFilter<GPSPoint>& filter) {
    const PointBufferHolder& in = recording();
    size_t produced = 0;
    for (auto _ : state) {
        PointBufferHolder out = filter.process(in);
        produced = out ? out->size() : 0;
        benchmark::DoNotOptimize(out.get());
    }
    state.counters["ns_per_point"] = benchmark::Counter(
        static_cast<double>(in->size()),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["output_points"] = static_cast<double>(produced);
}

void BM_ClipStart(benchmark::State& state) {
    ClipStartFilter f;
    run(state, f);
}
void BM_MovingAverage(benchmark::State& state) {
    PlavouciPrumerFilter f(static_cast<int32_t>(state.range(0)));
    run(state, f);
}
void BM_RemoveNear(benchmark::State& state) {
    RemoveNearFilter f;
    run(state, f);
}
void BM_Smoothen(benchmark::State& state) {
    SmothenFilter f;
    run(state, f);
}
void BM_Subdivide(benchmark::State& state) {
    SubdivideFilter f;
    run(state, f);
}
void BM_RemoveStairs(benchmark::State& state) {
    RemoveStairsFilter f;
    run(state, f);
}

}  // namespace

BENCHMARK(BM_ClipStart)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MovingAverage)->Arg(10)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RemoveNear)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Smoothen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Subdivide)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RemoveStairs)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    if (std::getenv("PATHWEAVE_BENCH_TRIM") == nullptr) {
        mallopt(M_TRIM_THRESHOLD, 1 << 30);
        mallopt(M_MMAP_THRESHOLD, 1 << 30);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
