/*
 * Decides whether a map goes under the plan view and hands the painting to paintMap(). The grid
 * callback is asked afresh at each check and paint, so a change of the project's grid shows at the
 * next paint without any notification.
 */
#include "ui/map/map_background.h"

#include <QCoreApplication>

#include "app/epsg_projection.h"
#include "core/grid.h"
#include "ui/map/tile_source.h"

// Defined here, where TileSource is a complete type: the unique_ptr member cannot delete it
// through the header's forward declaration.
MapBackground::MapBackground() = default;
MapBackground::~MapBackground() = default;

void MapBackground::setSource(std::unique_ptr<TileSource> source) {
    source_ = std::move(source);
}

QString MapBackground::whyNoMap(int mode) const {
    if (mode != AxisEastNorth)
        return tr("Mapa se kreslí jen v pohledu DxS (východ × sever).");
    if (!grid::isGrid(grid()))
        return tr("Mapa se nekreslí: trasy projektu nemají známou síť (zónu UTM).");
    return QString();
}

bool MapBackground::drawsIn(int mode) const {
    return shown_ && source_ && whyNoMap(mode).isEmpty();
}

MapPaintReport MapBackground::paint(QPainter& painter, int mode, const ViewTransform& view,
                                    const Rect& clientRect) {
    if (!shown_ || !source_ || mode != AxisEastNorth)
        return {};
    int epsg = grid();
    if (!grid::isGrid(epsg))
        return {};
    EpsgProjection projection(epsg);
    return paintMap(painter, *source_, projection, view, clientRect, options_);
}
