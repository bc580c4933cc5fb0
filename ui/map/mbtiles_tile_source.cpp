/*
 * Serves tiles from an MBTiles file and turns each read into an answer for the base class. With
 * background loading, open() checks the file through file_ and starts a thread. fetch() then
 * queues loads to a worker there, which reads through its own connection, and the loaded signal
 * carries each result back to answer(). With AtOnce, fetch() reads through file_ and answers
 * before it returns.
 */
#include "ui/map/mbtiles_tile_source.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace {

// Travels as a plain int through the loaded signal; answer() handles Failed in its default branch.
enum Status { Decoded, Absent, Failed, Undecodable };

QString undecodableText(const QString& path) {
    return QCoreApplication::translate("MbtilesTileSource",
                                       "Některé dlaždice souboru mapy „%1“ nejdou dekódovat; "
                                       "zůstávají prázdné.")
        .arg(path);
}

}  // namespace

QImage decodeTileImage(const QByteArray& data) {
    QImage image = QImage::fromData(data);
    if (image.isNull() || image.width() < 1 || image.height() < 1)
        return QImage();
    // withTileBorder() reads pixels as 32-bit QRgb and takes these two formats as they are, so the
    // conversion is done here, on the worker's thread when loading in the background.
    return image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                         : QImage::Format_RGB32);
}

// Reads tiles on the loading thread: one connection of its own, opened there.
class MbtilesWorker : public QObject {
    Q_OBJECT
  public:
    explicit MbtilesWorker(const QString& path) : path_(path) {}

    // Runs on the worker's thread through a queued call. The file is opened by the first load, not
    // in the constructor, which runs on the thread that called open().
    void load(TileId id) {
        if (!file_) {
            file_ = std::make_unique<MbtilesFile>(path_);
            opened_ = file_->open();
        }
        // A failed open is not tried again: file_ is already set, so later loads also end here
        // with the stored error.
        if (!opened_) {
            emit loaded(id, Failed, QImage(), file_->errorString());
            return;
        }
        QByteArray data;
        switch (file_->read(id, data)) {
            case MbtilesFile::Read::Absent:
                emit loaded(id, Absent, QImage(), QString());
                return;
            case MbtilesFile::Read::Failed:
                emit loaded(id, Failed, QImage(), file_->errorString());
                return;
            case MbtilesFile::Read::Found:
                break;
        }
        QImage image = decodeTileImage(data);
        emit loaded(id, image.isNull() ? Undecodable : Decoded, image, QString());
    }

    // The connection belongs to this thread: closed here, before the thread ends.
    void close() { file_.reset(); }

  signals:
    void loaded(TileId id, int status, QImage image, QString error);

  private:
    QString path_;
    std::unique_ptr<MbtilesFile> file_;
    bool opened_ = false;
};

MbtilesTileSource::MbtilesTileSource(const QString& path, Loading loading, QObject* parent)
    : TileSource(parent), file_(path), loading_(loading) {
    // Makes tile() pump immediately and look into the cache again, which works because fetch()
    // then answers before returning.
    setAnswersAtOnce(loading == Loading::AtOnce);
}

MbtilesTileSource::~MbtilesTileSource() {
    if (worker_ != nullptr) {
        auto* worker = static_cast<MbtilesWorker*>(worker_);
        // Disconnected first, so that loads still running emit to nobody. The blocking close()
        // waits behind loads already queued, and the worker is deleted once its thread has ended.
        // Destroying the source on the worker's thread would deadlock here.
        QObject::disconnect(worker, nullptr, this, nullptr);
        QMetaObject::invokeMethod(
            worker, [worker] { worker->close(); }, Qt::BlockingQueuedConnection);
        thread_.quit();
        thread_.wait();
        delete worker;
    }
}

bool MbtilesTileSource::open() {
    if (!file_.open())
        return false;
    // The null check keeps a repeated open() from starting a second worker.
    if (loading_ == Loading::Background && worker_ == nullptr) {
        auto* worker = new MbtilesWorker(file_.path());
        worker->moveToThread(&thread_);
        connect(worker, &MbtilesWorker::loaded, this,
                [this](TileId id, int status, QImage image, QString error) {
                    answer(id, status, image, error);
                });
        worker_ = worker;
        thread_.setObjectName("mbtiles");
        thread_.start();
    }
    return true;
}

void MbtilesTileSource::fetch(const TileId& id) {
    if (loading_ == Loading::Background && worker_ != nullptr) {
        auto* worker = static_cast<MbtilesWorker*>(worker_);
        // The worker takes loads one after another, so maxConcurrent() bounds how many wait here,
        // not how many are read in parallel.
        QMetaObject::invokeMethod(
            worker, [worker, id] { worker->load(id); }, Qt::QueuedConnection);
        return;
    }
    QByteArray data;
    switch (file_.read(id, data)) {
        case MbtilesFile::Read::Absent:
            answer(id, Absent, QImage(), QString());
            return;
        case MbtilesFile::Read::Failed:
            answer(id, Failed, QImage(), file_.errorString());
            return;
        case MbtilesFile::Read::Found:
            break;
    }
    QImage image = decodeTileImage(data);
    answer(id, image.isNull() ? Undecodable : Decoded, image, QString());
}

void MbtilesTileSource::answer(const TileId& id, int status, const QImage& image,
                               const QString& error) {
    switch (status) {
        case Decoded:
            deliver(id, image);
            break;
        case Absent:
            markAbsent(id);
            break;
        case Undecodable:
            markUndecodable(id, undecodableText(file_.path()));
            break;
        default:
            // The first read error is kept and announced; later ones just schedule a retry through
            // markFailed().
            if (readError_.isEmpty()) {
                readError_ = error;
                emit problem(error);
            }
            markFailed(id);
            break;
    }
}

#include "mbtiles_tile_source.moc"
