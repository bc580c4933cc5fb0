/*
 * Finds the map tiles that cover a view and lays a tile onto a projected grid as square pieces,
 * each with an affine map from tile pixels to grid coordinates. placeTile starts the recursion in
 * placePiece, which samples a square, fits a map with fitAffine and splits the square into
 * quarters while the fit is too coarse and depth remains. tilesCovering and zoomForView answer the
 * questions that come before: which tiles, and at which zoom. The functions share no state.
 */
#include "app/tile_placement.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Sample points per side of a tile piece: corners, edge points and the inside.
constexpr int kSamplesPerSide = 5;
// Points per edge of a view when finding the tiles that cover it.
constexpr int kEdgePoints = 16;

// Solves the symmetric 3×3 system m·x = r by Cramer's rule; false when singular.
bool solve3(const double m[3][3], const double r[3], double x[3]) {
    auto det = [](const double a[3][3]) {
        return a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) -
               a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
               a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
    };
    double d = det(m);
    double scale = 0.0;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            scale = std::max(scale, std::abs(m[i][j]));
    // The determinant sums products of three entries, so the limit grows with the cube of the
    // largest entry and scaling the whole system does not change the verdict. Written as a
    // negation, the test also rejects NaN and an all-zero matrix.
    if (!(std::abs(d) > 1e-12 * scale * scale * scale))
        return false;
    for (int k = 0; k < 3; ++k) {
        // Column k is replaced by the right-hand side, as Cramer's rule asks.
        double a[3][3];
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                a[i][j] = j == k ? r[i] : m[i][j];
        x[k] = det(a) / d;
    }
    return true;
}

bool samplePiece(const GridProjection& grid, int z, int64_t x, int64_t y, double u0, double v0,
                 double size, std::vector<TileSample>& out) {
    out.clear();
    for (int i = 0; i < kSamplesPerSide; ++i) {
        for (int j = 0; j < kSamplesPerSide; ++j) {
            TileSample s;
            // Both borders are included: u0 0 and size 128 give 0, 32, 64, 96 and 128. One point
            // that cannot be converted fails the whole piece.
            s.u = u0 + size * j / (kSamplesPerSide - 1);
            s.v = v0 + size * i / (kSamplesPerSide - 1);
            LatLon ll = tileToLatLon(z, double(x) + s.u / kTileSize, double(y) + s.v / kTileSize);
            if (!grid.toGrid(ll.latitude, ll.longitude, s.east, s.north) ||
                !std::isfinite(s.east) || !std::isfinite(s.north))
                return false;
            out.push_back(s);
        }
    }
    return true;
}

double largestDeviation(const std::vector<TileSample>& samples, const TileAffine& affine) {
    double worst = 0.0;
    for (const TileSample& s : samples) {
        double east = 0.0, north = 0.0;
        affine.apply(s.u, s.v, east, north);
        worst = std::max(worst, std::hypot(east - s.east, north - s.north));
    }
    return worst;
}

bool placePiece(const GridProjection& grid, int z, int64_t x, int64_t y, double u0, double v0,
                double size, double pixelsPerMetre, double tolerancePixels, int depthLeft,
                std::vector<TilePiece>& out) {
    std::vector<TileSample> samples;
    TilePiece piece;
    piece.u0 = u0;
    piece.v0 = v0;
    piece.size = size;
    if (!samplePiece(grid, z, x, y, u0, v0, size, samples) || !fitAffine(samples, piece.affine))
        return false;
    // Deviation in metres becomes screen pixels: 3 m at 0.5 pixels per metre is 1.5. Once no depth
    // is left, the piece is accepted whatever its deviation.
    if (depthLeft > 0 &&
        largestDeviation(samples, piece.affine) * pixelsPerMetre > tolerancePixels) {
        double half = size / 2.0;
        // The low bit of q picks the half along u, the high bit the half along v; q = 2 starts at
        // u0, v0 + half.
        for (int q = 0; q < 4; ++q)
            if (!placePiece(grid, z, x, y, u0 + half * (q & 1), v0 + half * (q >> 1), half,
                            pixelsPerMetre, tolerancePixels, depthLeft - 1, out))
                return false;
        return true;
    }
    out.push_back(piece);
    return true;
}

}  // namespace

// Least-squares fit of east and north as two separate solutions over one shared matrix. Fewer than
// three samples, or samples all on one line, give false and leave `out` untouched.
bool fitAffine(const std::vector<TileSample>& samples, TileAffine& out) {
    if (samples.size() < 3)
        return false;
    // Centred on the samples' mean, so that grid coordinates of hundreds of
    // kilometres lose no precision in the sums of squares.
    double mu = 0.0, mv = 0.0, me = 0.0, mn = 0.0;
    for (const TileSample& s : samples) {
        mu += s.u;
        mv += s.v;
        me += s.east;
        mn += s.north;
    }
    double count = static_cast<double>(samples.size());
    mu /= count;
    mv /= count;
    me /= count;
    mn /= count;
    double m[3][3] = {};
    double re[3] = {}, rn[3] = {};
    for (const TileSample& s : samples) {
        double basis[3] = {s.u - mu, s.v - mv, 1.0};
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j)
                m[i][j] += basis[i] * basis[j];
            re[i] += basis[i] * (s.east - me);
            rn[i] += basis[i] * (s.north - mn);
        }
    }
    double xe[3], xn[3];
    if (!solve3(m, re, xe) || !solve3(m, rn, xn))
        return false;
    // The solution holds for centred coordinates, so c and f move the origin back: with a = 2, b =
    // 0, mean u 64, mean east 500 and no residual constant, c is 500 - 128 = 372.
    out.a = xe[0];
    out.b = xe[1];
    out.c = me + xe[2] - xe[0] * mu - xe[1] * mv;
    out.d = xn[0];
    out.e = xn[1];
    out.f = mn + xn[2] - xn[0] * mu - xn[1] * mv;
    return true;
}

