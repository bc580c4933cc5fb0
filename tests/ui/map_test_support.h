/*
 * Paints tiles whose pixels can be predicted and delivers them to the map code under test. A
 * position becomes a tile and pixel in tilePixelAt, markerTiles builds the block of PNG tiles
 * around it with the red square at that pixel, and the result goes into a file through
 * writeMbtiles or to a client through the callback given to TileTestServer. The server has no
 * thread of its own, so it answers only while the event loop of its thread runs.
 */
#pragma once

// Generated map tiles with known content, MBTiles files written from them,
// and a tile server on the loopback address that serves them and counts
// requests.

#include <QAtomicInt>
#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QHostAddress>
#include <QImage>
#include <QPainter>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "app/web_mercator.h"

// The marker's colour; the tiles' own colours keep red low.
constexpr QRgb kMarkerColour = 0xFFFF0000;

// A tile of one flat colour that depends on its place, with a 5×5 red square
// centred on tile pixel (mu, mv) when given.
inline QImage makeTile(const TileId& id, std::optional<std::pair<int, int>> marker = {}) {
    QImage image(kTileSize, kTileSize, QImage::Format_RGB32);
    // Red runs from 20 to 59, green from 80 to 199 and blue from 90 to 209, so no ground pixel
    // equals the marker colour. Tile 14/3/5 gets red 20 + 265 % 40 = 45, green 80 + 265 % 120 =
    // 105 and blue 90 + 232 % 120 = 202.
    image.fill(QColor(20 + (id.x * 37 + id.z * 11) % 40, 80 + (id.y * 53) % 120,
                      90 + ((id.x + id.y) * 29) % 120));
    if (marker) {
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx) {
                int u = marker->first + dx, v = marker->second + dy;
                // A marker near the edge is clipped: at (0, 0) only 3×3 pixels remain, and the
                // neighbouring tile does not receive the rest.
                if (u >= 0 && v >= 0 && u < kTileSize && v < kTileSize)
                    image.setPixel(u, v, kMarkerColour);
            }
    }
    return image;
}

