#pragma once

#include <QString>

#include "app/tile_placement.h"
#include "app/view_transform.h"

class QPainter;
class TileSource;

// How the map is drawn under the tracks.
struct MapLayerOptions {
    // 1 draws the tiles' own colours; less lets the black background through,
    // so that the tracks stand out on a busy map.
    double opacity = 1.0;
    bool attribution = true;
};

// What one paint of the map did.
struct MapPaintReport {
    int zoom = -1;        // -1: nothing could be placed
    int tilesWanted = 0;  // tiles the view needs at that zoom
    int tilesDrawn = 0;   // of those, drawn from their own image
    int tilesScaled = 0;  // drawn from a lower zoom's image, scaled up
};

// Draws map tiles under the plan view (east × north of `view` in the grid):
// the zoom whose pixel is nearest to the view's, each tile placed into the
// grid within a quarter pixel, tiles not at hand from the nearest lower zoom
// at hand or left out, and the source's attribution in the bottom right corner.
MapPaintReport paintMap(QPainter& painter, TileSource& source, const GridProjection& grid,
                        const ViewTransform& view, const Rect& clientRect,
                        const MapLayerOptions& options);

// A line of attribution text in the bottom right corner of `clientRect`, on
// a dark band so that it reads on any map.
void paintAttribution(QPainter& painter, const QString& text, const Rect& clientRect);