std::vector<TilePiece> placeTile(const GridProjection& grid, int z, int64_t x, int64_t y,
                                 double pixelsPerMetre, double tolerancePixels, int maxDepth) {
    std::vector<TilePiece> pieces;
    // The column x is not checked, since tilesCovering can give columns beyond the world's edge.
    if (z < 0 || z > kMaxTileZoom || y < 0 || y >= tilesPerSide(z))
        return pieces;
    // A failure deep in the recursion may leave finished pieces behind; they are cleared so that a
    // tile is placed whole or not at all.
    if (!placePiece(grid, z, x, y, 0.0, 0.0, kTileSize, pixelsPerMetre, tolerancePixels,
                    std::max(maxDepth, 0), pieces))
        pieces.clear();
    return pieces;
}

bool tilesCovering(const GridProjection& grid, const GridRect& area, int z, TileRange& out) {
    out = TileRange{};
    out.z = z;
    if (z < 0 || z > kMaxTileZoom)
        return false;
    double centreLat = 0.0, centreLon = 0.0;
    bool haveCentre = grid.toLatLon((area.minEast + area.maxEast) / 2.0,
                                    (area.minNorth + area.maxNorth) / 2.0, centreLat, centreLon);
    // Starting from reversed infinities, the minimum stays above the maximum if no point converts,
    // which the check after the loop detects.
    double minX = std::numeric_limits<double>::infinity(), maxX = -minX;
    double minY = minX, maxY = -minX;
    auto take = [&](double east, double north) {
        double lat = 0.0, lon = 0.0;
        // Points outside the projection are skipped, so a view partly outside it still gets its
        // tiles.
        if (!grid.toLatLon(east, north, lat, lon) || !std::isfinite(lat) || !std::isfinite(lon))
            return;
        // Longitudes are taken near the view's middle, so that a view across
        // 180° gives one run of columns rather than the whole world.
        if (haveCentre)
            lon = centreLon + std::remainder(lon - centreLon, 360.0);
        // With the middle at 179°, a longitude of -179° has become 181° by now.
        double tx = 0.0, ty = 0.0;
        latLonToTile(z, lat, lon, tx, ty);
        minX = std::min(minX, tx);
        maxX = std::max(maxX, tx);
        minY = std::min(minY, ty);
        maxY = std::max(maxY, ty);
    };
    // Corners and edges: a grid's meridians and parallels bow, so the extreme
    // tile may lie in the middle of an edge.
    for (int i = 0; i <= kEdgePoints; ++i) {
        double t = static_cast<double>(i) / kEdgePoints;
        double east = area.minEast + (area.maxEast - area.minEast) * t;
        double north = area.minNorth + (area.maxNorth - area.minNorth) * t;
        take(east, area.minNorth);
        take(east, area.maxNorth);
        take(area.minEast, north);
        take(area.maxEast, north);
    }
    if (!(minX <= maxX) || !(minY <= maxY))
        return false;
    int64_t n = tilesPerSide(z);
    // Columns are left unwrapped and may be negative or beyond n - 1; rows are clamped below, as
    // the tile grid does not continue past its top and bottom.
    out.x0 = static_cast<int64_t>(std::floor(minX));
    out.x1 = static_cast<int64_t>(std::floor(maxX));
    // More than the world's width of columns would draw tiles twice.
    if (out.x1 - out.x0 >= n)
        out.x1 = out.x0 + n - 1;
    out.y0 = std::clamp<int64_t>(static_cast<int64_t>(std::floor(minY)), 0, n - 1);
    out.y1 = std::clamp<int64_t>(static_cast<int64_t>(std::floor(maxY)), 0, n - 1);
    return true;
}

int zoomForView(const GridProjection& grid, const GridRect& area, double pixelsPerMetre,
                int minZoom, int maxZoom) {
    // The zoom is judged at the view's middle latitude, from metres per pixel: 0.25 pixels per
    // metre is 4. Without a positive scale or a usable middle the answer is -1.
    double lat = 0.0, lon = 0.0;
    if (!(pixelsPerMetre > 0.0) ||
        !grid.toLatLon((area.minEast + area.maxEast) / 2.0, (area.minNorth + area.maxNorth) / 2.0,
                       lat, lon) ||
        !std::isfinite(lat))
        return -1;
    return nearestZoom(1.0 / pixelsPerMetre, lat, minZoom, maxZoom);
}
