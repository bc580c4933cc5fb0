/*
 * Copies points to and from their fixed-size archived block and looks up a point's grid from its
 * first reserved value.
 */
#include "core/gps_point.h"

#include <cstring>

#include "core/archive.h"
#include "core/grid.h"

int GPSPoint::grid() const {
    return ::grid::fromStoredValue(reserved[0]);
}

// Fields go out one by one in host byte order, without gaps: 4 + 24 + 3 * 8 = 52 bytes.
void encodePoint(const GPSPoint& point, uint8_t* out) {
    std::memcpy(out, &point.kind, 4);
    std::memcpy(out + 4, point.reserved, 24);
    std::memcpy(out + 28, &point.north, 8);
    std::memcpy(out + 36, &point.east, 8);
    std::memcpy(out + 44, &point.altitude, 8);
}

// Leaves distance, totalDistance and index as they were, since the block does not hold them.
void decodePoint(const uint8_t* in, GPSPoint& point) {
    std::memcpy(&point.kind, in, 4);
    std::memcpy(point.reserved, in + 4, 24);
    std::memcpy(&point.north, in + 28, 8);
    std::memcpy(&point.east, in + 36, 8);
    std::memcpy(&point.altitude, in + 44, 8);
}

void serializePoint(ExtendedArchive& archive, GPSPoint& point) {
    uint8_t block[kArchivedPointSize];
    if (archive.isWriting()) {
        encodePoint(point, block);
        archive.writeBytes(block, kArchivedPointSize);
    } else if (archive.isReading()) {
        archive.serializeBytes(block, kArchivedPointSize);
        decodePoint(block, point);
    }
}
