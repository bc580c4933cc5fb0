// Map under the plan view: placing a tile into the grid, reading and decoding
// a tile of an MBTiles file, and one whole frame of tiles at hand.

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include "app/epsg_projection.h"
#include "app/tile_placement.h"
#include "tests/ui/map_test_support.h"
#include "ui/map/map_layer.h"
#include "ui/map/mbtiles_file.h"
#include "ui/map/mbtiles_tile_source.h"

namespace {

constexpr int kEpsg = 32633;

struct Place {
    double latitude, longitude;
};
// Near the central meridian, and 3° away from it at 60° N.
const Place kPlaces[] = {{45.2, 15.05}, {60.1, 17.9}};

void BM_PlaceTile(benchmark::State& state) {
    const Place& place = kPlaces[state.range(0)];
    EpsgProjection grid(kEpsg);
    double pixelsPerMetre = 1.0;
    int z = nearestZoom(1.0 / pixelsPerMetre, place.latitude, 0, 19);
    double tx = 0.0, ty = 0.0;
    latLonToTile(z, place.latitude, place.longitude, tx, ty);
    for (auto _ : state)
        benchmark::DoNotOptimize(placeTile(grid, z, int64_t(tx), int64_t(ty), pixelsPerMetre));
}
BENCHMARK(BM_PlaceTile)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// An MBTiles file of the tiles around a place at the zoom of a 1 px/m view.
struct AreaFile {
    QTemporaryDir folder;
    QString path;
    double east = 0.0, north = 0.0;

    AreaFile() {
        path = folder.filePath("area.mbtiles");
        TilePixel centre = tilePixelAt(nearestZoom(1.0, 49.2, 0, 19), 49.2, 16.6);
        std::vector<std::pair<TileId, QByteArray>> tiles;
        for (const auto& [key, tile] : markerTiles(centre, 4))
            tiles.push_back(tile);
        writeMbtiles(path, tiles, {{"attribution", "bench"}});
        LatLon at = pixelCentre(centre);
        EpsgProjection(kEpsg).toGrid(at.latitude, at.longitude, east, north);
    }
};

void BM_MbtilesReadAndDecode(benchmark::State& state) {
    AreaFile area;
    MbtilesFile file(area.path);
    if (!file.open()) {
        state.SkipWithError("MBTiles file not opened");
        return;
    }
    TilePixel centre = tilePixelAt(nearestZoom(1.0, 49.2, 0, 19), 49.2, 16.6);
    QByteArray data;
    for (auto _ : state) {
        file.read(centre.tile, data);
        benchmark::DoNotOptimize(decodeTileImage(data));
    }
}
BENCHMARK(BM_MbtilesReadAndDecode)->Unit(benchmark::kMicrosecond);

// One 1280×800 frame whose tiles are all in memory: the cost a repaint
// (a pan, a zoom) adds under the tracks.
void BM_PaintMapFrame(benchmark::State& state) {
    AreaFile area;
    MbtilesTileSource source(area.path, MbtilesTileSource::Loading::AtOnce);
    if (!source.open()) {
        state.SkipWithError("MBTiles file not opened");
        return;
    }
    const int width = 1280, height = 800;
    ViewTransform view;
    view.scaleX = view.scaleY = 1.0;
    view.offsetX = width / 2.0 - area.east;
    view.offsetY = height / 2.0 - area.north;
    EpsgProjection grid(kEpsg);
    QImage image(width, height, QImage::Format_RGB32);
    MapPaintReport report;
    for (auto _ : state) {
        image.fill(Qt::black);
        QPainter painter(&image);
        report = paintMap(painter, source, grid, view, Rect{0, 0, width, height},
                          MapLayerOptions{0.6, true});
    }
    state.counters["tiles"] = report.tilesDrawn;
}
BENCHMARK(BM_PaintMapFrame)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    static int qtArgc = 3;
    static char name[] = "map_bench", option[] = "-platform", platform[] = "offscreen";
    static char* qtArgv[] = {name, option, platform, nullptr};
    QGuiApplication app(qtArgc, qtArgv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
