#pragma once

#include <cmath>
#include <cstdint>

class ExtendedArchive;

// One track point: the coordinates read from a log plus three values derived
// from the point's place in its track (valid for the buffer that last
// recomputed them). Copied by value everywhere.
//
// Two of the reserved doubles carry what a recording knows beyond north/east:
// reserved[0] the EPSG code of the grid north/east are in (core/grid.h),
// reserved[1] the time of the fix in seconds since 1970-01-01 UTC (fractions
// kept); 0 for unknown, as in every file that does not set them.
struct GPSPoint {
    enum Kind : int32_t { KindNone = 0, KindUtm = 2 };

    int32_t kind = KindNone;
    double reserved[3] = {0.0, 0.0, 0.0};
    double north = 0.0;
    double east = 0.0;
    double altitude = 0.0;
    double distance = 0.0;
    double totalDistance = 0.0;
    int32_t index = -1;

    void setUtm(double northing, double easting, double alt) {
        kind = KindUtm;
        north = northing;
        east = easting;
        altitude = alt;
    }

    // The grid's EPSG code, 0 when unknown or when the stored value names no grid.
    int grid() const;
    void setGrid(int epsg) { reserved[0] = epsg; }
    double time() const { return reserved[1]; }
    void setTime(double secondsSince1970) { reserved[1] = secondsSince1970; }
};

// Distance of two points in the east/north plane; altitude does not count.
inline double planarDistance(const GPSPoint& a, const GPSPoint& b) {
    double de = a.east - b.east;
    double dn = a.north - b.north;
    return std::sqrt(de * de + dn * dn);
}

// Size of a point's archived form: kind and six doubles.
constexpr int kArchivedPointSize = 52;

void serializePoint(ExtendedArchive& archive, GPSPoint& point);
// The archived form into or out of a 52-byte block.
void encodePoint(const GPSPoint& point, uint8_t* out);
void decodePoint(const uint8_t* in, GPSPoint& point);