inline QByteArray pngBytes(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Where a latitude/longitude lies: its tile and its pixel there.
struct TilePixel {
    TileId tile;
    int u = 0, v = 0;
};
inline TilePixel tilePixelAt(int z, double latitude, double longitude) {
    double x = 0.0, y = 0.0;
    latLonToTile(z, latitude, longitude, x, y);
    TilePixel out;
    // Floor, not a plain cast, keeps a position just west or north of the grid out of tile 0,
    // since a cast turns -0.3 into 0. With x = 5.25 the tile is 5 and u is a quarter of kTileSize.
    out.tile = TileId{z, int(std::floor(x)), int(std::floor(y))};
    out.u = int(std::floor((x - out.tile.x) * kTileSize));
    out.v = int(std::floor((y - out.tile.y) * kTileSize));
    return out;
}
// The latitude/longitude of the middle of a tile pixel.
inline LatLon pixelCentre(const TilePixel& p) {
    // The half pixel keeps the result away from the pixel's border, where rounding could make
    // tilePixelAt return a neighbour.
    return tileToLatLon(p.tile.z, p.tile.x + (p.u + 0.5) / kTileSize,
                        p.tile.y + (p.v + 0.5) / kTileSize);
}

// The tiles of zoom z within `radius` tiles of (cx, cy), the marker in the one
// that holds it.
inline std::map<uint64_t, std::pair<TileId, QByteArray>> markerTiles(const TilePixel& marker,
                                                                     int radius = 2) {
    std::map<uint64_t, std::pair<TileId, QByteArray>> tiles;
    int z = marker.tile.z;
    for (int y = marker.tile.y - radius; y <= marker.tile.y + radius; ++y)
        for (int x = marker.tile.x - radius; x <= marker.tile.x + radius; ++x) {
            // Tiles beyond the world's edge are left out, not wrapped, so the result can be
            // smaller than the full block; radius 2 gives at most 25 tiles.
            if (x < 0 || y < 0 || x >= tilesPerSide(z) || y >= tilesPerSide(z))
                continue;
            TileId id{z, x, y};
            std::optional<std::pair<int, int>> m;
            if (id == marker.tile)
                m = std::make_pair(marker.u, marker.v);
            tiles[tileKey(id)] = {id, pngBytes(makeTile(id, m))};
        }
    return tiles;
}

// Writes an MBTiles 1.3 file (rows counted from the south); false on failure.
inline bool writeMbtiles(const QString& path,
                         const std::vector<std::pair<TileId, QByteArray>>& tiles,
                         const std::map<QString, QString>& metadata, bool withTilesTable = true) {
    // Each call needs its own connection name, because addDatabase replaces an existing connection
    // of the same name.
    static QAtomicInt counter;
    QString name = QString("test-mbtiles-writer-%1").arg(counter.fetchAndAddRelaxed(1));
    bool ok = false;
    {
        // The inner scope destroys the query and the database handle before removeDatabase, which
        // must not run while either still uses the connection.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", name);
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery q(db);
            ok = q.exec("CREATE TABLE metadata (name TEXT, value TEXT)");
            if (withTilesTable)
                ok = ok &&
                     q.exec(
                         "CREATE TABLE tiles (zoom_level INTEGER, tile_column INTEGER, "
                         "tile_row INTEGER, tile_data BLOB)") &&
                     q.exec(
                         "CREATE UNIQUE INDEX tile_index ON tiles (zoom_level, tile_column, "
                         "tile_row)");
            ok = ok && db.transaction();
            for (const auto& [key, value] : metadata) {
                ok = ok && q.prepare("INSERT INTO metadata VALUES (?, ?)");
                q.addBindValue(key);
                q.addBindValue(value);
                ok = ok && q.exec();
            }
            if (withTilesTable) {
                for (const auto& [id, bytes] : tiles) {
                    ok = ok && q.prepare("INSERT INTO tiles VALUES (?, ?, ?, ?)");
                    q.addBindValue(id.z);
                    q.addBindValue(id.x);
                    // The row is flipped: at zoom 3 there are 8 rows, so y = 2 is stored as 8 - 1
                    // - 2 = 5.
                    q.addBindValue(qint64(tilesPerSide(id.z) - 1 - id.y));
                    q.addBindValue(bytes);
                    // The unique index makes a tile listed twice fail here, and ok then stays
                    // false to the end.
                    ok = ok && q.exec();
                }
            }
            // The commit stands first so that it runs even after a failed statement; with ok on
            // the left it would be skipped.
            ok = db.commit() && ok;
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

// A tile server on 127.0.0.1 at a port of the system's choosing: answers
// "GET /z/x/y.png" with the tile `tiles` gives (404 without one), or fails
// (500), or hangs (reads the request and never answers). Answers may be
// cached for a day.
class TileTestServer : public QTcpServer {
  public:
    enum class Behaviour { Serve, Fail, Hang };

    explicit TileTestServer(std::function<std::optional<QByteArray>(const TileId&)> tiles)
        : tiles_(std::move(tiles)) {
        listen(QHostAddress::LocalHost, 0);
        connect(this, &QTcpServer::newConnection, this, [this] {
            // One signal may stand for several waiting connections, hence the loop.
            while (QTcpSocket* socket = nextPendingConnection()) {
                socket->setParent(this);
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { serve(socket); });
            }
        });
    }

    QString urlTemplate() const {
        return QString("http://127.0.0.1:%1/{z}/{x}/{y}.png").arg(serverPort());
    }
    void setBehaviour(Behaviour behaviour) { behaviour_ = behaviour; }
    int requests() const { return int(paths_.size()); }
    const QStringList& paths() const { return paths_; }
    const QByteArray& lastUserAgent() const { return userAgent_; }

  private:
    void serve(QTcpSocket* socket) {
        // TCP may split a request or join several, so bytes are kept per socket until a blank line
        // ends a head.
        QByteArray& pending = pending_[socket];
        pending += socket->readAll();
        int end;
        while ((end = pending.indexOf("\r\n\r\n")) >= 0) {
            QByteArray head = pending.left(end);
            pending.remove(0, end + 4);
            answer(socket, head);
        }
    }

    void answer(QTcpSocket* socket, const QByteArray& head) {
        QList<QByteArray> lines = head.split('\n');
        QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        QString path = QString::fromLatin1(requestLine.value(1));
        // Recorded before the behaviour is looked at, so failed and hung requests count too.
        paths_ << path;
        for (const QByteArray& line : lines)
            if (line.toLower().startsWith("user-agent:"))
                userAgent_ = line.mid(11).trimmed();
        if (behaviour_ == Behaviour::Hang)
            return;
        if (behaviour_ == Behaviour::Fail) {
            reply(socket, "500 Internal Server Error", "text/plain", "broken", false);
            return;
        }
        // "/3/4/2.png" splits into 3, 4 and 2.png and asks for TileId{3, 4, 2}; a path of another
        // shape leaves body empty and gets the 404.
        QStringList parts = path.split('/', Qt::SkipEmptyParts);
        std::optional<QByteArray> body;
        if (parts.size() == 3 && parts[2].endsWith(".png")) {
            parts[2].chop(4);
            body = tiles_(TileId{parts[0].toInt(), parts[1].toInt(), parts[2].toInt()});
        }
        if (body)
            reply(socket, "200 OK", "image/png", *body, true);
        else
            reply(socket, "404 Not Found", "text/plain", "no such tile", false);
    }

    static void reply(QTcpSocket* socket, const char* status, const char* type,
                      const QByteArray& body, bool cacheable) {
        // The connection stays open after an answer, so the length is what tells the client where
        // the body ends.
        QByteArray head = QByteArray("HTTP/1.1 ") + status + "\r\nContent-Type: " + type +
                          "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n";
        if (cacheable)
            head += "Cache-Control: public, max-age=86400\r\n";
        socket->write(head + "\r\n" + body);
    }

    std::function<std::optional<QByteArray>(const TileId&)> tiles_;
    Behaviour behaviour_ = Behaviour::Serve;
    QStringList paths_;
    QByteArray userAgent_;
    std::map<QTcpSocket*, QByteArray> pending_;
};
