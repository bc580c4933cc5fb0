#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QString>

#include "app/web_mercator.h"

// An MBTiles 1.3 file (an SQLite database of map tiles), read-only: opened
// immutable, so that nothing is ever written into it or beside it (no journal,
// no lock file), and a missing file is reported, never created. Rows are
// stored TMS-style (counted from the south), tile_row = 2^z − 1 − y. Used from
// one thread at a time: the one that opened it.
class MbtilesFile {
    Q_DECLARE_TR_FUNCTIONS(MbtilesFile)

  public:
    explicit MbtilesFile(const QString& path);
    ~MbtilesFile();
    MbtilesFile(const MbtilesFile&) = delete;
    MbtilesFile& operator=(const MbtilesFile&) = delete;

    // Checks the file (it exists, is SQLite, is not cut off, has a `tiles`
    // table) and reads its metadata; false with errorString() naming the file.
    bool open();
    const QString& path() const { return path_; }
    const QString& errorString() const { return error_; }

    // The `attribution` metadata as plain text (markup removed); may be empty.
    const QString& attribution() const { return attribution_; }
    int minZoom() const { return minZoom_; }
    int maxZoom() const { return maxZoom_; }

    enum class Read { Found, Absent, Failed };
    // The stored bytes of tile (z, x, y) in XYZ numbering. Failed (with
    // errorString()) when the database cannot be read there.
    Read read(const TileId& id, QByteArray& data);

  private:
    bool fail(const QString& text);
    bool checkHeader();
    void readMetadata();

    QString path_;
    QString connection_;
    QString error_;
    QString attribution_;
    int minZoom_ = 0;
    int maxZoom_ = 19;
    bool opened_ = false;
};

// Text of an attribution that may carry HTML markup, as plain text.
QString plainAttribution(const QString& markup);
