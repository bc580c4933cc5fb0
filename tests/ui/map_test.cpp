// The map under the plan view: tiles placed where the tracks are, from an
// MBTiles file the tests write and from a tile server on the loopback address
// they start, with the disk cache, bounded and non-repeating requests, a
// window that stays usable while a server hangs, attribution, and the map of
// --render.

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QRadioButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cmath>

#include "app/application_model.h"
#include "app/display_manager.h"
#include "app/epsg_projection.h"
#include "core/buffer.h"
#include "core/segment_file.h"
#include "map_test_support.h"
#include "ui/headless.h"
#include "ui/main_frame.h"
#include "ui/map/map_controller.h"
#include "ui/map/map_layer.h"
#include "ui/map/map_source_dialog.h"
#include "ui/map/mbtiles_file.h"
#include "ui/map/mbtiles_tile_source.h"
#include "ui/map/xyz_tile_source.h"
#include "ui/pathweave_app.h"
#include "ui/view_painter.h"
#include "ui_test_support.h"

namespace {

// Size of the pictures painted by paintView. viewAround centres on the same numbers and toWindow
// gets kHeight as its height, so changing them in one place alone would move the expected marker
// position away from the painted one.
constexpr int kWidth = 400;
constexpr int kHeight = 300;

// A view of `pixelsPerMetre` with grid position (east, north) in the middle.
ViewTransform viewAround(double east, double north, double pixelsPerMetre) {
    // Solves pixel = (grid + offset) * scale for the offset. With 2 pixels per metre the given
    // position lands at x = 200.37 and 149.79 pixels above the bottom edge, whatever its grid
    // coordinates are.
    ViewTransform view;
    view.valid = true;
    view.scaleX = view.scaleY = pixelsPerMetre;
    // A fraction of a pixel off the grid of whole pixels, as views usually are.
    view.offsetX = (kWidth / 2.0 + 0.37) / pixelsPerMetre - east;
    view.offsetY = (kHeight / 2.0 - 0.21) / pixelsPerMetre - north;
    return view;
}

// Makes one paint pass over a black ground and never waits for tiles, so callers with a source
// that loads in the background repeat it until the report is complete. Pixels that are still black
// afterwards were not covered by a tile, which the counts of black in the tests rely on.
QImage paintView(TileSource& source, int epsg, const ViewTransform& view,
                 MapPaintReport* report = nullptr, bool attribution = false) {
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    EpsgProjection grid(epsg);
    // Opacity 1.0 leaves the tile colours unmixed, so they can be compared exactly. The
    // attribution is off by default because its band would cover part of the map.
    MapPaintReport r = paintMap(painter, source, grid, view, Rect{0, 0, kWidth, kHeight},
                                MapLayerOptions{1.0, attribution});
    if (report != nullptr)
        *report = r;
    return image;
}

// The middle of the red marker near `near` (weighted by how much of a pixel
// is marker over the tile's own red), or nothing when there is none.
std::optional<QPointF> markerCentre(const QImage& image, QPointF near, int tileRed) {
    // Sums a weight and weighted coordinates over a square of 25 by 25 pixels, cut at the edges of
    // the image. The weighting gives a centre finer than a pixel, which a tolerance of one pixel
    // needs when a tile is drawn turned or scaled.
    double sum = 0.0, sx = 0.0, sy = 0.0;
    for (int y = int(near.y()) - 12; y <= int(near.y()) + 12; ++y)
        for (int x = int(near.x()) - 12; x <= int(near.x()) + 12; ++x) {
            if (x < 0 || y < 0 || x >= image.width() || y >= image.height())
                continue;
            QRgb c = image.pixel(x, y);
            if (qGreen(c) > 60 && qBlue(c) > 60 && qRed(c) < 140)
                continue;  // the tile's own colour, or a track
            // The share runs from 0 at the tile's red to 1 at full red: with tileRed 55 a pixel of
            // red 155 counts (155 - 55) / 200 = 0.5. tileRed has to be below 255, or the divisor
            // is zero.
            double share = std::clamp((qRed(c) - tileRed) / double(255 - tileRed), 0.0, 1.0);
            sum += share;
            // Half a pixel is added because pixel x covers the range from x to x + 1; the result
            // is then in the same continuous coordinates as toWindow.
            sx += share * (x + 0.5);
            sy += share * (y + 0.5);
        }
    // Less than three full pixels of marker counts as not found. This also keeps the divisions
    // below from dividing by zero.
    if (sum < 3.0)
        return std::nullopt;
    return QPointF(sx / sum, sy / sum);
}

// A marker at a tile pixel near (latitude, longitude) at the zoom a view of
// `pixelsPerMetre` takes, away from the tile's edges.
TilePixel markerNear(double latitude, double longitude, double pixelsPerMetre) {
    // The inverse of the scale is metres per pixel, which is what picks the zoom. Callers compare
    // the zoom that the paint reports with this one, so the limits 0 and 19 must not be tighter
    // than those of the source under test.
    int z = nearestZoom(1.0 / pixelsPerMetre, latitude, 0, 19);
    TilePixel marker = tilePixelAt(z, latitude, longitude);
    // Keeps 12 pixels free on each side of the marker, so it is not split between two tiles: u = 3
    // becomes 12. The marker may therefore lie a little off the requested place, and callers take
    // its true position from pixelCentre.
    marker.u = std::clamp(marker.u, 12, kTileSize - 13);
    marker.v = std::clamp(marker.v, 12, kTileSize - 13);
    return marker;
}

// Drops the lookup keys that the test server needs, since writeMbtiles takes a plain list. The
// order is that of the keys.
std::vector<std::pair<TileId, QByteArray>> asList(
    const std::map<uint64_t, std::pair<TileId, QByteArray>>& tiles) {
    std::vector<std::pair<TileId, QByteArray>> out;
    for (const auto& [key, tile] : tiles)
        out.push_back(tile);
    return out;
}

// Hidden entries are included, so a side file left by the database would show up too. Sorting by
// name lets two listings be compared directly.
QStringList folderListing(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

// Writes a segment file whose points know their grid.
QString writeGridTrack(const QString& path, const std::vector<std::pair<double, double>>& points,
                       int epsg) {
    // Returns the path when the file was written and an empty string when it was not, so a caller
    // checks isEmpty() before using it.
    GPSPointBuffer buffer;
    buffer.addRef();  // lives on the stack
    for (auto [east, north] : points) {
        GPSPoint p;
        // setUtm takes north before east, while the pairs passed in are (east, north).
        p.setUtm(north, east, 100.0);
        p.setGrid(epsg);
        buffer.push_back(p);
    }
    return writeSegmentFile(QFile::encodeName(path).toStdString(), buffer) ? path : QString();
}

// Compares the whole pixel value, alpha included. The images here are opaque, so the colour has to
// be opaque too, as qRgb and pixel() give it.
int countColour(const QImage& image, QRgb colour) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += image.pixel(x, y) == colour;
    return n;
}

}  // namespace

