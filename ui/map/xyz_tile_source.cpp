/*
 * Fetches tiles over HTTP from a URL template. fetch() sends a request and records its tile in
 * replies_; finished() looks the tile up there and turns the HTTP status and the decoding result
 * into one of the base class's answers. A reply no longer in replies_ is ignored.
 */
#include "ui/map/xyz_tile_source.h"

#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

#include "ui/map/mbtiles_tile_source.h"

namespace {

#ifdef PATHWEAVE_VERSION
const char* const kVersion = PATHWEAVE_VERSION;
#else
const char* const kVersion = "0.1.0";
#endif

constexpr qint64 kDiskCacheBytes = 200LL * 1024 * 1024;

}  // namespace

XyzTileSource::XyzTileSource(const QString& urlTemplate, const QString& attribution, int maxZoom,
                             const QString& cacheFolder, QObject* parent)
    : TileSource(parent),
      template_(urlTemplate),
      attribution_(attribution),
      maxZoom_(std::clamp(maxZoom, 0, kMaxTileZoom)) {
    // With an empty folder name the network manager gets no disk cache.
    if (!cacheFolder.isEmpty()) {
        auto* cache = new QNetworkDiskCache(&network_);
        cache->setCacheDirectory(cacheFolder);
        cache->setMaximumCacheSize(kDiskCacheBytes);
        network_.setCache(cache);
    }
}

XyzTileSource::~XyzTileSource() {
    // Answers that come in while the source goes away must not reach it.
    const QList<QNetworkReply*> replies = replies_.keys();
    // Emptied and disconnected before abort(), which itself makes a reply emit finished().
    replies_.clear();
    for (QNetworkReply* reply : replies) {
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
    forgetInFlight();
}

QByteArray XyzTileSource::userAgent() {
    return QByteArray("Pathweave/") + kVersion + " (GPS track merging; Qt network)";
}

bool XyzTileSource::isUsableTemplate(const QString& urlTemplate, QString* why) {
    auto no = [why](const QString& text) {
        if (why != nullptr)
            *why = text;
        return false;
    };
    // Checked with tile 1/0/0 filled in, because the braces of a raw template are not valid in a
    // strictly parsed URL: "/{z}/{x}/{y}.png" becomes "/1/0/0.png". The placeholders themselves
    // are looked for in the raw template below.
    QString filled = tileUrl(urlTemplate, TileId{1, 0, 0});
    QUrl url(filled, QUrl::StrictMode);
    if (!url.isValid() || (url.scheme() != "http" && url.scheme() != "https") ||
        url.host().isEmpty())
        return no(tr("Adresa musí začínat http:// nebo https:// a jménem serveru."));
    if (!urlTemplate.contains("{z}") || !urlTemplate.contains("{x}") ||
        (!urlTemplate.contains("{y}") && !urlTemplate.contains("{-y}")))
        return no(tr("Adresa musí obsahovat {z}, {x} a {y}."));
    return true;
}

QString XyzTileSource::tileUrl(const QString& urlTemplate, const TileId& id) {
    QString url = urlTemplate;
    url.replace("{z}", QString::number(id.z));
    url.replace("{x}", QString::number(id.x));
    // Counts the row from the south: at zoom 3, with 8 tiles per side, y = 2 gives 8 - 1 - 2 = 5.
    url.replace("{-y}", QString::number(tilesPerSide(id.z) - 1 - id.y));
    url.replace("{y}", QString::number(id.y));
    return url;
}

void XyzTileSource::fetch(const TileId& id) {
    QNetworkRequest request{QUrl(tileUrl(template_, id))};
    request.setHeader(QNetworkRequest::UserAgentHeader, userAgent());
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::PreferNetwork);
    // A timeout aborts the request, so it reaches finished() as an error and ends in markFailed().
    request.setTransferTimeout(timeoutMs_);
    QNetworkReply* reply = network_.get(request);
    replies_.insert(reply, id);
    connect(reply, &QNetworkReply::finished, this, [this, reply] { finished(reply); });
}

// Runs inside the reply's own signal, hence deleteLater() instead of a direct delete.
void XyzTileSource::finished(QNetworkReply* reply) {
    reply->deleteLater();
    auto it = replies_.find(reply);
    if (it == replies_.end())
        return;
    // The tile is copied out and the entry erased before answering, since an answer pumps the
    // queue and may call fetch(), which inserts into replies_.
    TileId id = *it;
    replies_.erase(it);
    // Without an HTTP response the attribute is empty and gives 0, which leads to a retry below.
    int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // 204 is a success without a body; decoding it would wrongly report an undecodable tile
    // instead of an absent one.
    if (reply->error() == QNetworkReply::NoError && status != 204) {
        QImage image = decodeTileImage(reply->readAll());
        if (image.isNull())
            markUndecodable(id, tr("Některé dlaždice ze serveru %1 nejdou dekódovat; zůstávají "
                                   "prázdné.")
                                    .arg(reply->url().host()));
        else
            deliver(id, image);
        return;
    }
    // A tile the server does not have stays blank; anything else may pass.
    if (status == 204 || status == 404 || status == 410)
        markAbsent(id);
    else
        markFailed(id);
}
