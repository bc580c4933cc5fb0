#pragma once

// SaveGPSSegmentFilter: the segment writer as a processing filter. It is in
// core rather than filters/ because logsplit writes its files with it without
// linking the filters; the configurable form is filters/save_gps_segment.h.

#include <string>

#include "core/filter.h"

// Passes its input through unchanged and writes it to a file on the way.
class SaveGPSSegmentFilter : public ProcessingFilter<GPSPoint> {
  public:
    SaveGPSSegmentFilter(std::string fileName, bool usePathOnly)
        : fileName(std::move(fileName)), usePathOnly(usePathOnly) {}

    PointBufferHolder process(PointBufferHolder input) override;

    // The file `process` would write for a buffer of that name, or empty.
    std::string targetFor(const std::string& bufferName) const;

    std::string fileName;
    bool usePathOnly;
};