// The tests share no members. What could leak from one to the next is the "map" group of the
// settings, so the tests that write it remove it at their end. Each slot ending in _data supplies
// the rows for the slot of the same name without that ending.
class MapTest : public QObject {
    Q_OBJECT
  private slots:
    void markerLiesUnderTheTrackPoint_data();
    void markerLiesUnderTheTrackPoint();
    void webTilesComeFromTheDiskCacheOnTheNextRun();
    void requestsAreBoundedAndFailuresWaitForTheirRetry();
    void windowStaysResponsiveWithAHangingServer();
    void attributionIsDrawnInTheCorner();
    void mbtilesRowsAreCountedFromTheSouth();
    void unusableMbtilesFilesAreNamedAndNothingIsCreated_data();
    void unusableMbtilesFilesAreNamedAndNothingIsCreated();
    void readingMbtilesWritesNothing();
    void undecodableTilesStayBlankAndAreReportedOnce();
    void missingTilesAreDrawnFromALowerZoom();
    void viewMenuSwitchesTheMapAndItsBrightness();
    void sourceDialogOffersPresetsAndRefusesWhatCannotBeUsed();
    void renderDrawsTheMapUnderTheTracks();
};

void MapTest::markerLiesUnderTheTrackPoint_data() {
    QTest::addColumn<double>("latitude");
    QTest::addColumn<double>("longitude");
    QTest::addColumn<int>("epsg");
    QTest::addColumn<double>("pixelsPerMetre");
    QTest::newRow("central meridian, ride overview") << 45.2 << 15.05 << 32633 << 0.08;
    QTest::newRow("central meridian, street") << 45.2 << 15.05 << 32633 << 3.0;
    QTest::newRow("3 degrees off the meridian at 60 N") << 60.1 << 17.9 << 32633 << 1.0;
    QTest::newRow("3 degrees off the meridian at 60 N, overview") << 60.1 << 17.9 << 32633 << 0.1;
    // 19.6 degrees east is beyond 18 degrees, the eastern edge of the UTM zone that this grid
    // belongs to, so grid north and the tile's north differ more than they do inside the zone.
    QTest::newRow("tile in the next zone") << 50.0 << 19.6 << 32633 << 0.7;
    QTest::newRow("south of the equator") << -34.0 << 19.4 << 32734 << 1.5;
}

void MapTest::markerLiesUnderTheTrackPoint() {
    QFETCH(double, latitude);
    QFETCH(double, longitude);
    QFETCH(int, epsg);
    QFETCH(double, pixelsPerMetre);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    // The marker is fixed first, as a whole tile pixel, and the track point is derived from it
    // below. Going the other way would add the rounding to a tile pixel to the error being
    // measured.
    TilePixel marker = markerNear(latitude, longitude, pixelsPerMetre);
    QString path = folder.filePath("marker.mbtiles");
    QVERIFY(writeMbtiles(path, asList(markerTiles(marker)), {{"attribution", "test"}}));

    // With AtOnce a single paint already has its tiles, so no polling is needed here.
    MbtilesTileSource source(path, MbtilesTileSource::Loading::AtOnce);
    QVERIFY2(source.open(), qPrintable(source.errorString()));
    // The track point at the marker's latitude/longitude, in the project's grid.
    LatLon at = pixelCentre(marker);
    double east = 0.0, north = 0.0;
    QVERIFY(EpsgProjection(epsg).toGrid(at.latitude, at.longitude, east, north));
    ViewTransform view = viewAround(east, north, pixelsPerMetre);
    MapPaintReport report;
    QImage image = paintView(source, epsg, view, &report);
    // The marker exists in tiles of one zoom only. This check tells a wrongly chosen zoom apart
    // from a wrongly placed tile.
    QCOMPARE(report.zoom, marker.tile.z);
    QVERIFY(report.tilesDrawn > 0);
    // Tiles turned against the window leave no pixel between them unpainted.
    QCOMPARE(countColour(image, qRgb(0, 0, 0)), 0);

    auto [x, y] = view.toWindow(east, north, kHeight);
    // makeTile gets only the tile's id, so its corner pixel shows the plain ground colour without
    // a marker, which is the base for weighing the marker's pixels.
    int tileRed = qRed(makeTile(marker.tile).pixel(0, 0));
    std::optional<QPointF> centre = markerCentre(image, QPointF(x, y), tileRed);
    QVERIFY2(centre.has_value(), "no marker near the track point");
    // One pixel of tolerance on each axis; the message gives both positions, so a constant shift
    // can be told from a swapped axis.
    QVERIFY2(std::abs(centre->x() - x) <= 1.0 && std::abs(centre->y() - y) <= 1.0,
             qPrintable(QString("marker at %1, %2; track point at %3, %4")
                            .arg(centre->x())
                            .arg(centre->y())
                            .arg(x)
                            .arg(y)));
}

