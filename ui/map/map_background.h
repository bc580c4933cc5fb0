#pragma once

#include <QCoreApplication>
#include <QString>
#include <functional>
#include <memory>

#include "app/view_transform.h"
#include "ui/map/map_layer.h"

class QPainter;
class TileSource;

// The map under the plan view: a tile source, the project's grid and how the
// tiles are drawn. Draws nothing in the other modes, without a grid, without
// a source or while it is switched off.
class MapBackground {
    Q_DECLARE_TR_FUNCTIONS(MapBackground)

  public:
    MapBackground();
    ~MapBackground();

    void setSource(std::unique_ptr<TileSource> source);
    TileSource* source() const { return source_.get(); }
    // Asked at every paint: the EPSG code of the project's grid, 0 when unknown.
    void setGridSource(std::function<int()> grid) { grid_ = std::move(grid); }
    void setShown(bool shown) { shown_ = shown; }
    bool shown() const { return shown_; }
    void setOptions(const MapLayerOptions& options) { options_ = options; }
    const MapLayerOptions& options() const { return options_; }

    // Why no map is drawn in `mode`; empty when one is (or would be, once
    // switched on).
    QString whyNoMap(int mode) const;
    // Whether a paint in `mode` draws a map (and its attribution).
    bool drawsIn(int mode) const;
    MapPaintReport paint(QPainter& painter, int mode, const ViewTransform& view,
                         const Rect& clientRect);

  private:
    int grid() const { return grid_ ? grid_() : 0; }

    std::unique_ptr<TileSource> source_;
    std::function<int()> grid_;
    bool shown_ = true;
    MapLayerOptions options_;
};
