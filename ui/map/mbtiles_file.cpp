/*
 * Reads map tiles from an MBTiles file, which is an SQLite database, over a Qt SQL connection of
 * its own. open() checks the raw file header, opens the database read-only, probes the tiles table
 * and then takes the attribution and zoom range; read() fetches tiles only after that has
 * succeeded. Failures leave a message for the user in error_. Qt ties a connection to the thread
 * that made it, so the calls on one object belong in one thread.
 */
#include "ui/map/mbtiles_file.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <QVariant>
#include <algorithm>

namespace {

// Connection names are shared by the whole process, and adding a second connection under the same
// name would replace the first. The counter is atomic so that objects made in different threads
// still get different names.
QAtomicInt connectionCounter;

// Each byte goes through uint8_t, because a plain char of 0x80 or more could be negative and spoil
// the upper bits. The bytes 0, 0, 1, 2 give 258. The caller makes sure that four bytes exist at
// `at`.
uint32_t bigEndian32(const QByteArray& bytes, int at) {
    auto b = [&](int i) { return uint32_t(uint8_t(bytes[at + i])); };
    return (b(0) << 24) | (b(1) << 16) | (b(2) << 8) | b(3);
}

}  // namespace

QString plainAttribution(const QString& markup) {
    static const QRegularExpression tags("<[^>]*>");
    static const QRegularExpression numeric("&#([0-9]{1,7});");
    QString text = markup;
    // Tags are removed before the entities are decoded, so that a "less than" sign written as an
    // entity stays as text and is not taken for the start of a tag.
    text.remove(tags);
    QRegularExpressionMatch match;
    // The entity with number 169 becomes ©, and one with 0 or a number above 0x10FFFF is dropped.
    // Each replacement is shorter than the entity it replaces, so the loop ends.
    while ((match = numeric.match(text)).hasMatch()) {
        char32_t code = match.captured(1).toUInt();
        QString character = code > 0 && code <= 0x10FFFF ? QString::fromUcs4(&code, 1) : QString();
        text.replace(match.capturedStart(), match.capturedLength(), character);
    }
    text.replace("&copy;", QString(QChar(0xA9)));
    text.replace("&nbsp;", " ");
    text.replace("&lt;", "<");
    text.replace("&gt;", ">");
    text.replace("&quot;", "\"");
    // The ampersand comes last: decoded earlier, an escaped "&amp;lt;" would turn into "&lt;" and
    // then wrongly into "<".
    text.replace("&amp;", "&");
    return text.simplified();
}

MbtilesFile::MbtilesFile(const QString& path)
    : path_(path),
      connection_(QString("pathweave-mbtiles-%1").arg(connectionCounter.fetchAndAddRelaxed(1))) {}

