#pragma once

#include <QImage>
#include <QString>
#include <QThread>
#include <memory>

#include "ui/map/mbtiles_file.h"
#include "ui/map/tile_source.h"

// Decodes a tile's stored bytes (PNG, JPEG, ...) into an image ready to
// draw; null when they do not decode.
QImage decodeTileImage(const QByteArray& data);

// Tiles from an MBTiles file. In the window they are read and decoded on a
// thread of their own, so that the view never waits for the disk; on the
// command line they are read when asked for.
class MbtilesTileSource : public TileSource {
    Q_OBJECT
  public:
    enum class Loading { Background, AtOnce };
    MbtilesTileSource(const QString& path, Loading loading, QObject* parent = nullptr);
    ~MbtilesTileSource() override;

    // Opens and checks the file; false with errorString() naming it.
    bool open();
    const QString& errorString() const { return file_.errorString(); }
    // The first read error after a successful open, empty without one.
    const QString& readError() const { return readError_; }

    QString attribution() const override { return file_.attribution(); }
    int minZoom() const override { return file_.minZoom(); }
    int maxZoom() const override { return file_.maxZoom(); }

  protected:
    void fetch(const TileId& id) override;
    int maxConcurrent() const override { return 8; }

  private:
    void answer(const TileId& id, int status, const QImage& image, const QString& error);

    MbtilesFile file_;
    Loading loading_;
    QString readError_;
    QThread thread_;
    QObject* worker_ = nullptr;
};