void MapTest::webTilesComeFromTheDiskCacheOnTheNextRun() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const double latitude = 49.2, longitude = 16.6, pixelsPerMetre = 1.2;
    const int epsg = 32633;
    TilePixel marker = markerNear(latitude, longitude, pixelsPerMetre);
    auto tiles = markerTiles(marker);
    // The handler refers to `tiles` instead of copying it, so the map must outlive the server; it
    // is declared first for that reason. Tiles outside the map are answered with nothing.
    TileTestServer server([&tiles](const TileId& id) -> std::optional<QByteArray> {
        auto it = tiles.find(tileKey(id));
        return it != tiles.end() ? std::optional(it->second.second) : std::nullopt;
    });
    QVERIFY(server.isListening());
    LatLon at = pixelCentre(marker);
    double east = 0.0, north = 0.0;
    QVERIFY(EpsgProjection(epsg).toGrid(at.latitude, at.longitude, east, north));
    ViewTransform view = viewAround(east, north, pixelsPerMetre);
    auto [x, y] = view.toWindow(east, north, kHeight);
    int tileRed = qRed(makeTile(marker.tile).pixel(0, 0));
    QString cache = folder.filePath("cache");

    int firstRunRequests = 0;
    {
        // The block destroys this source before the second one is made, so the next run can share
        // nothing with it but the cache folder.
        XyzTileSource source(server.urlTemplate(), "test", 19, cache);
        MapPaintReport report;
        paintView(source, epsg, view, &report);
        QVERIFY(report.tilesWanted > 0);
        QCOMPARE(report.tilesDrawn, 0);  // nothing at hand yet: the paint does not wait
        // The comma expression paints before each look at the counter, because painting is what
        // asks for tiles. The waiting macro runs the event loop between tries, which lets the
        // answers in.
        QTRY_COMPARE_WITH_TIMEOUT((paintView(source, epsg, view, &report), source.pendingCount()),
                                  0, 10000);
        QImage image = paintView(source, epsg, view, &report);
        QCOMPARE(report.tilesDrawn, report.tilesWanted);
        std::optional<QPointF> centre = markerCentre(image, QPointF(x, y), tileRed);
        QVERIFY(centre.has_value());
        QVERIFY(std::abs(centre->x() - x) <= 1.0 && std::abs(centre->y() - y) <= 1.0);
        firstRunRequests = server.requests();
        // One request for each wanted tile, although the view was painted many times: neither a
        // tile in flight nor one already received is asked for again.
        QCOMPARE(firstRunRequests, report.tilesWanted);
        QVERIFY2(server.lastUserAgent().startsWith("Pathweave/"), server.lastUserAgent());
    }
    // A new run with the same cache folder asks the server for nothing.
    XyzTileSource again(server.urlTemplate(), "test", 19, cache);
    MapPaintReport report;
    // Tiles from the disk may also arrive only after the first paint, so this repeats the paint
    // until all are drawn. The request count is compared afterwards, when no tile is left to ask
    // for.
    QTRY_VERIFY_WITH_TIMEOUT(
        (paintView(again, epsg, view, &report), report.tilesDrawn == report.tilesWanted), 10000);
    QCOMPARE(server.requests(), firstRunRequests);
}

void MapTest::requestsAreBoundedAndFailuresWaitForTheirRetry() {
    // Can answer any tile, so the number of requests depends only on the behaviour set below and
    // on the source's own limits.
    TileTestServer server([](const TileId& id) { return std::optional(pngBytes(makeTile(id))); });
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const int epsg = 32633;
    ViewTransform view = viewAround(510000, 5450000, 1.0);

    // A server that never answers: two requests at a time, the rest wait.
    server.setBehaviour(TileTestServer::Behaviour::Hang);
    {
        // The two halves of the test use different cache folders, so neither can be served from
        // what the other stored.
        XyzTileSource source(server.urlTemplate(), "test", 19, folder.filePath("hang"));
        MapPaintReport report;
        paintView(source, epsg, view, &report);
        // There must be clearly more tiles than the two allowed requests, otherwise the limit
        // would hold without being tested.
        QVERIFY(report.tilesWanted > 4);
        QTRY_COMPARE_WITH_TIMEOUT(server.requests(), 2, 5000);
        // Painting again while both requests hang must not start others. The wait gives a surplus
        // request time to reach the server before the count is read.
        for (int i = 0; i < 5; ++i)
            paintView(source, epsg, view);
        QTest::qWait(300);
        QCOMPARE(server.requests(), 2);
    }

    // A failing server: each tile is asked for once, and painting again
    // asks for nothing until the retry time has passed.
    server.setBehaviour(TileTestServer::Behaviour::Fail);
    XyzTileSource source(server.urlTemplate(), "test", 19, folder.filePath("fail"));
    // The first value is the wait in milliseconds that the steps below are timed against: 100 ms
    // is too early for a retry, 500 ms in all is late enough.
    source.setRetryDelay(400, 10000);
    QSignalSpy arrived(&source, &TileSource::tileArrived);
    // The server's counter still holds the requests of the hanging half, so from here on only
    // differences are compared.
    int before = server.requests();
    MapPaintReport report;
    paintView(source, epsg, view, &report);
    // Waits until every wanted tile has failed. Counting earlier would miss requests still queued
    // behind the limit of two.
    QTRY_COMPARE_WITH_TIMEOUT(source.failedCount(), report.tilesWanted, 10000);
    int asked = server.requests() - before;
    QCOMPARE(asked, report.tilesWanted);
    for (int i = 0; i < 10; ++i)
        paintView(source, epsg, view);
    QTest::qWait(100);
    QCOMPARE(server.requests() - before, asked);
    QCOMPARE(arrived.count(), 0);  // failures never ask for a repaint
    // Together with the 100 ms above this passes the 400 ms delay. Time alone sends nothing; the
    // paint that follows does, and each tile is then asked for a second time, so 6 requests would
    // become 12.
    QTest::qWait(400);
    paintView(source, epsg, view);
    QTRY_COMPARE_WITH_TIMEOUT(server.requests() - before, 2 * asked, 10000);
}

