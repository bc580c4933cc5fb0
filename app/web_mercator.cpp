/*
 * Converts between latitude/longitude and fractional tile positions, whose y grows southward, and
 * picks the zoom that matches a ground resolution.
 */
#include "app/web_mercator.h"

#include <algorithm>
#include <cmath>
#include <numbers>

LatLon tileToLatLon(int z, double x, double y) {
    double n = static_cast<double>(tilesPerSide(z));
    LatLon out;
    out.longitude = x / n * 360.0 - 180.0;
    double mercator = std::numbers::pi * (1.0 - 2.0 * y / n);
    out.latitude = std::atan(std::sinh(mercator)) * 180.0 / std::numbers::pi;
    return out;
}

void latLonToTile(int z, double latitude, double longitude, double& x, double& y) {
    double n = static_cast<double>(tilesPerSide(z));
    // The projection runs to infinity at the poles, so latitude is clamped. Longitude is not, and
    // x may leave the world's columns.
    double lat = std::clamp(latitude, -kWebMercatorMaxLatitude, kWebMercatorMaxLatitude);
    double phi = lat * std::numbers::pi / 180.0;
    x = (longitude + 180.0) / 360.0 * n;
    y = (1.0 - std::asinh(std::tan(phi)) / std::numbers::pi) / 2.0 * n;
}

double tilePixelSize(double latitude, int z) {
    double lat = std::clamp(latitude, -kWebMercatorMaxLatitude, kWebMercatorMaxLatitude);
    return 2.0 * std::numbers::pi * kWebMercatorRadius * std::cos(lat * std::numbers::pi / 180.0) /
           (static_cast<double>(kTileSize) * static_cast<double>(tilesPerSide(z)));
}

int nearestZoom(double metresPerPixel, double latitude, int minZoom, int maxZoom) {
    minZoom = std::clamp(minZoom, 0, kMaxTileZoom);
    // A maxZoom below minZoom is raised to it, as std::clamp needs ordered bounds.
    maxZoom = std::clamp(maxZoom, minZoom, kMaxTileZoom);
    // Written as a negation so that NaN is caught too.
    if (!(metresPerPixel > 0.0) || !std::isfinite(metresPerPixel))
        return minZoom;
    // Pixel size halves with each zoom: a ratio of 8 gives zoom 3.
    double z = std::log2(tilePixelSize(latitude, 0) / metresPerPixel);
    if (!std::isfinite(z))
        return minZoom;
    return static_cast<int>(std::clamp(std::round(z), double(minZoom), double(maxZoom)));
}
