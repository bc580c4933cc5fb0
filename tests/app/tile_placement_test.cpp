#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "app/epsg_projection.h"
#include "app/tile_placement.h"
#include "app/web_mercator.h"
#include "core/grid.h"

namespace {

TEST(WebMercator, TileCornersAndBackAgain) {
    struct Row {
        int z;
        double x, y;
        double latitude, longitude;
    };
    const Row rows[] = {
        {0, 0.0, 0.0, kWebMercatorMaxLatitude, -180.0},
        {0, 1.0, 1.0, -kWebMercatorMaxLatitude, 180.0},
        {1, 1.0, 1.0, 0.0, 0.0},
        {2, 3.0, 1.0, 66.51326044311186, 90.0},
        {16, 34816.0, 32768.0, 0.0, 11.25},
    };
    for (const Row& row : rows) {
        LatLon ll = tileToLatLon(row.z, row.x, row.y);
        EXPECT_NEAR(ll.latitude, row.latitude, 1e-7) << row.z << "/" << row.x << "/" << row.y;
        EXPECT_NEAR(ll.longitude, row.longitude, 1e-9);
        double x = 0.0, y = 0.0;
        latLonToTile(row.z, ll.latitude, ll.longitude, x, y);
        EXPECT_NEAR(x, row.x, 1e-9);
        EXPECT_NEAR(y, row.y, 1e-6);
    }
}

TEST(WebMercator, NearestZoomByRatioWithinTheSourcesRange) {
    double equator0 = tilePixelSize(0.0, 0);
    EXPECT_NEAR(equator0, 156543.03392804097, 1e-6);
    struct Row {
        double metresPerPixel, latitude;
        int minZoom, maxZoom, zoom;
    };
    const Row rows[] = {
        {equator0 / 65536.0, 0.0, 0, 19, 16},
        // Just below and above the geometric middle of zooms 16 and 17.
        {equator0 / 65536.0 / std::sqrt(2.0) * 1.01, 0.0, 0, 19, 16},
        {equator0 / 65536.0 / std::sqrt(2.0) * 0.99, 0.0, 0, 19, 17},
        // At 60° a tile pixel covers half the ground of the equator's.
        {equator0 / 65536.0 / 2.0, 60.0, 0, 19, 16},
        {0.01, 45.0, 0, 19, 19},
        {0.01, 45.0, 3, 14, 14},
        {1e7, 45.0, 3, 14, 3},
        {0.0, 45.0, 2, 14, 2},
    };
    for (const Row& row : rows)
        EXPECT_EQ(nearestZoom(row.metresPerPixel, row.latitude, row.minZoom, row.maxZoom), row.zoom)
            << row.metresPerPixel << " m at " << row.latitude;
}

TEST(TilePlacement, FitsAnAffineMapExactlyAndRefusesALine) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> coefficient(-3.0, 3.0);
    for (int trial = 0; trial < 50; ++trial) {
        TileAffine truth{coefficient(rng), coefficient(rng), 500000.0 + 1000.0 * coefficient(rng),
                         coefficient(rng), coefficient(rng), 5e6 + 1000.0 * coefficient(rng)};
        std::vector<TileSample> samples;
        for (double u : {0.0, 128.0, 256.0})
            for (double v : {0.0, 64.0, 256.0}) {
                TileSample s{u, v};
                truth.apply(u, v, s.east, s.north);
                samples.push_back(s);
            }
        TileAffine fitted;
        ASSERT_TRUE(fitAffine(samples, fitted));
        for (const TileSample& s : samples) {
            double e = 0.0, n = 0.0;
            fitted.apply(s.u, s.v, e, n);
            EXPECT_NEAR(e, s.east, 1e-6);
            EXPECT_NEAR(n, s.north, 1e-6);
        }
    }
    std::vector<TileSample> line = {{0, 0, 0, 0}, {1, 1, 1, 1}, {2, 2, 2, 2}};
    TileAffine unused;
    EXPECT_FALSE(fitAffine(line, unused));
    EXPECT_FALSE(fitAffine({{0, 0, 0, 0}, {1, 0, 1, 0}}, unused));
}

struct Place {
    const char* name;
    double latitude, longitude;
    int epsg;
};

