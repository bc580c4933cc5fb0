/*
 * Stores a segment as its base fields, a 32-bit point count and the points in order, with one
 * routine for both directions.
 */
#include "converter/track_log_segment.h"

#include <climits>

void TrackLogSegment::serialize(ExtendedArchive& archive, int version) {
    GPSFileObject::serialize(archive, version);
    if (archive.isWriting() && points.size() > static_cast<size_t>(INT32_MAX))
        archive.fail("too many points for one segment");
    int32_t count = static_cast<int32_t>(points.size());
    archive.serializeInt(count);
    if (archive.isWriting()) {
        for (size_t i = 0; i < points.size(); ++i) {
            GPSPoint p = points[i];
            serializePoint(archive, p);
        }
    } else if (archive.isReading()) {
        // A negative count, or one the remaining bytes cannot hold, ends the read here, before the
        // old points are dropped.
        archive.requireCount(count, kArchivedPointSize);
        points.clear();
        for (int32_t i = 0; i < count; ++i) {
            GPSPoint p;
            serializePoint(archive, p);
            points.push_back(p);
        }
    }
}
