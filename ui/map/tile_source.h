#pragma once

#include <QCache>
#include <QDeadlineTimer>
#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include "app/web_mercator.h"

// Tiles travel between threads in queued signals.
Q_DECLARE_METATYPE(TileId)

// Tiles are handed out with a border of this many pixels around them that
// repeats their edge pixels, so that neighbouring tiles drawn under a turned
// transform can overlap a little and leave no gap between them.
constexpr int kTileBorder = 1;
// The image with that border added.
QImage withTileBorder(const QImage& image);

// Where map tiles come from. A paint asks for the tiles of its view between
// beginView() and endView(); a tile at hand comes back at once, any other is
// fetched in the background (never more than maxConcurrent() at a time) and
// announced by tileArrived(). Tiles no paint asks for are never fetched: a
// new view drops whatever the previous one queued and did not start. A tile
// that failed is not asked for again until its retry time has passed, and a
// failure announces nothing, so a broken source cannot make the view paint
// in a loop.
class TileSource : public QObject {
    Q_OBJECT
  public:
    explicit TileSource(QObject* parent = nullptr);
    ~TileSource() override;

    void beginView();
    // The tile (with its border) when it is at hand; otherwise a null image, and the tile is
    // queued for fetching unless it is on its way, known to be absent, or
    // failed and not yet due again.
    QImage tile(const TileId& id);
    // The tile when it is at hand, without fetching anything.
    QImage cachedTile(const TileId& id);
    // Starts the queued fetches the limit allows.
    void endView();

    // Shown in a corner of the view, plain text.
    virtual QString attribution() const = 0;
    virtual int minZoom() const { return 0; }
    virtual int maxZoom() const { return 19; }

    // How many fetches are on their way or queued.
    int pendingCount() const { return int(inFlight_.size() + queue_.size()); }
    // Tiles that failed and wait for their retry time.
    int failedCount() const { return int(failures_.size()); }
    // The first delay before a failed tile is asked for again; it doubles with
    // every further failure of the same tile up to `maximumMs`.
    void setRetryDelay(int firstMs, int maximumMs);

  signals:
    // A tile came in: the view may paint again.
    void tileArrived();
    // Something the user should hear about once (tiles that do not decode).
    void problem(const QString& text);

  protected:
    // Starts fetching a tile; the subclass answers later (or at once) with
    // deliver(), markAbsent() or markFailed().
    virtual void fetch(const TileId& id) = 0;
    virtual int maxConcurrent() const { return 2; }
    // A source that answers every fetch before fetch() returns (a local file
    // read on the calling thread) hands tiles out on the first tile() call.
    void setAnswersAtOnce(bool atOnce) { answersAtOnce_ = atOnce; }
    // Fetches not yet answered are abandoned (the source is going away or
    // changes): forget them without retry times.
    void forgetInFlight();

    void deliver(const TileId& id, const QImage& image);
    // The source has no such tile (outside its coverage): drawn blank, not asked again.
    void markAbsent(const TileId& id);
    // The fetch failed; asked again after the retry delay.
    void markFailed(const TileId& id);
    // The tile's data did not decode: blank, not asked again, reported once.
    void markUndecodable(const TileId& id, const QString& report);

  private:
    struct Failure {
        QDeadlineTimer retryAt;
        int attempts = 0;
    };
    void pump();
    void finished(quint64 key);

    QCache<quint64, QImage> images_;
    QSet<quint64> absent_;
    QHash<quint64, Failure> failures_;
    QSet<quint64> inFlight_;
    QList<TileId> queue_;
    QSet<quint64> queued_;
    bool reportedUndecodable_ = false;
    bool answersAtOnce_ = false;
    int retryFirstMs_ = 5000;
    int retryMaximumMs_ = 5 * 60 * 1000;
};
