/*
 * Fills a new buffer from a track file: the installed reader is asked first, and a file it does
 * not handle is read as a segment file. The points then go into the filter's grid, and only after
 * that are distances and indices recomputed, since a transfer changes the coordinates.
 */
#include "core/load_gps_segment.h"

#include "core/atomic_file.h"
#include "core/grid.h"
#include "core/messages.h"
#include "core/segment_file.h"

namespace {

TrackFileReader& trackFileReader() {
    static TrackFileReader reader;
    return reader;
}

// Moves every point that carries another grid into `target`; false when one
// lies too far from it.
bool transferInto(int target, Buffer<GPSPoint>& points) {
    for (GPSPoint& p : points) {
        int from = p.grid();
        // Grid 0 means that the point names no grid, so there is nothing to transfer it from.
        if (from == 0 || from == target)
            continue;
        // On failure the earlier points are already in `target`, so the caller must drop the
        // buffer.
        if (!grid::transfer(from, target, p.east, p.north))
            return false;
        p.setGrid(target);
    }
    return true;
}

}  // namespace

TrackFileReader setTrackFileReader(TrackFileReader reader) {
    TrackFileReader old = std::move(trackFileReader());
    trackFileReader() = std::move(reader);
    return old;
}

PointBufferHolder LoadGPSSegmentFilter::process(PointBufferHolder /*input*/) {
    RefCounterHolder<GPSPointBuffer> buffer(new GPSPointBuffer);
    TrackFileRead other;
    if (trackFileReader())
        other = trackFileReader()(path, *buffer);
    std::string failure;
    if (other.handled) {
        // A message on a file that was read is only a warning: the points are kept.
        if (!other.ok)
            failure = segmentLoadFailedText(path) + ": " + other.message;
        else if (!other.message.empty() && reportFailure)
            showMessage("Warning", other.message);
    } else if (!readSegmentFile(path, *buffer).ok) {
        failure = segmentLoadFailedText(path);
    }
    if (failure.empty() && grid::isGrid(grid) && !transferInto(grid, *buffer))
        failure = segmentLoadFailedText(path) + ": a point lies too far from the grid " +
                  grid::name(grid) + " of the project";
    if (!failure.empty()) {
        if (reportFailure)
            showMessage("Error", failure);
        // A failure gives an empty buffer, not a null one; points already read or transferred go
        // with the old buffer.
        return PointBufferHolder(new GPSPointBuffer);
    }
    buffer->recompute(GPSPointBuffer::RecomputeDistances);
    buffer->recompute(GPSPointBuffer::RecomputeIndices);
    buffer->name = pathFileName(path);
    return buffer;
}
