#include "ui/map/map_layer.h"

#include <QFont>
#include <QFontMetrics>
#include <QPaintDevice>
#include <QPainter>
#include <QTransform>
#include <algorithm>
#include <cmath>

#include "ui/map/tile_source.h"

namespace {

// More tiles than this in one view means a view far too wide for its zoom
// (a squeezed axis): a coarser zoom is taken.
constexpr int64_t kMaxTilesPerView = 400;
// How many zoom levels down a missing tile is looked for among the tiles at hand.
constexpr int kFallbackLevels = 8;

QTransform windowTransform(const TileAffine& a, const ViewTransform& view, int32_t bottom) {
    double sx = view.scaleX;
    double sy = view.scaleY;
    return QTransform(sx * a.a, -sy * a.d, sx * a.b, -sy * a.e, sx * (a.c + view.offsetX),
                      bottom - sy * (a.f + view.offsetY));
}

// The image that shows tile `id`, and which level above it that image is
// (0: its own).
struct TileImage {
    QImage image;
    int levelsUp = 0;
};

TileImage imageFor(TileSource& source, const TileId& id) {
    TileImage found;
    found.image = source.tile(id);
    for (int k = 1; found.image.isNull() && k <= kFallbackLevels && k <= id.z; ++k) {
        found.image = source.cachedTile(TileId{id.z - k, id.x >> k, id.y >> k});
        found.levelsUp = k;
    }
    return found;
}

void drawPieces(QPainter& painter, const QTransform& base, const std::vector<TilePiece>& pieces,
                const TileImage& tile, const TileId& id, const ViewTransform& view,
                int32_t bottom) {
    double share = 1.0 / double(int64_t{1} << tile.levelsUp);
    int64_t mask = (int64_t{1} << tile.levelsUp) - 1;
    double originU = double(id.x & mask) * kTileSize * share;
    double originV = double(id.y & mask) * kTileSize * share;
    double pixel = double(tile.image.width() - 2 * kTileBorder) / kTileSize;
    double pixelV = double(tile.image.height() - 2 * kTileBorder) / kTileSize;
    for (const TilePiece& piece : pieces) {
        QTransform transform = windowTransform(piece.affine, view, bottom) * base;
        painter.setTransform(transform);
        // Each piece reaches a little over its edges, into the border or the
        // neighbouring pixels, so that no pixel between two pieces is left out
        // by both; the overlap is about half a screen pixel.
        double screenPerUnit = std::sqrt(std::abs(transform.determinant()));
        double grow = screenPerUnit > 0.0 ? 0.6 / screenPerUnit : 0.0;
        grow = std::min(grow, kTileBorder / (share * pixel));
        QRectF target(piece.u0 - grow, piece.v0 - grow, piece.size + 2 * grow,
                      piece.size + 2 * grow);
        QRectF from(kTileBorder + (originU + (piece.u0 - grow) * share) * pixel,
                    kTileBorder + (originV + (piece.v0 - grow) * share) * pixelV,
                    (piece.size + 2 * grow) * share * pixel,
                    (piece.size + 2 * grow) * share * pixelV);
        painter.drawImage(target, tile.image, from);
    }
}

}  // namespace

MapPaintReport paintMap(QPainter& painter, TileSource& source, const GridProjection& grid,
                        const ViewTransform& view, const Rect& clientRect,
                        const MapLayerOptions& options) {
    MapPaintReport report;
    if (!(view.scaleX > 0.0) || !(view.scaleY > 0.0) || clientRect.width() <= 0 ||
        clientRect.height() <= 0)
        return report;
    auto [e0, n0] = view.fromWindow(clientRect.left, 0.0);
    auto [e1, n1] = view.fromWindow(clientRect.right, clientRect.height());
    GridRect area{std::min(e0, e1), std::min(n0, n1), std::max(e0, e1), std::max(n0, n1)};
    // Device pixels: a dense screen takes tiles of the next zoom, as sharp as its pixels.
    QPaintDevice* device = painter.device();
    double deviceRatio = device != nullptr ? std::max(1.0, device->devicePixelRatioF()) : 1.0;
    double pixelsPerMetre = std::sqrt(view.scaleX * view.scaleY) * deviceRatio;
    int z = zoomForView(grid, area, pixelsPerMetre, source.minZoom(), source.maxZoom());
    TileRange range;
    while (z >= source.minZoom() && z >= 0 &&
           (!tilesCovering(grid, area, z, range) || range.count() > kMaxTilesPerView))
        --z;
    if (z < 0 || z < source.minZoom() || range.count() == 0)
        return report;
    report.zoom = z;

    // The middle of the view first: it is fetched first.
    std::vector<std::pair<int64_t, int64_t>> order;
    for (int64_t y = range.y0; y <= range.y1; ++y)
        for (int64_t x = range.x0; x <= range.x1; ++x)
            order.emplace_back(x, y);
    double midX = (range.x0 + range.x1) / 2.0, midY = (range.y0 + range.y1) / 2.0;
    std::stable_sort(order.begin(), order.end(), [&](const auto& a, const auto& b) {
        return std::hypot(a.first - midX, a.second - midY) <
               std::hypot(b.first - midX, b.second - midY);
    });

    painter.save();
    // Window coordinates are the painter's own: whatever moves them (the plot
    // area's place in the view) moves the tiles too.
    const QTransform base = painter.transform();
    // The map stays inside the client rectangle (the plot area, not the axes beside it).
    painter.setClipRect(
        QRect(clientRect.left, clientRect.top, clientRect.width(), clientRect.height()),
        Qt::IntersectClip);
    painter.setOpacity(std::clamp(options.opacity, 0.0, 1.0));
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    source.beginView();
    for (const auto& [x, y] : order) {
        TileId id{z, int(wrapTileColumn(z, x)), int(y)};
        ++report.tilesWanted;
        TileImage tile = imageFor(source, id);
        if (tile.image.isNull())
            continue;
        std::vector<TilePiece> pieces = placeTile(grid, z, x, y, pixelsPerMetre);
        if (pieces.empty())
            continue;
        drawPieces(painter, base, pieces, tile, id, view, clientRect.bottom);
        if (tile.levelsUp == 0)
            ++report.tilesDrawn;
        else
            ++report.tilesScaled;
    }
    source.endView();
    painter.restore();
    if (options.attribution)
        paintAttribution(painter, source.attribution(), clientRect);
    return report;
}

void paintAttribution(QPainter& painter, const QString& text, const Rect& clientRect) {
    if (text.isEmpty())
        return;
    painter.save();
    painter.setOpacity(1.0);
    QFont font = painter.font();
    font.setPixelSize(11);
    painter.setFont(font);
    QFontMetrics metrics(font);
    const int margin = 3;
    int maxWidth = std::max(0, clientRect.width() - 2 * margin);
    QString shown = metrics.elidedText(text, Qt::ElideLeft, maxWidth);
    int width = metrics.horizontalAdvance(shown) + 2 * margin;
    int height = metrics.height() + margin;
    QRect band(clientRect.right - width, clientRect.bottom - height, width, height);
    painter.fillRect(band, QColor(0, 0, 0, 170));
    painter.setPen(QColor(230, 230, 230));
    painter.drawText(band, Qt::AlignCenter, shown);
    painter.restore();
}
