// Writes the files the command-line tests of --map work on, into DIR:
//   grid.gpr     a project whose track knows its grid (UTM 33N), over ride.seg
//   nogrid.gpr   the same track without a grid
//   map.mbtiles  tiles around the track at every zoom a render may take
//   undecodable.mbtiles  the same tiles with bytes that are no image
//   notsqlite.mbtiles, notiles.mbtiles, cut.mbtiles  files that are no usable map
//
//   map_testdata DIR
//
// and, to look at a project on a map without a network, an MBTiles file of
// drawn tiles (a pale ground, lines of latitude and longitude every 0.001°,
// each tile's border and name) over an area at zooms ZMIN..ZMAX:
//   map_testdata area OUT.mbtiles LAT0 LON0 LAT1 LON1 ZMIN ZMAX

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <cstdio>
#include <cstdlib>
#include <string>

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

// A drawn tile: a pale ground, graticule lines every 0.001° (every 0.01°
// stronger), the tile's border and its name.
QByteArray graticuleTile(const TileId& id) {
    QImage image(kTileSize, kTileSize, QImage::Format_RGB32);
    image.fill(QColor(236, 232, 218));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    LatLon north = tileToLatLon(id.z, id.x, id.y);
    LatLon south = tileToLatLon(id.z, id.x + 1.0, id.y + 1.0);
    auto pixelOf = [&id](double lat, double lon) {
        double x = 0.0, y = 0.0;
        latLonToTile(id.z, lat, lon, x, y);
        return QPointF((x - id.x) * kTileSize, (y - id.y) * kTileSize);
    };
    const double step = 0.001;
    for (long k = long(std::floor(north.longitude / step)); k * step <= south.longitude; ++k) {
        bool strong = k % 10 == 0;
        painter.setPen(QPen(strong ? QColor(70, 110, 170) : QColor(150, 170, 200), strong ? 2 : 1));
        painter.drawLine(pixelOf(north.latitude, k * step), pixelOf(south.latitude, k * step));
    }
    for (long k = long(std::floor(south.latitude / step)); k * step <= north.latitude; ++k) {
        bool strong = k % 10 == 0;
        painter.setPen(QPen(strong ? QColor(170, 90, 70) : QColor(205, 165, 150), strong ? 2 : 1));
        painter.drawLine(pixelOf(k * step, north.longitude), pixelOf(k * step, south.longitude));
    }
    painter.setPen(QPen(QColor(120, 120, 120), 1, Qt::DashLine));
    painter.drawRect(0, 0, kTileSize - 1, kTileSize - 1);
    QFont font = painter.font();
    font.setPixelSize(11);
    painter.setFont(font);
    painter.setPen(QColor(90, 90, 90));
    painter.drawText(QRect(4, 4, kTileSize - 8, 16), Qt::AlignLeft,
                     QString("%1/%2/%3").arg(id.z).arg(id.x).arg(id.y));
    painter.end();
    return pngBytes(image);
}

int writeArea(char** argv) {
    QString out = QString::fromLocal8Bit(argv[2]);
    double lat0 = std::atof(argv[3]), lon0 = std::atof(argv[4]);
    double lat1 = std::atof(argv[5]), lon1 = std::atof(argv[6]);
    int zmin = std::atoi(argv[7]), zmax = std::atoi(argv[8]);
    if (zmin < 0 || zmax > 20 || zmin > zmax)
        return 64;
    std::vector<std::pair<TileId, QByteArray>> tiles;
    for (int z = zmin; z <= zmax; ++z) {
        TilePixel a = tilePixelAt(z, std::max(lat0, lat1), std::min(lon0, lon1));
        TilePixel b = tilePixelAt(z, std::min(lat0, lat1), std::max(lon0, lon1));
        for (int y = a.tile.y - 1; y <= b.tile.y + 1; ++y)
            for (int x = a.tile.x - 1; x <= b.tile.x + 1; ++x)
                tiles.push_back({TileId{z, x, y}, graticuleTile(TileId{z, x, y})});
    }
    QFile::remove(out);
    bool ok = writeMbtiles(out, tiles,
                           {{"name", "graticule"},
                            {"format", "png"},
                            {"attribution", "Graticule tiles drawn by map_testdata"}});
    std::printf("%zu tiles written to %s\n", tiles.size(), argv[2]);
    return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    // The SQLite driver is a plugin, and drawn tiles need fonts.
    static int qtArgc = 3;
    static char name[] = "map_testdata", option[] = "-platform", platform[] = "offscreen";
    static char* qtArgv[] = {name, option, platform, nullptr};
    QGuiApplication app(qtArgc, qtArgv);
    if (argc == 9 && std::string(argv[1]) == "area")
        return writeArea(argv);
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
