#pragma once

#include <deque>
#include <string>

#include "core/gps_point.h"

// Writing a track as a GPX 1.1 file that map viewers and route planners read.

struct GpxTrackOptions {
    std::string creator;  // the gpx element's creator attribute
    std::string trackName;
    // The grid of points that carry none (0: such a point makes the write fail).
    int fallbackGrid = 0;
    // metadata/time, seconds since 1970 UTC; negative: the time of writing.
    double metadataTime = -1;
};

// Writes `points` as one trk with one trkseg to `path`, atomically (the target
// is replaced whole or left as it was). Each point's lat/lon (9 decimals) come
// from its north/east in its own grid, or in the fallback grid; ele has 3
// decimals; time is written when the point has one. False with `error` set
// when a point has no grid, cannot be converted back, or the file cannot be
// written.
bool writeGpxTrack(const std::string& path, const std::deque<GPSPoint>& points,
                   const GpxTrackOptions& options, std::string& error);

// The reason writeGpxTrack gives when a point has no grid and there is no fallback.
extern const char* const kUnknownGridText;

// Whether an output name asks for GPX: it ends in ".gpx", in any case.
bool isGpxOutputName(const std::string& path);

// `text` as XML character data: markup characters escaped, characters that XML
// cannot hold dropped, bytes that are not UTF-8 replaced by U+FFFD.
std::string xmlEscaped(const std::string& text);
