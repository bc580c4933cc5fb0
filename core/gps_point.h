#pragma once

#include <cmath>
#include <cstdint>

class ExtendedArchive;

// One track point: the coordinates read from a log plus three values derived
// from the point's place in its track (valid for the buffer that last
// recomputed them). Copied by value everywhere.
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