void MapTest::windowStaysResponsiveWithAHangingServer() {
    TileTestServer server([](const TileId& id) { return std::optional(pngBytes(makeTile(id))); });
    server.setBehaviour(TileTestServer::Behaviour::Hang);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    {
        // Written before the application is initialised, so that it starts with the map switched
        // on. The end of the block destroys the settings object, which flushes the values.
        QSettings settings("Pathweave", "Pathweave");
        MapSettings map;
        map.shown = true;
        map.urlTemplate = server.urlTemplate();
        map.attribution = "test";
        map.write(settings);
    }
    const int epsg = 32633;
    QString track = writeGridTrack(folder.filePath("ride.seg"),
                                   {{510000, 5450000}, {510400, 5450300}, {510900, 5450100}}, epsg);
    QVERIFY(!track.isEmpty());
    ScriptedDesktop desktop;
    CPathweaveApp app;
    app.initInstance(QString());
    ApplicationModel& model = app.model();
    model.tracks.push_back(TrackRecord{model.nextTrackId++, track.toStdString(), 0x00FFFF});
    model.tracksDirty = true;
    model.rebuild(false);
    CMainFrame& frame = app.frame();
    frame.resize(600, 450);
    // The tracks are evaluated in the background. After this wait the single grab below can
    // already contain the track, and its time is not spent on that work.
    QVERIFY(waitForEvaluation(frame));
    frame.onCommand(CommandFit);
    QVERIFY(frame.map().shownAction()->isChecked());

    QElapsedTimer clock;
    clock.start();
    QImage image = frame.view().grab().toImage();
    bool timerFired = false;
    // A timer of zero length fires only when the event loop gets its turn, so it shows that
    // painting with hanging tiles has handed control back.
    QTimer::singleShot(0, [&timerFired] { timerFired = true; });
    QTRY_VERIFY_WITH_TIMEOUT(timerFired, 2000);
    QTRY_VERIFY_WITH_TIMEOUT(server.requests() >= 1, 5000);
    // The track is drawn (yellow: 0x00FFFF is red + green) while the tiles hang.
    QVERIFY(countColour(image, qRgb(255, 255, 0)) > 50);
    // Repaints must not pile up requests on a server that does not answer; the limit of two holds
    // for the window as it does for a bare source.
    for (int i = 0; i < 3; ++i)
        frame.view().repaintNow();
    QTest::qWait(200);
    QVERIFY(server.requests() <= 2);
    // A generous limit for the whole stretch since the clock was started: it catches a paint that
    // waits for the network, not a slow machine.
    QVERIFY(clock.elapsed() < 20000);
    QSettings("Pathweave", "Pathweave").remove("map");
}

void MapTest::attributionIsDrawnInTheCorner() {
    // Each row is the attribution as a source gives it and the text to be drawn: tags are dropped,
    // and both named and numeric entities become characters.
    const QString attributions[][2] = {
        {"<a href=\"https://example.org/\">&copy; Test Maps</a> &amp; friends",
         QString::fromUtf8("© Test Maps & friends")},
        {"plain &#169; text", QString::fromUtf8("plain © text")},
        {"", ""},
    };
    for (const auto& row : attributions)
        QCOMPARE(plainAttribution(row[0]), row[1]);

    // The ground is pure blue, with no red or green, so it can't be counted as light text, and any
    // pixel that differs from it was painted.
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    image.fill(qRgb(0, 0, 255));
    {
        // The block ends the painter before pixels are read from the image.
        QPainter painter(&image);
        paintAttribution(painter, QString::fromUtf8("© Test Maps"), Rect{0, 0, kWidth, kHeight});
    }
    // Light text on a dark band in the bottom right corner, nothing elsewhere.
    int light = 0, changed = 0;
    for (int y = kHeight - 20; y < kHeight; ++y)
        for (int x = kWidth - 120; x < kWidth; ++x) {
            // Light pixels stand for the letters and changed ones for the band with them; of the
            // 120 by 20 pixels searched, more than 300 must have changed.
            QRgb c = image.pixel(x, y);
            light += qRed(c) > 150 && qGreen(c) > 150;
            changed += c != qRgb(0, 0, 255);
        }
    QVERIFY(light > 10);
    QVERIFY(changed > 300);
    QCOMPARE(image.pixel(5, 5), qRgb(0, 0, 255));
    QCOMPARE(image.pixel(kWidth - 5, 5), qRgb(0, 0, 255));
    QCOMPARE(image.pixel(5, kHeight - 5), qRgb(0, 0, 255));
}

