#pragma once

#include <QHash>
#include <QNetworkAccessManager>
#include <QString>

#include "ui/map/tile_source.h"

class QNetworkReply;

// Tiles from a web map server by an XYZ URL template ("{z}", "{x}", "{y}",
// or "{-y}" for rows counted from the south). Requests name the program in
// their User-Agent, at most two are on their way at a time, and answers are
// kept in a disk cache that honours the server's expiry: a fresh tile is
// never asked for again, a stale one is revalidated.
class XyzTileSource : public TileSource {
    Q_OBJECT
  public:
    XyzTileSource(const QString& urlTemplate, const QString& attribution, int maxZoom,
                  const QString& cacheFolder, QObject* parent = nullptr);
    ~XyzTileSource() override;

    // Whether a template can be used; `why` says what is wrong with it.
    static bool isUsableTemplate(const QString& urlTemplate, QString* why = nullptr);
    // The template filled in for one tile.
    static QString tileUrl(const QString& urlTemplate, const TileId& id);
    // The User-Agent of every request.
    static QByteArray userAgent();

    QString attribution() const override { return attribution_; }
    int maxZoom() const override { return maxZoom_; }
    // A request that receives nothing for this long counts as failed.
    void setTransferTimeout(int ms) { timeoutMs_ = ms; }

  protected:
    void fetch(const TileId& id) override;
    int maxConcurrent() const override { return 2; }

  private:
    void finished(QNetworkReply* reply);

    QString template_;
    QString attribution_;
    int maxZoom_;
    int timeoutMs_ = 20000;
    QNetworkAccessManager network_;
    QHash<QNetworkReply*, TileId> replies_;
};
