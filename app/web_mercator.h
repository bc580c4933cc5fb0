#pragma once

#include <cstdint>

// The tile scheme of web maps (XYZ over spherical Web Mercator): zoom z has
// 2^z × 2^z square tiles of 256 pixels, x growing east from 180° W and y
// growing south from the northern edge at about 85.05° N. Latitudes and
// longitudes are WGS 84 degrees.

constexpr int kTileSize = 256;
constexpr int kMaxTileZoom = 24;
// The latitude of the northern edge of tile row 0 (and, negated, of the southern edge).
constexpr double kWebMercatorMaxLatitude = 85.05112877980659;
// The radius of the sphere Web Mercator is defined on.
constexpr double kWebMercatorRadius = 6378137.0;

struct TileId {
    int z = 0;
    int x = 0;
    int y = 0;
    bool operator==(const TileId&) const = default;
};

// The number of tiles along each side at zoom z.
inline int64_t tilesPerSide(int z) {
    return int64_t{1} << z;
}

// Latitude and longitude of a position in tile units at zoom z (x and y may be
// fractional; x may lie outside [0, 2^z), which continues the map around the world).
struct LatLon {
    double latitude = 0.0;
    double longitude = 0.0;
};
LatLon tileToLatLon(int z, double x, double y);
// The position in tile units at zoom z of a latitude/longitude; the latitude is
// first clamped to the map's range.
void latLonToTile(int z, double latitude, double longitude, double& x, double& y);

// Ground metres per tile pixel at a latitude and zoom.
double tilePixelSize(double latitude, int z);
// The zoom in [minZoom, maxZoom] whose tile pixel is nearest (as a ratio) to
// `metresPerPixel` at `latitude`.
int nearestZoom(double metresPerPixel, double latitude, int minZoom, int maxZoom);

// A tile key for hash maps and caches.
inline uint64_t tileKey(const TileId& t) {
    return (uint64_t(uint32_t(t.z)) << 56) | (uint64_t(uint32_t(t.x)) << 28) | uint32_t(t.y);
}