void MapTest::mbtilesRowsAreCountedFromTheSouth() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QString path = folder.filePath("rows.mbtiles");
    QByteArray south = pngBytes(makeTile(TileId{1, 0, 1}));
    // Written by hand: stored row 0 of zoom 1 is the southern row, XYZ row 1.
    {
        // The connection has a name of its own and lives in a block with its query, because
        // removeDatabase below requires that no object uses the connection any more.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "rows-writer");
        db.setDatabaseName(path);
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY(q.exec("CREATE TABLE metadata (name TEXT, value TEXT)"));
        QVERIFY(q.exec("INSERT INTO metadata VALUES ('attribution', '&copy; South')"));
        QVERIFY(
            q.exec("CREATE TABLE tiles (zoom_level INTEGER, tile_column INTEGER, tile_row "
                   "INTEGER, tile_data BLOB)"));
        // Rows are flipped by 2^zoom - 1 - row: at zoom 1 the stored row 0 becomes 2 - 1 - 0 = 1,
        // the row that the reads below ask for.
        QVERIFY(q.prepare("INSERT INTO tiles VALUES (1, 0, 0, ?)"));
        q.addBindValue(south);
        QVERIFY(q.exec());
        db.close();
    }
    QSqlDatabase::removeDatabase("rows-writer");
    MbtilesFile file(path);
    QVERIFY2(file.open(), qPrintable(file.errorString()));
    QCOMPARE(file.attribution(), QString::fromUtf8("© South"));
    // The metadata written above names no zoom limits, so both have to come from the tiles table,
    // which holds zoom 1 only.
    QCOMPARE(file.minZoom(), 1);
    QCOMPARE(file.maxZoom(), 1);
    QByteArray data;
    QCOMPARE(file.read(TileId{1, 0, 1}, data), MbtilesFile::Read::Found);
    QCOMPARE(data, south);
    // The northern tile is not in the file, and column 2 does not exist at zoom 1, where columns
    // are 0 and 1. Both count as absent, not as a failed read.
    QCOMPARE(file.read(TileId{1, 0, 0}, data), MbtilesFile::Read::Absent);
    QCOMPARE(file.read(TileId{1, 2, 0}, data), MbtilesFile::Read::Absent);
}

void MapTest::unusableMbtilesFilesAreNamedAndNothingIsCreated_data() {
    // `kind` selects how the file is spoiled, and `reason` is the part of the error message that
    // tells this case from the others.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("missing") << "missing" << QString::fromUtf8("neexistuje");
    QTest::newRow("a folder") << "folder" << QString::fromUtf8("nelze číst");
    QTest::newRow("empty") << "empty" << QString::fromUtf8("není soubor MBTiles");
    QTest::newRow("text") << "text" << QString::fromUtf8("není soubor MBTiles");
    QTest::newRow("no tiles table") << "notiles" << QString::fromUtf8("nemá tabulku tiles");
    QTest::newRow("cut off") << "cut" << QString::fromUtf8("zkrácený");
    QTest::newRow("cut within the header") << "header" << QString::fromUtf8("zkrácený");
}

void MapTest::unusableMbtilesFilesAreNamedAndNothingIsCreated() {
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    // The space in the name also checks that such a path is opened and reported unchanged.
    QString path = folder.filePath("map " + kind + ".mbtiles");
    if (kind == "folder") {
        QVERIFY(QDir().mkdir(path));
    } else if (kind == "empty" || kind == "text") {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        if (kind == "text")
            f.write("This is not a database, only some words that run on for a while.\n");
    } else if (kind == "notiles") {
        // The last argument leaves out the tiles table: a valid database that still is no map.
        QVERIFY(writeMbtiles(path, {}, {{"name", "x"}}, false));
    } else if (kind == "cut" || kind == "header") {
        TilePixel marker = markerNear(49.0, 16.0, 1.0);
        QVERIFY(writeMbtiles(path, asList(markerTiles(marker, 4)), {}));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadWrite));
        // Half a file keeps a complete header but loses pages. 60 bytes is less than the 100 bytes
        // of an SQLite header, so that case ends before the header does.
        QVERIFY(f.resize(kind == "cut" ? f.size() / 2 : 60));
    }
    // Taken after the file was prepared and before it is opened. SQLite by default creates a
    // database that is missing, and the comparison at the end would show that.
    QStringList before = folderListing(folder.path());
    MbtilesFile file(path);
    QVERIFY(!file.open());
    QVERIFY2(file.errorString().contains(path), qPrintable(file.errorString()));
    QVERIFY2(file.errorString().contains(reason), qPrintable(file.errorString()));
    QByteArray data;
    // Reading after a failed open reports Failed; Absent would pass for a usable map that merely
    // lacks this tile.
    QCOMPARE(file.read(TileId{0, 0, 0}, data), MbtilesFile::Read::Failed);
    QCOMPARE(folderListing(folder.path()), before);
}

void MapTest::readingMbtilesWritesNothing() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QString path = folder.filePath("good.mbtiles");
    TilePixel marker = markerNear(49.0, 16.0, 1.0);
    QVERIFY(writeMbtiles(path, asList(markerTiles(marker)), {{"attribution", "x"}}));
    QFile original(path);
    QVERIFY(original.open(QIODevice::ReadOnly));
    // Content, modification time and folder listing are all recorded, since a write could leave
    // any one of them unchanged.
    QByteArray bytes = original.readAll();
    original.close();
    QFileInfo info(path);
    QDateTime modified = info.lastModified();
    QStringList before = folderListing(folder.path());
    {
        MbtilesTileSource source(path, MbtilesTileSource::Loading::Background);
        QVERIFY(source.open());
        double east = 0.0, north = 0.0;
        LatLon at = pixelCentre(marker);
        QVERIFY(EpsgProjection(32633).toGrid(at.latitude, at.longitude, east, north));
        ViewTransform view = viewAround(east, north, 1.0);
        MapPaintReport report;
        QTRY_VERIFY_WITH_TIMEOUT(
            (paintView(source, 32633, view, &report), report.tilesDrawn == report.tilesWanted),
            10000);
        // Checked while the source is still open, when side files of the database would exist, and
        // once more after it has closed, when a late write would show.
        QCOMPARE(folderListing(folder.path()), before);
    }
    QCOMPARE(folderListing(folder.path()), before);
    QVERIFY(original.open(QIODevice::ReadOnly));
    QCOMPARE(original.readAll(), bytes);
    // A new QFileInfo is needed, because an existing one may answer from its cache.
    QCOMPARE(QFileInfo(path).lastModified(), modified);
}

