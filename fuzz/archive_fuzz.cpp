// Reads arbitrary bytes as an archive: first as a segment file (class table
// and one point buffer), then as a stream of the converter's log objects,
// which exercises references, back-references and class ids.

#include <cstddef>
#include <cstdint>

#include "converter/gps_file.h"
#include "core/archive.h"
#include "core/buffer.h"

namespace {

void readSegment(const uint8_t* data, size_t size) {
    MemoryArchiveDataSource source(data, size);
    RefCounterHolder<ExtendedArchive> archive(new ExtendedArchive);
    RefCounterHolder<GPSPointBuffer> buffer(new GPSPointBuffer);
    try {
        archive->open(&source, true);
        buffer->serialize(*archive, 1);
        buffer->recompute(GPSPointBuffer::RecomputeDistances);
        buffer->recompute(GPSPointBuffer::RecomputeIndices);
    } catch (const ArchiveError&) {
    }
}

void readLogObjects(const uint8_t* data, size_t size) {
    GPSFileObject object;
    TrackLogSegment segment;
    TrackLog log;
    GPSFile file;
    Buffer<GPSPoint> points;
    GPSFileObject* prototypes[] = {&object, &segment, &log, &file};
    MemoryArchiveDataSource source(data, size);
    RefCounterHolder<ExtendedArchive> archive(new ExtendedArchive);
    for (GPSFileObject* p : prototypes) {
        p->addRef();
        archive->registerClass(p);
    }
    points.addRef();
    archive->registerClass(&points);
    try {
        archive->open(&source, true);
        // A few top-level references, so that later ones can refer back.
        RefCounterHolder<GPSFileObject> roots[4];
        for (auto& root : roots)
            archive->serializeHolder(root);
        RefCounterHolder<Buffer<GPSPoint>> buffer;
        archive->serializeHolder(buffer);
    } catch (const ArchiveError&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    readSegment(data, size);
    readLogObjects(data, size);
    return 0;
}
