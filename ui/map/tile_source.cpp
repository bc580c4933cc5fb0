/*
 * Tracks what is known of each tile and decides when it is fetched. tile() answers from the cache
 * or queues the tile; pump() moves queued tiles into flight and calls the subclass's fetch().
 * Answers end in deliver() or markFailed(), which take the tile out of flight, record the outcome
 * and pump again.
 */
#include "ui/map/tile_source.h"

#include <algorithm>

namespace {
// Decoded tiles kept in memory, counted in KiB: about 250 tiles of 256×256.
constexpr int kImageCacheKiB = 64 * 1024;

// In KiB, like the cache limit: a 256×256 tile with its border is 258×258×4 = 266256 bytes, cost
// 260. The minimum of 1 keeps tiny images from counting as free.
int imageCost(const QImage& image) {
    return std::max<int>(1, int(image.sizeInBytes() / 1024));
}
}  // namespace

// Needs a non-empty image, since the clamps use h - 1 and w - 1 as upper bounds. With w = 256,
// output columns 0 and 1 both read column 0, and 256 and 257 both read column 255.
QImage withTileBorder(const QImage& image) {
    QImage source = image.format() == QImage::Format_RGB32 ||
                            image.format() == QImage::Format_ARGB32_Premultiplied
                        ? image
                        : image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    int w = source.width(), h = source.height();
    QImage out(w + 2 * kTileBorder, h + 2 * kTileBorder, source.format());
    for (int y = 0; y < out.height(); ++y) {
        const auto* from = reinterpret_cast<const QRgb*>(
            source.constScanLine(std::clamp(y - kTileBorder, 0, h - 1)));
        auto* to = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x)
            to[x] = from[std::clamp(x - kTileBorder, 0, w - 1)];
    }
    return out;
}

TileSource::TileSource(QObject* parent) : QObject(parent), images_(kImageCacheKiB) {}

TileSource::~TileSource() = default;

void TileSource::setRetryDelay(int firstMs, int maximumMs) {
    retryFirstMs_ = std::max(0, firstMs);
    retryMaximumMs_ = std::max(retryFirstMs_, maximumMs);
}

void TileSource::beginView() {
    queue_.clear();
    queued_.clear();
}

QImage TileSource::cachedTile(const TileId& id) {
    if (QImage* image = images_.object(tileKey(id)))
        return *image;
    return QImage();
}

QImage TileSource::tile(const TileId& id) {
    quint64 key = tileKey(id);
    if (QImage* image = images_.object(key))
        return *image;
    if (absent_.contains(key) || inFlight_.contains(key) || queued_.contains(key))
        return QImage();
    // An expired entry stays in failures_, so its attempt count goes on growing the delay.
    auto failure = failures_.constFind(key);
    if (failure != failures_.constEnd() && !failure->retryAt.hasExpired())
        return QImage();
    queue_.append(id);
    queued_.insert(key);
    if (answersAtOnce_) {
        pump();
        if (QImage* image = images_.object(key))
            return *image;
    }
    return QImage();
}

void TileSource::endView() {
    pump();
}

void TileSource::pump() {
    while (!queue_.isEmpty() && inFlight_.size() < maxConcurrent()) {
        TileId id = queue_.takeFirst();
        quint64 key = tileKey(id);
        queued_.remove(key);
        // Must come before fetch(), because an answer given inside it removes the key again.
        inFlight_.insert(key);
        // May answer at once (a synchronous source), which re-enters pump().
        fetch(id);
    }
}

void TileSource::forgetInFlight() {
    inFlight_.clear();
}

void TileSource::finished(quint64 key) {
    inFlight_.remove(key);
}

void TileSource::deliver(const TileId& id, const QImage& image) {
    quint64 key = tileKey(id);
    finished(key);
    failures_.remove(key);
    // A null image means there is nothing to draw: the key is remembered as absent and no repaint
    // is announced.
    if (image.isNull()) {
        absent_.insert(key);
    } else {
        QImage bordered = withTileBorder(image);
        images_.insert(key, new QImage(bordered), imageCost(bordered));
        emit tileArrived();
    }
    pump();
}

void TileSource::markAbsent(const TileId& id) {
    deliver(id, QImage());
}

void TileSource::markFailed(const TileId& id) {
    quint64 key = tileKey(id);
    finished(key);
    Failure& failure = failures_[key];
    int delay = retryFirstMs_;
    // With the defaults, the waits are 5, 10, 20, 40, 80 and 160 s; the seventh doubles to 320 s
    // and is cut to 300 s.
    for (int i = 0; i < failure.attempts && delay < retryMaximumMs_; ++i)
        delay *= 2;
    failure.retryAt = QDeadlineTimer(std::min(delay, retryMaximumMs_));
    ++failure.attempts;
    pump();
}

void TileSource::markUndecodable(const TileId& id, const QString& report) {
    bool first = !reportedUndecodable_;
    // Set before deliver(), whose pump() may re-enter this method with another bad tile.
    reportedUndecodable_ = true;
    deliver(id, QImage());
    if (first)
        emit problem(report);
}
