// Painting 100 tracks of 10,000 points (10^6 segments) into a 1600x1000
// image through the display manager, with each way of drawing; also one
// drawPolyline per track straight on the painter for comparison.
//
// Run: painter_bench [--benchmark_filter=...]; the figure is ms per frame.

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cmath>
#include <random>
#include <vector>

#include "app/display_manager.h"
#include "ui/cdc_display_interface.h"

namespace {

constexpr int kTracks = 100;
constexpr int kPoints = 10000;
constexpr int kWidth = 1600;
constexpr int kHeight = 1000;

class FixedPoints : public ProcessingFilter<GPSPoint> {
  public:
    explicit FixedPoints(RefCounterHolder<GPSPointBuffer> points) : points(points) {}
    PointBufferHolder process(PointBufferHolder) override {
        return PointBufferHolder(new GPSPointBuffer(*points));
    }
    RefCounterHolder<GPSPointBuffer> points;
};

// Recordings of one route about 5 km long, a point every 0.5 m, each a few
// metres off the others with some noise, in a fitted view.
struct Scene {
    Scene() {
        std::mt19937 rng(7);
        std::normal_distribution<double> turn(0.0, 0.05), offset(0.0, 3.0), noise(0.0, 0.3);
        std::vector<std::pair<double, double>> route;
        double east = 500000.0, north = 5400000.0, heading = 0.0;
        for (int i = 0; i < kPoints; ++i) {
            heading += turn(rng);
            east += 0.5 * std::cos(heading);
            north += 0.5 * std::sin(heading);
            route.emplace_back(east, north);
        }
        manager.setClientRect(Rect{0, 0, kWidth, kHeight});
        for (int t = 0; t < kTracks; ++t) {
            RefCounterHolder<GPSPointBuffer> points(new GPSPointBuffer);
            double de = offset(rng), dn = offset(rng);
            for (auto [e, n] : route) {
                GPSPoint p;
                p.setUtm(n + dn + noise(rng), e + de + noise(rng), 0.0);
                points->push_back(p);
            }
            RefCounterHolder<ProcessingFiltersList<GPSPoint>> chain(
                new ProcessingFiltersList<GPSPoint>);
            chain->append(new FixedPoints(points));
            DisplayCacheHolder display = manager.makeDisplay(chain.get());
            manager.addTrackDisplay(display.get(), makeColour(255 - 2 * t, 2 * t, 128));
        }
        manager.fitToWindow(true);
        fitted = manager.currentView();
    }

    // The fitted view, or zoomed in `zoom` times about the centre.
    void setZoom(double zoom) {
        ViewTransform v = fitted;
        double cx = kWidth / 2.0 / v.scaleX - v.offsetX;
        double cy = kHeight / 2.0 / v.scaleY - v.offsetY;
        v.scaleX *= zoom;
        v.scaleY *= zoom;
        v.offsetX = kWidth / 2.0 / v.scaleX - cx;
        v.offsetY = kHeight / 2.0 / v.scaleY - cy;
        manager.currentView() = v;
    }

    DataToDisplayManager manager;
    ViewTransform fitted;
};

Scene& scene() {
    static Scene s;
    return s;
}

void paintFrames(benchmark::State& state, CDCDisplayInterface::Drawing drawing) {
    Scene& s = scene();
    s.setZoom(static_cast<double>(state.range(0)));
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter painter(&image);
        PainterSurface surface(painter, drawing);
        s.manager.paint(surface);
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["segments"] = static_cast<double>(kTracks) * (kPoints - 1);
}

void BM_PaintBatched(benchmark::State& state) {
    paintFrames(state, CDCDisplayInterface::Drawing::Batched);
}
void BM_PaintDrawLinePerSegment(benchmark::State& state) {
    paintFrames(state, CDCDisplayInterface::Drawing::PerSegment);
}
void BM_PaintPenAndBrushPerSegment(benchmark::State& state) {
    paintFrames(state, CDCDisplayInterface::Drawing::PenPerSegment);
}

// One drawPolyline per track on the painter: fast, but not the same picture.
void BM_PolylinePerTrack(benchmark::State& state) {
    Scene& s = scene();
    s.setZoom(static_cast<double>(state.range(0)));
    const ViewTransform& v = s.manager.currentView();
    std::vector<std::vector<QPoint>> tracks;
    for (const TrackDisplayEntry& entry : s.manager.trackDisplays) {
        std::vector<QPoint> points;
        for (const GPSPoint& p : *entry.display->display->output()) {
            auto [x, y] = v.toWindow(p.east, p.north, kHeight);
            points.emplace_back(static_cast<int>(x), static_cast<int>(y));
        }
        tracks.push_back(std::move(points));
    }
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter painter(&image);
        painter.fillRect(image.rect(), Qt::black);
        for (size_t t = 0; t < tracks.size(); ++t) {
            QPen pen(toQColor(s.manager.trackDisplays[t].colour));
            pen.setWidth(0);
            painter.setPen(pen);
            painter.drawPolyline(tracks[t].data(), static_cast<int>(tracks[t].size()));
        }
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}

// Argument: zoom factor over the fitted view (1: the whole route in the window).
BENCHMARK(BM_PaintBatched)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintDrawLinePerSegment)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintPenAndBrushPerSegment)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PolylinePerTrack)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Painting into a QImage needs no display, but fonts and pens like an application.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
