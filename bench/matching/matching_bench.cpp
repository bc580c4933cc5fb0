// Deformation matching of two noisy recordings of one route, beside the
// literal cell-by-cell version where its full table fits, and the default
// merge of one primary track with ten secondary tracks.

#include <benchmark/benchmark.h>

#include "bench/matching/synthetic_tracks.h"
#include "matching/default_merge.h"
#include "matching/deformation_matching.h"
#include "tests/matching/literal_matching.h"

namespace {

using CrossHolder = RefCounterHolder<Buffer<CrossInfo<GPSPoint>>>;

void setCellCounters(benchmark::State& state, size_t n) {
    double cells = static_cast<double>(n) * static_cast<double>(n);
    state.counters["cells"] = cells;
    state.counters["time_per_cell"] = benchmark::Counter(
        cells, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// One match per iteration with the kernel of the second argument (0 plain
// loops, 1 rows with SSE2, 2 anti-diagonal wavefront with AVX2).
void BM_Match(benchmark::State& state) {
    const size_t n = static_cast<size_t>(state.range(0));
    const auto wanted = static_cast<deformation::Kernel>(state.range(1));
    if (!deformation::kernelAvailable(wanted)) {
        state.SkipWithError("kernel not available on this processor");
        return;
    }
    const deformation::Kernel old = deformation::setKernel(wanted);
    RefCounterHolder<Buffer<GPSPoint>> a, b;
    synthetic::pair(n, a, b);
    ConfDeformationMatchingFilter filter;
    size_t correspondences = 0;
    for (auto _ : state) {
        CrossHolder out;
        filter.match(a, b, out);
        correspondences = out->size();
        benchmark::DoNotOptimize(out.get());
    }
    deformation::setKernel(old);
    setCellCounters(state, n);
    state.counters["correspondences"] = static_cast<double>(correspondences);
    state.SetLabel(deformation::kernelName(wanted));
}
BENCHMARK(BM_Match)
    ->ArgsProduct({{1000, 3000, 10000, 30000}, {0, 1, 2}})
    ->ArgNames({"points", "kernel"})
    ->Unit(benchmark::kMillisecond);

// The worst case for the zero-crossing test: every fix with an independent
// error comparable to the step, so that turn angles spread over all quadrants
// and about one cell in eight needs the mixed angle.
void BM_MatchJittery(benchmark::State& state) {
    const size_t n = static_cast<size_t>(state.range(0));
    RefCounterHolder<Buffer<GPSPoint>> a, b;
    synthetic::pair(n, a, b, synthetic::Noise::jittery);
    ConfDeformationMatchingFilter filter;
    for (auto _ : state) {
        CrossHolder out;
        filter.match(a, b, out);
        benchmark::DoNotOptimize(out.get());
    }
    setCellCounters(state, n);
}
BENCHMARK(BM_MatchJittery)->Arg(3000)->Unit(benchmark::kMillisecond);

void BM_LiteralMatch(benchmark::State& state) {
    const size_t n = static_cast<size_t>(state.range(0));
    RefCounterHolder<Buffer<GPSPoint>> a, b;
    synthetic::pair(n, a, b);
    ConfDeformationMatchingFilter filter;
    for (auto _ : state) {
        CrossHolder out;
        literal::match(filter, *a, *b, out);
        benchmark::DoNotOptimize(out.get());
    }
    setCellCounters(state, n);
}
// 10,000 × 10,000 would need 1.2 GB for the literal table.
BENCHMARK(BM_LiteralMatch)->Arg(1000)->Arg(3000)->Unit(benchmark::kMillisecond);

// Ten secondary recordings, each tied to the primary point by point with a few
// runs of two points, as a matching of close recordings gives.
void BM_Merge(benchmark::State& state) {
    const size_t n = static_cast<size_t>(state.range(0));
    const int secondaries = static_cast<int>(state.range(1));
    std::vector<synthetic::Planar> path = synthetic::route(4.0 * static_cast<double>(n));
    RefCounterHolder<Buffer<GPSPoint>> primary = synthetic::recording(path, n, 1);
    RefCounterHolder<Buffer<MatchPair<GPSPoint>>> pairs(new Buffer<MatchPair<GPSPoint>>);
    for (int s = 0; s < secondaries; ++s) {
        MatchPair<GPSPoint> pair;
        pair.points = synthetic::recording(path, n, 10 + s);
        pair.crossInfos = new Buffer<CrossInfo<GPSPoint>>;
        for (size_t k = 0; k < n; ++k) {
            CrossInfo<GPSPoint> info;
            info.primaryPoints.push_back((*primary)[k]);
            info.secondaryPoints.push_back((*pair.points)[k]);
            if (k % 17 == 3 && k + 1 < n)
                info.secondaryPoints.push_back((*pair.points)[++k]);
            pair.crossInfos->push_back(info);
        }
        pairs->push_back(pair);
    }
    ConfDefaultMergeFilter filter;
    for (auto _ : state) {
        RefCounterHolder<Buffer<GPSPoint>> out;
        filter.merge(primary, pairs, out);
        benchmark::DoNotOptimize(out.get());
    }
    state.counters["points"] = static_cast<double>(n) * (secondaries + 1);
}
BENCHMARK(BM_Merge)->Args({10000, 10})->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