MbtilesFile::~MbtilesFile() {
    if (QSqlDatabase::contains(connection_)) {
        {
            // The handle lives in its own block because removeDatabase() needs every QSqlDatabase
            // object of the connection to be gone; otherwise Qt warns that it is still in use.
            QSqlDatabase db = QSqlDatabase::database(connection_, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(connection_);
    }
}

// Returns false so that a caller can set the message, mark the file unusable and leave in one
// statement.
bool MbtilesFile::fail(const QString& text) {
    error_ = text;
    opened_ = false;
    return false;
}

// Looks at the plain file before SQLite does, so that a missing, foreign or truncated file gets a
// message of its own.
bool MbtilesFile::checkHeader() {
    QFileInfo info(path_);
    if (!info.exists())
        return fail(tr("Soubor mapy „%1“ neexistuje.").arg(path_));
    QFile file(path_);
    if (!info.isFile() || !file.open(QIODevice::ReadOnly))
        return fail(tr("Soubor mapy „%1“ nelze číst.").arg(path_));
    // The length is given because the signature ends in a zero byte, which belongs to the 16 bytes
    // compared.
    const QByteArray magic("SQLite format 3\0", 16);
    QByteArray header = file.read(100);
    // A file shorter than 16 bytes is compared with as much of the signature as it could hold, so
    // one cut off that early is reported below as truncated and not as a foreign format.
    if (!header.startsWith(magic.left(std::min<qsizetype>(header.size(), 16))) || header.isEmpty())
        return fail(tr("Soubor mapy „%1“ není soubor MBTiles (databáze SQLite).").arg(path_));
    if (header.size() < 100)
        return fail(
            tr("Soubor mapy „%1“ je zkrácený: má jen %2 bajtů.").arg(path_).arg(file.size()));
    // The header's page count is trustworthy only when the database says so
    // (the "valid for" counter equals the change counter).
    uint32_t pageSize = (uint32_t(uint8_t(header[16])) << 8) | uint8_t(header[17]);
    // 65536 does not fit into the two-byte field, so SQLite writes 1 for it. Other sizes stand as
    // they are: the bytes 16 and 0 mean 4096.
    if (pageSize == 1)
        pageSize = 65536;
    uint32_t changeCounter = bigEndian32(header, 24);
    uint32_t pages = bigEndian32(header, 28);
    uint32_t validFor = bigEndian32(header, 92);
    if (pages != 0 && validFor == changeCounter && pageSize >= 512) {
        // Ten pages of 4096 bytes need at least 40960 bytes; a longer file passes. The product is
        // taken in 64 bits because large maps exceed 32.
        qint64 expected = qint64(pages) * pageSize;
        if (file.size() < expected)
            return fail(tr("Soubor mapy „%1“ je zkrácený: má %2 bajtů, databáze jich udává %3.")
                            .arg(path_)
                            .arg(file.size())
                            .arg(expected));
    }
    return true;
}

bool MbtilesFile::open() {
    if (!checkHeader())
        return false;
    if (!QSqlDatabase::isDriverAvailable("QSQLITE"))
        return fail(tr("Soubor mapy „%1“ nelze otevřít: chybí ovladač SQLite pro Qt.").arg(path_));
    // A repeated open() takes up the connection it already has instead of adding the same name
    // again.
    QSqlDatabase db = QSqlDatabase::contains(connection_)
                          ? QSqlDatabase::database(connection_, false)
                          : QSqlDatabase::addDatabase("QSQLITE", connection_);
    // Immutable: SQLite takes no locks and creates no journal or shared-memory
    // file, and a read-only open never creates a missing database.
    QString uri =
        QUrl::fromLocalFile(QFileInfo(path_).absoluteFilePath()).toString(QUrl::FullyEncoded) +
        "?mode=ro&immutable=1";
    // The path is percent-encoded, so a "?" or "#" in a file name is not read as the start of the
    // URI's parameters.
    db.setDatabaseName(uri);
    // Without the URI option SQLite would take the whole string, parameters included, for a file
    // name.
    db.setConnectOptions("QSQLITE_OPEN_READONLY;QSQLITE_OPEN_URI");
    if (!db.open())
        return fail(tr("Soubor mapy „%1“ nelze otevřít: %2").arg(path_, db.lastError().text()));
    QSqlQuery probe(db);
    // SQLite may read the file's contents only at the first statement, so damage can pass
    // db.open() and show up here. Naming the columns checks them too, while an empty tiles table
    // is accepted.
    if (!probe.exec("SELECT zoom_level, tile_column, tile_row, tile_data FROM tiles LIMIT 1")) {
        QString reason = probe.lastError().text();
        if (reason.contains("no such table"))
            return fail(tr("Soubor mapy „%1“ nemá tabulku tiles.").arg(path_));
        return fail(tr("Soubor mapy „%1“ je poškozený: %2").arg(path_, reason));
    }
    opened_ = true;
    readMetadata();
    return opened_;
}

void MbtilesFile::readMetadata() {
    QSqlDatabase db = QSqlDatabase::database(connection_, false);
    QSqlQuery query(db);
    bool haveMin = false, haveMax = false;
    // The metadata table is optional here: a file without one still shows its tiles.
    if (query.exec("SELECT name, value FROM metadata")) {
        while (query.next()) {
            QString name = query.value(0).toString();
            QString value = query.value(1).toString();
            bool ok = false;
            if (name == "attribution") {
                attribution_ = plainAttribution(value);
            } else if (name == "minzoom") {
                int z = value.trimmed().toInt(&ok);
                // A value that is no number or out of range counts as missing, and that bound is
                // then taken from the tiles.
                if (ok && z >= 0 && z <= kMaxTileZoom) {
                    minZoom_ = z;
                    haveMin = true;
                }
            } else if (name == "maxzoom") {
                int z = value.trimmed().toInt(&ok);
                if (ok && z >= 0 && z <= kMaxTileZoom) {
                    maxZoom_ = z;
                    haveMax = true;
                }
            }
        }
    }
    if (!haveMin || !haveMax) {
        QSqlQuery range(db);
        // Over an empty table MIN and MAX still return one row, holding nulls; the zoom bounds
        // then stay as they were.
        if (range.exec("SELECT MIN(zoom_level), MAX(zoom_level) FROM tiles") && range.next() &&
            !range.value(0).isNull()) {
            if (!haveMin)
                minZoom_ = std::clamp(range.value(0).toInt(), 0, kMaxTileZoom);
            if (!haveMax)
                maxZoom_ = std::clamp(range.value(1).toInt(), 0, kMaxTileZoom);
        }
    }
    // The bounds can come from different places: a stated minimum of 12 over tiles that end at
    // zoom 10 becomes the range 10 to 12.
    if (maxZoom_ < minZoom_)
        std::swap(minZoom_, maxZoom_);
}

// Absent is the normal answer for a tile the map does not have and sets no message. After Failed
// errorString() tells the reason, and the file stays open, so other tiles can still be tried.
// `data` is filled only for Found.
MbtilesFile::Read MbtilesFile::read(const TileId& id, QByteArray& data) {
    data.clear();
    if (!opened_)
        return Read::Failed;
    if (id.z < 0 || id.z > kMaxTileZoom || id.x < 0 || id.y < 0 || id.x >= tilesPerSide(id.z) ||
        id.y >= tilesPerSide(id.z))
        return Read::Absent;
    QSqlDatabase db = QSqlDatabase::database(connection_, false);
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.prepare("SELECT tile_data FROM tiles WHERE zoom_level = ? AND tile_column = ? AND "
                       "tile_row = ?")) {
        error_ = tr("Soubor mapy „%1“ je poškozený: %2").arg(path_, query.lastError().text());
        return Read::Failed;
    }
    query.addBindValue(id.z);
    query.addBindValue(id.x);
    // MBTiles counts rows from the south and TileId from the north: at zoom 2, with four rows, y 0
    // is stored as row 3.
    query.addBindValue(qint64(tilesPerSide(id.z) - 1 - id.y));
    if (!query.exec()) {
        error_ = tr("Soubor mapy „%1“ je poškozený: %2").arg(path_, query.lastError().text());
        return Read::Failed;
    }
    if (!query.next()) {
        // next() returns false both when there is no row and when reading fails; only the error
        // tells a missing tile from a damaged file.
        if (query.lastError().isValid()) {
            error_ = tr("Soubor mapy „%1“ je poškozený: %2").arg(path_, query.lastError().text());
            return Read::Failed;
        }
        return Read::Absent;
    }
    data = query.value(0).toByteArray();
    return Read::Found;
}
