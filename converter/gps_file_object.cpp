/*
 * Archives the parent link; on reading, a strong holder keeps a parent that this very read
 * created.
 */
#include "converter/gps_file_object.h"

void GPSFileObject::serialize(ExtendedArchive& archive, int /*version*/) {
    if (archive.isWriting()) {
        archive.serializeHolder(parent);
    } else if (archive.isReading()) {
        archive.serializeHolder(readParent_);
        parent = readParent_;
        if (!archive.lastReadWasNew())
            readParent_.reset();
    }
}
