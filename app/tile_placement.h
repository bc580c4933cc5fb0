#pragma once

#include <cstdint>
#include <vector>

#include "app/web_mercator.h"

// Projects between latitude/longitude (WGS 84 degrees) and the plane of one
// grid in metres. Both directions may fail (false) for places the grid cannot
// represent.
class GridProjection {
  public:
    virtual ~GridProjection() = default;
    virtual bool toGrid(double latitude, double longitude, double& east, double& north) const = 0;
    virtual bool toLatLon(double east, double north, double& latitude, double& longitude) const = 0;
};

// The affine map of tile pixels (u right, v down, 0..256 across the tile) into
// the grid: east = a·u + b·v + c, north = d·u + e·v + f.
struct TileAffine {
    double a = 1.0, b = 0.0, c = 0.0;
    double d = 0.0, e = 1.0, f = 0.0;

    void apply(double u, double v, double& east, double& north) const {
        east = a * u + b * v + c;
        north = d * u + e * v + f;
    }
};

// A tile pixel and where it lies in the grid.
struct TileSample {
    double u = 0.0, v = 0.0;
    double east = 0.0, north = 0.0;
};

// The least-squares affine map through the samples; false when they do not
// span a plane (fewer than three, or all on one line).
bool fitAffine(const std::vector<TileSample>& samples, TileAffine& out);

// A square part of a tile, [u0, u0 + size) × [v0, v0 + size) in tile pixels,
// with the affine map that places it.
struct TilePiece {
    double u0 = 0.0, v0 = 0.0, size = kTileSize;
    TileAffine affine;
};

// How to draw tile (z, x, y) in the grid: one affine map through points along
// the tile's edges and inside it, or, where one map would stray from the true
// projection by more than `tolerancePixels` at `pixelsPerMetre`, quarters
// placed each on its own (down to `maxDepth` halvings). The tile column x may
// lie outside [0, 2^z): the map continues around the world. Empty when some
// point of the tile cannot be projected into the grid.
std::vector<TilePiece> placeTile(const GridProjection& grid, int z, int64_t x, int64_t y,
                                 double pixelsPerMetre, double tolerancePixels = 0.25,
                                 int maxDepth = 3);

// A part of the grid plane.
struct GridRect {
    double minEast = 0.0, minNorth = 0.0, maxEast = 0.0, maxNorth = 0.0;
};

// The tiles of zoom z that cover a part of the grid: columns x0..x1 (possibly
// beyond the world's edges, see placeTile) and rows y0..y1, both inclusive.
struct TileRange {
    int z = 0;
    int64_t x0 = 0, x1 = -1, y0 = 0, y1 = -1;

    int64_t count() const { return x1 < x0 || y1 < y0 ? 0 : (x1 - x0 + 1) * (y1 - y0 + 1); }
};
// False when no point of the rectangle's edges can be projected.
bool tilesCovering(const GridProjection& grid, const GridRect& area, int z, TileRange& out);

// The column of the world's tiles that an unwrapped column x shows.
inline int64_t wrapTileColumn(int z, int64_t x) {
    int64_t n = tilesPerSide(z);
    return ((x % n) + n) % n;
}

// The zoom whose tile pixel is nearest to the view's pixel in the middle of
// `area`, within [minZoom, maxZoom]; -1 when the middle cannot be projected.
int zoomForView(const GridProjection& grid, const GridRect& area, double pixelsPerMetre,
                int minZoom, int maxZoom);
