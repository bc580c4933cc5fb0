#include "core/load_gps_segment.h"

#include "core/atomic_file.h"
#include "core/messages.h"
#include "core/segment_file.h"

PointBufferHolder LoadGPSSegmentFilter::process(PointBufferHolder /*input*/) {
    RefCounterHolder<GPSPointBuffer> buffer(new GPSPointBuffer);
    SegmentReadResult read = readSegmentFile(path, *buffer);
    if (!read.ok) {
        if (reportFailure)
            showMessage("Error", segmentLoadFailedText(path));
        return PointBufferHolder(new GPSPointBuffer);
    }
    buffer->recompute(GPSPointBuffer::RecomputeDistances);
    buffer->recompute(GPSPointBuffer::RecomputeIndices);
    buffer->name = pathFileName(path);
    return buffer;
}
