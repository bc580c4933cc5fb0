// Writes the files the command-line tests of --map work on, into DIR:
//   grid.gpr     a project whose track knows its grid (UTM 33N), over ride.seg
//   nogrid.gpr   the same track without a grid
//   map.mbtiles  tiles around the track at every zoom a render may take
//   undecodable.mbtiles  the same tiles with bytes that are no image
//   notsqlite.mbtiles, notiles.mbtiles, cut.mbtiles  files that are no usable map
//
//   map_testdata DIR

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <cstdio>

#include "../map_test_support.h"
#include "app/application_model.h"
#include "app/epsg_projection.h"
#include "core/buffer.h"
#include "core/segment_file.h"

namespace {

constexpr int kEpsg = 32633;

bool writeTrack(const QString& path, bool withGrid) {
    GPSPointBuffer buffer;
    buffer.addRef();  // lives on the stack
    for (int i = 0; i <= 200; ++i) {
        GPSPoint p;
        p.setUtm(5450000.0 + 300.0 * std::sin(i / 30.0), 510000.0 + 10.0 * i, 200.0);
        if (withGrid)
            p.setGrid(kEpsg);
        buffer.push_back(p);
    }
    return writeSegmentFile(QFile::encodeName(path).toStdString(), buffer);
}

bool writeProject(const QString& path, const QString& track) {
    ApplicationModel model;
    model.tracks.push_back(TrackRecord{model.nextTrackId++, track.toStdString(), 0x00FFFF});
    return model.saveProject(QFile::encodeName(path).toStdString());
}

std::vector<std::pair<TileId, QByteArray>> areaTiles(bool decodable) {
    double lat = 0.0, lon = 0.0;
    EpsgProjection(kEpsg).toLatLon(511000.0, 5450000.0, lat, lon);
    std::vector<std::pair<TileId, QByteArray>> tiles;
    for (int z = 10; z <= 16; ++z)
        for (const auto& [key, tile] : markerTiles(tilePixelAt(z, lat, lon), 4))
            tiles.push_back({tile.first, decodable ? tile.second : QByteArray("not an image")});
    return tiles;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);  // the SQLite driver is a plugin
    if (argc != 2) {
        std::fprintf(stderr, "usage: map_testdata DIR\n");
        return 64;
    }
    QDir dir(QString::fromLocal8Bit(argv[1]));
    if (!dir.mkpath("."))
        return 1;
    auto path = [&dir](const char* name) { return dir.absoluteFilePath(name); };
    for (const char* name :
         {"map.mbtiles", "undecodable.mbtiles", "notiles.mbtiles", "cut.mbtiles"})
        QFile::remove(path(name));
    bool ok = writeTrack(path("ride.seg"), true) && writeTrack(path("ride_nogrid.seg"), false) &&
              writeProject(path("grid.gpr"), path("ride.seg")) &&
              writeProject(path("nogrid.gpr"), path("ride_nogrid.seg")) &&
              writeMbtiles(path("map.mbtiles"), areaTiles(true), {{"attribution", "Test Maps"}}) &&
              writeMbtiles(path("undecodable.mbtiles"), areaTiles(false), {}) &&
              writeMbtiles(path("notiles.mbtiles"), {}, {{"name", "empty"}}, false) &&
              writeMbtiles(path("cut.mbtiles"), areaTiles(true), {});
    QFile text(path("notsqlite.mbtiles"));
    ok = ok && text.open(QIODevice::WriteOnly) &&
         text.write("Only some text, no database at all; long enough for a header.\n") > 0;
    text.close();
    QFile cut(path("cut.mbtiles"));
    ok = ok && cut.open(QIODevice::ReadWrite) && cut.resize(cut.size() / 2);
    if (!ok)
        std::fprintf(stderr, "map_testdata: writing into %s failed\n", argv[1]);
    return ok ? 0 : 1;
}