void MapTest::undecodableTilesStayBlankAndAreReportedOnce() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    TilePixel marker = markerNear(49.0, 16.0, 1.0);
    std::vector<std::pair<TileId, QByteArray>> tiles;
    // Keeps the ids and replaces the data, so each tile is found in the file and only the decoding
    // fails.
    for (const auto& [key, tile] : markerTiles(marker))
        tiles.push_back({tile.first, QByteArray("\x1f\x8b not an image")});
    QString path = folder.filePath("vector.mbtiles");
    QVERIFY(writeMbtiles(path, tiles, {}));
    MbtilesTileSource source(path, MbtilesTileSource::Loading::AtOnce);
    QVERIFY(source.open());
    QSignalSpy problems(&source, &TileSource::problem);
    double east = 0.0, north = 0.0;
    LatLon at = pixelCentre(marker);
    QVERIFY(EpsgProjection(32633).toGrid(at.latitude, at.longitude, east, north));
    MapPaintReport report;
    QImage image = paintView(source, 32633, viewAround(east, north, 1.0), &report);
    // The shifted view asks for tiles a second time, and still just one problem may be reported
    // for the whole source.
    paintView(source, 32633, viewAround(east + 300, north, 1.0));
    QVERIFY(report.tilesWanted > 1);
    QCOMPARE(report.tilesDrawn, 0);
    QCOMPARE(problems.count(), 1);
    QVERIFY(problems[0][0].toString().contains(path));
    QCOMPARE(countColour(image, qRgb(0, 0, 0)), kWidth * kHeight);
    // Reading from the file worked; a tile that can't be decoded is not a read error, and the two
    // are reported separately.
    QVERIFY(source.readError().isEmpty());
}

void MapTest::missingTilesAreDrawnFromALowerZoom() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    // Tiles of one zoom only, while the file claims two more above it.
    TilePixel coarse = markerNear(49.0, 16.0, 0.5);
    QString path = folder.filePath("coarse.mbtiles");
    // The claimed range makes the paint choose zooms for which the file has no tiles. Without it
    // the source's highest zoom would be the coarse one and nothing would be missing.
    QVERIFY(writeMbtiles(path, asList(markerTiles(coarse)),
                         {{"minzoom", QString::number(coarse.tile.z)},
                          {"maxzoom", QString::number(coarse.tile.z + 2)}}));
    MbtilesTileSource source(path, MbtilesTileSource::Loading::AtOnce);
    QVERIFY(source.open());
    LatLon at = pixelCentre(coarse);
    double east = 0.0, north = 0.0;
    QVERIFY(EpsgProjection(32633).toGrid(at.latitude, at.longitude, east, north));
    MapPaintReport report;
    paintView(source, 32633, viewAround(east, north, 0.5), &report);
    QCOMPARE(report.zoom, coarse.tile.z);
    QCOMPARE(report.tilesDrawn, report.tilesWanted);
    // Zoomed in twice: the finer tiles are absent, the coarse ones scaled up,
    // the marker still under the same place (now four times its size).
    ViewTransform close = viewAround(east, north, 2.0);
    // From 0.5 to 2 pixels per metre is a factor of four, two doublings, hence the zoom two above
    // the coarse one.
    QImage image = paintView(source, 32633, close, &report);
    QCOMPARE(report.zoom, coarse.tile.z + 2);
    // tilesDrawn counts only tiles of the chosen zoom; those enlarged from a lower one are counted
    // in tilesScaled, and here they must fill the whole view.
    QCOMPARE(report.tilesDrawn, 0);
    QCOMPARE(report.tilesScaled, report.tilesWanted);
    auto [x, y] = close.toWindow(east, north, kHeight);
    std::optional<QPointF> centre =
        markerCentre(image, QPointF(x, y), qRed(makeTile(coarse.tile).pixel(0, 0)));
    QVERIFY(centre.has_value());
    QVERIFY(std::abs(centre->x() - x) <= 1.5 && std::abs(centre->y() - y) <= 1.5);
}

