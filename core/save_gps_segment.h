#pragma once

// SaveGPSSegmentFilter: the segment writer as a processing filter. It is in
// core rather than filters/ because logsplit writes its files with it without
// linking the filters; the configurable form is filters/save_gps_segment.h.

#include <functional>
#include <string>

#include "core/filter.h"

// Passes its input through unchanged and writes it to a file on the way.
class SaveGPSSegmentFilter : public ProcessingFilter<GPSPoint> {
  public:
    SaveGPSSegmentFilter(std::string fileName, bool usePathOnly)
        : fileName(std::move(fileName)), usePathOnly(usePathOnly) {}

    PointBufferHolder process(PointBufferHolder input) override;

    // The file `process` would write for a buffer of that name (whether held
    // or not), or empty.
    std::string targetFor(const std::string& bufferName) const;

    std::string fileName;
    bool usePathOnly;
    // Neither is stored in a project. A relative `fileName` is taken against
    // `baseFolder` (a loaded project's folder) when that is set; a held
    // filter writes nothing (one that came with a project and writes outside
    // its folder, until the user allows it).
    std::string baseFolder;
    bool held = false;
};

// Told of every file a save filter has written (the command line prints
// them); returns the previous observer. An empty function: none.
using SavedFileObserver = std::function<void(const std::string& path)>;
SavedFileObserver setSavedFileObserver(SavedFileObserver observer);
