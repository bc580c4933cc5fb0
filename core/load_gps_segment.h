#pragma once

// LoadGPSSegmentFilter: the segment reader as a processing filter, the first
// filter of every track's chain. In core beside the writer and the file format.

#include <functional>
#include <string>

#include "core/filter.h"

// What a reader of other track files (GPX, TCX) did with a file.
struct TrackFileRead {
    bool handled = false;  // false: not such a file, read it as a segment file
    bool ok = false;
    std::string message;  // the failure, or a warning for a file that was read
};
using TrackFileReader =
    std::function<TrackFileRead(const std::string& path, Buffer<GPSPoint>& points)>;
// Installs the reader that every loader asks first (the application library
// installs the GPX/TCX one; core knows only segment files). Returns the previous one.
TrackFileReader setTrackFileReader(TrackFileReader reader);

// Ignores its input and produces the points read from its file, with the
// derived fields recomputed and the file's name as the buffer's name.
class LoadGPSSegmentFilter : public ProcessingFilter<GPSPoint> {
  public:
    explicit LoadGPSSegmentFilter(std::string path) : path(std::move(path)) {}

    PointBufferHolder process(PointBufferHolder input) override;

    std::string path;
    // False: a file that cannot be read gives no message (it was reported already).
    bool reportFailure = true;
    // The grid (EPSG code) that points carrying another grid are transferred
    // into; 0 takes every point as it stands. Points without a grid stay as they are.
    int grid = 0;
};