// Places of rides in the grids their projects would have: near a zone's
// central meridian, far from it (where grid north turns by degrees against
// the map's), across the boundary into the next zone, south of the equator,
// and at the edge of the Web Mercator map.
const Place kPlaces[] = {
    {"central meridian, 45 N", 45.2, 15.05, 32633},
    {"3 degrees east of the meridian, 60 N", 60.1, 17.9, 32633},
    {"3 degrees west of the meridian, 48 N", 48.0, 12.1, 32633},
    {"next zone east (zone 34 ground, zone 33 grid)", 50.0, 19.6, 32633},
    {"two zones west (zone 32 ground, zone 34 grid)", 47.5, 11.0, 32634},
    {"south, 34 S", -34.0, 19.4, 32734},
    {"far north, 78 N", 78.2, 15.6, 32633},
};

// The largest distance in screen pixels between where the placement puts a
// tile pixel and where that pixel's latitude/longitude projects, over a
// dense grid of the tile.
double worstPixelError(const GridProjection& grid, int z, int64_t x, int64_t y,
                       const std::vector<TilePiece>& pieces, double pixelsPerMetre) {
    double worst = 0.0;
    for (const TilePiece& piece : pieces) {
        for (int i = 0; i <= 16; ++i) {
            for (int j = 0; j <= 16; ++j) {
                double u = piece.u0 + piece.size * j / 16.0;
                double v = piece.v0 + piece.size * i / 16.0;
                LatLon ll = tileToLatLon(z, x + u / kTileSize, y + v / kTileSize);
                double east = 0.0, north = 0.0, placedEast = 0.0, placedNorth = 0.0;
                EXPECT_TRUE(grid.toGrid(ll.latitude, ll.longitude, east, north));
                piece.affine.apply(u, v, placedEast, placedNorth);
                worst = std::max(
                    worst, std::hypot(east - placedEast, north - placedNorth) * pixelsPerMetre);
            }
        }
    }
    return worst;
}

TEST(TilePlacement, TilesLieOnTheGridWithinAPixelAtRideScale) {
    // Ride scales: a long ride on a small window up to a street corner.
    const double kScales[] = {0.05, 0.5, 2.0, 8.0};
    for (const Place& place : kPlaces) {
        EpsgProjection grid(place.epsg);
        for (double pixelsPerMetre : kScales) {
            SCOPED_TRACE(testing::Message() << place.name << " at " << pixelsPerMetre << " px/m");
            int z = nearestZoom(1.0 / pixelsPerMetre, place.latitude, 0, 19);
            double tx = 0.0, ty = 0.0;
            latLonToTile(z, place.latitude, place.longitude, tx, ty);
            int64_t x = int64_t(std::floor(tx)), y = int64_t(std::floor(ty));
            std::vector<TilePiece> pieces = placeTile(grid, z, x, y, pixelsPerMetre);
            ASSERT_FALSE(pieces.empty());
            EXPECT_LE(worstPixelError(grid, z, x, y, pieces, pixelsPerMetre), 0.25);
        }
    }
}

TEST(TilePlacement, RotationMattersFarFromTheCentralMeridian) {
    // Guards the reason the placement fits a full affine map: a tile placed by
    // its corners' extent alone (no rotation) is off by pixels out there.
    const Place& place = kPlaces[1];
    EpsgProjection grid(place.epsg);
    double pixelsPerMetre = 2.0;
    int z = nearestZoom(1.0 / pixelsPerMetre, place.latitude, 0, 19);
    double tx = 0.0, ty = 0.0;
    latLonToTile(z, place.latitude, place.longitude, tx, ty);
    int64_t x = int64_t(std::floor(tx)), y = int64_t(std::floor(ty));
    std::vector<TilePiece> pieces = placeTile(grid, z, x, y, pixelsPerMetre);
    ASSERT_EQ(pieces.size(), 1u);
    const TileAffine& a = pieces[0].affine;
    // Grid north is turned against the tile's columns by about 2.6° here.
    double turn = std::atan2(a.d, a.a) * 180.0 / M_PI;
    EXPECT_GT(std::abs(turn), 2.0);
    TilePiece upright = pieces[0];
    upright.affine.a = std::hypot(a.a, a.d);
    upright.affine.e = -std::hypot(a.b, a.e);
    upright.affine.b = upright.affine.d = 0.0;
    // Same middle, no rotation.
    double me = 0.0, mn = 0.0, ue = 0.0, un = 0.0;
    a.apply(128, 128, me, mn);
    upright.affine.apply(128, 128, ue, un);
    upright.affine.c += me - ue;
    upright.affine.f += mn - un;
    EXPECT_GT(worstPixelError(grid, z, x, y, {upright}, pixelsPerMetre), 5.0);
}

