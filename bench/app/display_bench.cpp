// The display manager without a painter: fitting and painting 100 tracks of
// 10,000 points (10^6 segments) onto a surface that draws nothing, which is
// the share of a frame spent walking the buffers and projecting points.

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

#include "app/display_manager.h"

namespace {

constexpr int kTracks = 100;
constexpr int kPoints = 10000;

// The head of each chain: it ignores its input and returns a new copy of the stored points, so the
// stored buffer itself is never handed out.
class FixedPoints : public ProcessingFilter<GPSPoint> {
  public:
    explicit FixedPoints(RefCounterHolder<GPSPointBuffer> points) : points(points) {}
    PointBufferHolder process(PointBufferHolder) override {
        return PointBufferHolder(new GPSPointBuffer(*points));
    }
    RefCounterHolder<GPSPointBuffer> points;
};

// Stands in for a painter. Adding up pixel values uses the result of each projection while leaving
// out the cost of drawing.
class CountingDisplay : public WindowDisplayInterface {
  public:
    using WindowDisplayInterface::WindowDisplayInterface;
    int64_t checksum = 0;

  protected:
    void drawPixelSegment(const PixelSegment& s, COLORREF) override { checksum += s.x2 - s.y1; }
};

class CountingSurface : public DisplaySurface {
  public:
    void fillRect(const Rect&, COLORREF) override {}
    RefCounterHolder<WindowDisplayInterface> createDisplayInterface(int mode,
                                                                    const ViewTransform& view,
                                                                    const Rect& rect) override {
        return RefCounterHolder<WindowDisplayInterface>(new CountingDisplay(mode, view, rect));
    }
};

// Both benchmarks share this one manager, filled on the first call. The axis mode set by one
// benchmark is still there for the next, so each sets its own mode before its loop.
DataToDisplayManager& manager() {
    static DataToDisplayManager m;
    static bool filled = false;
    if (!filled) {
        filled = true;
        // The fixed seed gives the same tracks on each run of one build.
        std::mt19937 rng(3);
        std::normal_distribution<double> turn(0.0, 0.05), offset(0.0, 3.0);
        m.setClientRect(Rect{0, 0, 1600, 1000});
        for (int t = 0; t < kTracks; ++t) {
            RefCounterHolder<GPSPointBuffer> points(new GPSPointBuffer);
            double east = offset(rng), north = offset(rng), heading = 0.0;
            for (int i = 0; i < kPoints; ++i) {
                // The heading drifts by a small random angle while the step stays at 0.5 m, so a
                // track is a winding path of 10,000 * 0.5 = 5000 m.
                heading += turn(rng);
                east += 0.5 * std::cos(heading);
                north += 0.5 * std::sin(heading);
                GPSPoint p;
                // setUtm takes north before east.
                p.setUtm(north, east, 0.0);
                points->push_back(p);
            }
            RefCounterHolder<ProcessingFiltersList<GPSPoint>> chain(
                new ProcessingFiltersList<GPSPoint>);
            chain->append(new FixedPoints(points));
            DisplayCacheHolder display = m.makeDisplay(chain.get());
            m.addTrackDisplay(display.get(), kColourWhite);
        }
        // The callers fetch the manager before their timed loops, so this first evaluation is not
        // part of the figures.
        m.fitToWindow(false);  // evaluates every output once
    }
    return m;
}

void BM_FitToWindow(benchmark::State& state) {
    DataToDisplayManager& m = manager();
    m.setMode(static_cast<int>(state.range(0)));
    for (auto _ : state)
        m.fitToWindow(false);
    // A track of n points has n - 1 segments: 100 * 9,999 = 999,900 for each iteration.
    state.counters["segments"] = static_cast<double>(kTracks) * (kPoints - 1);
}

void BM_PaintOntoNothing(benchmark::State& state) {
    DataToDisplayManager& m = manager();
    m.setMode(static_cast<int>(state.range(0)));
    // The surface keeps no state, so one serves all iterations.
    CountingSurface surface;
    for (auto _ : state)
        m.paint(surface);
    state.counters["segments"] = static_cast<double>(kTracks) * (kPoints - 1);
}

BENCHMARK(BM_FitToWindow)
    ->Arg(AxisEastNorth)
    ->Arg(AxisFractionAltitude)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintOntoNothing)
    ->Arg(AxisEastNorth)
    ->Arg(AxisFractionAltitude)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
