/*
 * Sends a computed track to the GPX or the segment writer, chosen by the target's name, and
 * derives the name a track carries in an export.
 */
#include "app/track_export.h"

#include "core/atomic_file.h"
#include "core/segment_file.h"
#include "formats/gpx_writer.h"

#ifndef PATHWEAVE_VERSION
#define PATHWEAVE_VERSION "unknown"
#endif

std::string gpxCreator() {
    return "Pathweave " PATHWEAVE_VERSION;
}

bool writeTrackFile(const std::string& path, const Buffer<GPSPoint>& points,
                    const std::string& name, int grid, std::string& reason) {
    // Cleared first, so a reason left from an earlier call cannot outlive a success.
    reason.clear();
    if (!isGpxOutputName(path))
        return writeSegmentFile(path, points, &reason);
    GpxTrackOptions options;
    options.creator = gpxCreator();
    options.trackName = name;
    options.fallbackGrid = grid;
    return writeGpxTrack(path, points.elements, options, reason);
}

std::string trackExportName(const std::string& trackPath) {
    std::string name = pathFileName(trackPath);
    size_t dot = name.rfind('.');
    // A dot in first place starts no extension: ".seg" stays whole, while "a.b.seg" becomes "a.b".
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}