TEST(TilePlacement, SplitsATileWhenOneMapWouldStray) {
    // A zoom far coarser than the view (a source without detailed tiles):
    // one affine map per tile would bend away; the pieces keep to a quarter pixel.
    EpsgProjection grid(32633);
    double pixelsPerMetre = 0.05;
    int z = 9;
    double tx = 0.0, ty = 0.0;
    latLonToTile(z, 60.0, 18.0, tx, ty);
    int64_t x = int64_t(tx), y = int64_t(ty);
    std::vector<TilePiece> whole = placeTile(grid, z, x, y, pixelsPerMetre, 0.25, 0);
    ASSERT_EQ(whole.size(), 1u);
    EXPECT_GT(worstPixelError(grid, z, x, y, whole, pixelsPerMetre), 0.25);
    std::vector<TilePiece> pieces = placeTile(grid, z, x, y, pixelsPerMetre);
    EXPECT_GT(pieces.size(), 1u);
    EXPECT_LE(worstPixelError(grid, z, x, y, pieces, pixelsPerMetre), 0.25);
    // Pieces cover the tile once.
    double area = 0.0;
    for (const TilePiece& piece : pieces)
        area += piece.size * piece.size;
    EXPECT_DOUBLE_EQ(area, double(kTileSize) * kTileSize);
}

TEST(TilePlacement, TilesCoveringAViewIncludeEveryTileUnderIt) {
    struct Row {
        const char* name;
        int epsg;
        GridRect area;
        int z;
    };
    const Row rows[] = {
        {"a ride near the meridian", 32633, {490000, 5000000, 506000, 5012000}, 14},
        {"far east in the zone", 32633, {690000, 6660000, 694000, 6663000}, 16},
        // Zone 60's eastern edge runs past 180°: the columns stay one run.
        {"across 180 degrees", 32660, {780000, 7200000, 840000, 7260000}, 11},
        {"south", 32734, {300000, 6200000, 310000, 6210000}, 14},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EpsgProjection grid(row.epsg);
        TileRange range;
        ASSERT_TRUE(tilesCovering(grid, row.area, row.z, range));
        EXPECT_GT(range.count(), 0);
        EXPECT_LT(range.count(), 200);
        for (int i = 0; i <= 20; ++i) {
            for (int j = 0; j <= 20; ++j) {
                double east = row.area.minEast + (row.area.maxEast - row.area.minEast) * j / 20;
                double north = row.area.minNorth + (row.area.maxNorth - row.area.minNorth) * i / 20;
                double lat = 0.0, lon = 0.0, tx = 0.0, ty = 0.0;
                ASSERT_TRUE(grid.toLatLon(east, north, lat, lon));
                latLonToTile(row.z, lat, lon, tx, ty);
                int64_t x = int64_t(std::floor(tx)), y = int64_t(std::floor(ty));
                bool inside = false;
                for (int64_t c = range.x0; c <= range.x1; ++c)
                    inside |= wrapTileColumn(row.z, c) == x;
                EXPECT_TRUE(inside && y >= range.y0 && y <= range.y1)
                    << "tile " << x << "/" << y << " under " << east << " " << north;
            }
        }
    }
}

TEST(TilePlacement, NothingWhereTheGridCannotProject) {
    // 90° of longitude away from zone 33's meridian.
    EpsgProjection grid(32633);
    double tx = 0.0, ty = 0.0;
    latLonToTile(10, 10.0, 105.0, tx, ty);
    EXPECT_TRUE(placeTile(grid, 10, int64_t(tx), int64_t(ty), 1.0).empty());
    EXPECT_TRUE(placeTile(grid, 10, 5, -1, 1.0).empty());
    EXPECT_TRUE(placeTile(grid, 10, 5, 1024, 1.0).empty());
    EXPECT_EQ(wrapTileColumn(3, -1), 7);
    EXPECT_EQ(wrapTileColumn(3, 9), 1);
}

}  // namespace
