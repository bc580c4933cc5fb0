/*
 * Stores the base fields, the name and then the segments, in the same order both ways.
 */
#include "converter/track_log.h"

void TrackLog::serialize(ExtendedArchive& archive, int version) {
    GPSFileObject::serialize(archive, version);
    serializeString(archive, name);
    serializeChildren(archive, segments);
}