void MapTest::viewMenuSwitchesTheMapAndItsBrightness() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const int epsg = 32633;
    QString track = writeGridTrack(folder.filePath("ride.seg"),
                                   {{510000, 5450000}, {510400, 5450300}, {510900, 5450100}}, epsg);
    QVERIFY(!track.isEmpty());
    // Tiles around the track, all of one colour per tile.
    double lat = 0.0, lon = 0.0;
    QVERIFY(EpsgProjection(epsg).toLatLon(510450, 5450150, lat, lon));
    std::vector<std::pair<TileId, QByteArray>> tiles;
    // The zoom that the fitted window will take is not worked out here, so the file holds tiles
    // around the track for a range of zooms.
    for (int z = 12; z <= 17; ++z)
        for (const auto& [key, tile] : markerTiles(tilePixelAt(z, lat, lon), 3))
            tiles.push_back(tile);
    QString map = folder.filePath("area.mbtiles");
    QVERIFY(writeMbtiles(map, tiles, {{"attribution", "area"}}));
    {
        QSettings settings("Pathweave", "Pathweave");
        // Clears what an earlier test may have left, as a failed check returns before the removal
        // at its end.
        settings.remove("map");
        MapSettings chosen;
        chosen.kind = MapSettings::Kind::File;
        chosen.file = map;
        chosen.shown = false;
        chosen.write(settings);
    }
    ScriptedDesktop desktop;
    CPathweaveApp app;
    app.initInstance(QString());
    ApplicationModel& model = app.model();
    model.tracks.push_back(TrackRecord{model.nextTrackId++, track.toStdString(), 0x00FFFF});
    model.tracksDirty = true;
    model.rebuild(false);
    CMainFrame& frame = app.frame();
    frame.resize(600, 450);
    frame.onCommand(CommandFit);
    QAction* shown = frame.findChild<QAction*>("mapShown");
    QVERIFY(shown != nullptr);
    QVERIFY(!shown->isChecked());
    // Grabs the view anew on each call, so waiting on this value also repaints with the tiles that
    // have arrived since.
    auto blackShare = [&frame] {
        QImage image = frame.view().grab().toImage();
        return double(countColour(image, qRgb(0, 0, 0))) / (image.width() * image.height());
    };
    QVERIFY(blackShare() > 0.95);

    shown->trigger();
    // The choice must reach the settings as soon as the menu entry is used, not only when the
    // program closes.
    QVERIFY(QSettings("Pathweave", "Pathweave").value("map/shown").toBool());
    // The tiles are read on their own thread and come in after a moment.
    QTRY_VERIFY_WITH_TIMEOUT(blackShare() < 0.05, 10000);
    QImage full = frame.view().grab().toImage();
    // The default brightness is one of the menu's steps, checked.
    QAction* half = frame.findChild<QAction*>("mapOpacity50");
    // The settings written above leave the opacity at its default, which has to appear as the
    // checked 50 % step.
    QVERIFY(half != nullptr && half->isChecked());
    QAction* quarter = frame.findChild<QAction*>("mapOpacity25");
    QVERIFY(quarter != nullptr);
    quarter->trigger();
    QCOMPARE(QSettings("Pathweave", "Pathweave").value("map/opacity").toInt(), 25);
    QCOMPARE(frame.map().background().options().opacity, 0.25);
    QImage dim = frame.view().grab().toImage();
    QPoint probe = frame.view().plotRect().topLeft() + QPoint(10, 10);
    // `full` was taken at 50 %, so over black 25 % gives half its value; 2 is added for rounding.
    // A tile green of 200 shows as 100, then 50, and 50 < 100 / 2 + 2.
    QVERIFY(qGreen(dim.pixel(probe)) < qGreen(full.pixel(probe)) / 2 + 2);
    shown->trigger();
    QVERIFY(!QSettings("Pathweave", "Pathweave").value("map/shown").toBool());
    QVERIFY(blackShare() > 0.95);
    QSettings("Pathweave", "Pathweave").remove("map");
}

void MapTest::sourceDialogOffersPresetsAndRefusesWhatCannotBeUsed() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    MapSourceDialog dialog{MapSettings()};
    auto* preset = dialog.findChild<QComboBox*>("mapPreset");
    auto* url = dialog.findChild<QLineEdit*>("mapUrl");
    auto* attribution = dialog.findChild<QLineEdit*>("mapAttribution");
    auto* maxZoom = dialog.findChild<QSpinBox*>("mapMaxZoom");
    auto* file = dialog.findChild<QRadioButton*>("mapFile");
    auto* path = dialog.findChild<QLineEdit*>("mapFilePath");
    auto* error = dialog.findChild<QLabel*>("mapError");
    QVERIFY(preset && url && attribution && maxZoom && file && path && error);
    // The default layer, with its attribution; a preset fills in its three fields.
    QCOMPARE(preset->currentIndex(), 0);
    QCOMPARE(url->text(), mapPresets().front().urlTemplate);
    QVERIFY(attribution->text().contains("OpenStreetMap"));
    // activated is emitted by hand because setting the index from code does not emit it; Qt keeps
    // that signal for a choice by the user.
    emit preset->activated(1);
    QCOMPARE(url->text(), mapPresets()[1].urlTemplate);
    QCOMPARE(attribution->text(), mapPresets()[1].attribution);
    QCOMPARE(maxZoom->value(), mapPresets()[1].maxZoom);

    // What cannot be used keeps the dialog open and says why.
    struct Refused {
        const char* url;
        const char* reason;
    };
    const Refused refused[] = {
        {"ftp://tiles.example.org/{z}/{x}/{y}.png", "http"},
        {"https://tiles.example.org/{z}/{x}.png", "{y}"},
        {"tiles/{z}/{x}/{y}.png", "http"},
    };
    for (const Refused& row : refused) {
        url->setText(row.url);
        // The result is reset before each attempt, so the check after accept() sees the outcome of
        // this address and not that of an earlier one.
        dialog.setResult(QDialog::Rejected);
        dialog.accept();
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QVERIFY2(error->text().contains(row.reason), qPrintable(error->text()));
    }
    url->setText("http://127.0.0.1:1/{z}/{x}/{-y}.png");
    dialog.accept();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.settings().kind, MapSettings::Kind::Web);

    file->setChecked(true);
    QString missing = folder.filePath("none.mbtiles");
    path->setText(missing);
    // Needed here above all: the web address has just been accepted, and that result would
    // otherwise remain and hide the refusal.
    dialog.setResult(QDialog::Rejected);
    dialog.accept();
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QVERIFY(error->text().contains(missing));
    // Checking a path must not create the file it names.
    QVERIFY(!QFile::exists(missing));
    QString good = folder.filePath("good.mbtiles");
    QVERIFY(writeMbtiles(good, asList(markerTiles(markerNear(49.0, 16.0, 1.0))), {}));
    path->setText(good);
    dialog.accept();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    MapSettings chosen = dialog.settings();
    QCOMPARE(chosen.kind, MapSettings::Kind::File);
    QCOMPARE(chosen.file, good);
    // The web address stays in the settings although a file is now chosen. In the check after it,
    // {-y} turns row 1 of zoom 3 into 8 - 1 - 1 = 6.
    QCOMPARE(chosen.urlTemplate,
             QString("http://127.0.0.1:1/{z}/{x}/{-y}.png"));  // Rows counted from the south, for
                                                               // servers that number them so.
    QCOMPARE(XyzTileSource::tileUrl(chosen.urlTemplate, TileId{3, 5, 1}),
             QString("http://127.0.0.1:1/3/5/6.png"));
}

