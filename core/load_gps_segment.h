#pragma once

// LoadGPSSegmentFilter: the segment reader as a processing filter, the first
// filter of every track's chain. In core beside the writer and the file format.

#include <string>

#include "core/filter.h"

// Ignores its input and produces the points read from its file, with the
// derived fields recomputed and the file's name as the buffer's name.
class LoadGPSSegmentFilter : public ProcessingFilter<GPSPoint> {
  public:
    explicit LoadGPSSegmentFilter(std::string path) : path(std::move(path)) {}

    PointBufferHolder process(PointBufferHolder input) override;

    std::string path;
    // False: a file that cannot be read gives no message (it was reported already).
    bool reportFailure = true;
};