void MapTest::renderDrawsTheMapUnderTheTracks() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const int epsg = 32633;
    const int width = 800;
    // A track across the view through the marker; the fit gives the view
    // about the scale of zoom 16, so that the marker's zoom is the one drawn.
    const double latitude = 49.19, longitude = 16.61;
    int z = 16;
    TilePixel marker = tilePixelAt(z, latitude, longitude);
    marker.u = std::clamp(marker.u, 12, kTileSize - 13);
    marker.v = std::clamp(marker.v, 12, kTileSize - 13);
    LatLon at = pixelCentre(marker);
    double east = 0.0, north = 0.0;
    QVERIFY(EpsgProjection(epsg).toGrid(at.latitude, at.longitude, east, north));
    // The width in metres of 800 tile pixels at this latitude. Fitted into a picture 800 pixels
    // wide, one tile pixel comes out close to one picture pixel, which selects zoom 16.
    double span = width * tilePixelSize(at.latitude, z);
    // The middle point is the marker's exact position, and the ends lie evenly on both sides, so
    // the line runs through the marker's centre.
    QString track = writeGridTrack(
        folder.filePath("ride.seg"),
        {{east - span / 2, north - 40}, {east, north}, {east + span / 2, north + 40}}, epsg);
    QVERIFY(!track.isEmpty());
    QString project = folder.filePath("ride.gpr");
    {
        ApplicationModel model;
        model.tracks.push_back(TrackRecord{model.nextTrackId++, track.toStdString(), 0xFFFFFF});
        QVERIFY(model.saveProject(QFile::encodeName(project).toStdString()));
    }
    QString map = folder.filePath("ride.mbtiles");
    QVERIFY(writeMbtiles(map, asList(markerTiles(marker, 3)), {{"attribution", "Ride Maps"}}));
    // Kept in the build folder, to be looked at by hand.
    QString picture = QString(PATHWEAVE_TEST_OUTPUT) + "/map_render.png";
    CommandLine line = parseCommandLine({"Pathweave", "--render=" + picture, "--map=" + map,
                                         "--size=800x300", "--keep-proportions", project});
    QCOMPARE(int(line.form), int(CommandLine::Form::Render));
    QCOMPARE(runHeadless(line), int(ExitOk));
    QImage image(picture);
    QVERIFY(!image.isNull());
    // Where the track's middle point is drawn: the view --render fits, in
    // its plot area.
    ViewTransform view;
    QRect plot;
    {
        // Repeats the fit of the headless run with the same size, font and kept proportions in a
        // model of its own, since the run does not hand out its view. A difference in any of these
        // would shift the expected position.
        ApplicationModel model;
        QVERIFY(model.loadProject(QFile::encodeName(project).toStdString()));
        DataToDisplayManager& manager = *model.displayManager;
        // Set before the fit, because each mode has its own view and currentView() returns that of
        // the current mode.
        manager.setMode(AxisEastNorth);
        ViewPainter::fit(manager, QSize(width, 300), QGuiApplication::font(), true);
        plot = ViewPainter::plotArea(manager, QSize(width, 300), QGuiApplication::font());
        view = manager.currentView();
        model.shutdown();
    }
    // toWindow works within the plot area and takes that area's height; its left and top edges are
    // added to get a position in the whole picture.
    auto [px, py] = view.toWindow(east, north, plot.height());
    double x = plot.left() + px, y = plot.top() + py;
    std::optional<QPointF> centre =
        markerCentre(image, QPointF(x, y), qRed(makeTile(marker.tile).pixel(0, 0)));
    QVERIFY2(centre.has_value(), "no marker near the track's middle point");
    QVERIFY2(std::abs(centre->x() - x) <= 1.0 && std::abs(centre->y() - y) <= 1.0,
             qPrintable(QString("marker at %1, %2; track point at %3, %4")
                            .arg(centre->x())
                            .arg(centre->y())
                            .arg(x)
                            .arg(y)));
    // The track is drawn over the map, and the map's own colours at full strength.
    QVERIFY(countColour(image, qRgb(255, 255, 255)) > 500);
    // The neighbouring tile has no marker, so its corner colour is its ground colour. An exact
    // match on more than 1000 pixels shows that the picture does not dim the map.
    QImage tile = makeTile(TileId{z, marker.tile.x + 1, marker.tile.y});
    QVERIFY(countColour(image, tile.pixel(0, 0)) > 1000);
}

// Written out instead of using a QTEST macro, because the environment has to be set before the
// QApplication exists; Qt takes its settings and cache folders from these variables. The temporary
// folder is declared before the application and so is removed after it has gone. The exit code is
// that of qExec, zero when nothing failed.
int main(int argc, char** argv) {
    // Settings and the tile cache of this run only, never the user's.
    QTemporaryDir home;
    if (!home.isValid())
        return 1;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath("config")));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(home.filePath("cache")));
    QApplication app(argc, argv);
    MapTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "map_test.moc"
