#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <vector>

#include "core/gps_point.h"

// The points of one GPX or TCX file in file order, held in blocks of
// consecutive points, so that blocks can be projected while the reader
// goes on and be handed on one by one without holding the points twice.
class PointBlocks {
  public:
    static constexpr size_t kBlockSize = 8192;

    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    // Appends to the last block (a new one when it is full).
    GPSPoint& append();
    // The blocks, each full but the last.
    std::deque<std::vector<GPSPoint>>& blocks() { return blocks_; }
    // Appends the next `count` points (fewer when fewer are left) to `out` and
    // releases every block that has been handed on completely.
    void moveFront(size_t count, std::deque<GPSPoint>& out);
    const GPSPoint& operator[](size_t i) const;

  private:
    std::deque<std::vector<GPSPoint>> blocks_;
    size_t size_ = 0;
    size_t taken_ = 0;  // points of the first block already handed on
};

// One track of a recording (a GPX trk or rte, a TCX activity or course): its
// name as written and the sizes of its segments (GPX trkseg, TCX Track), whose
// points follow one another in the recording's points.
struct RecordedTrack {
    std::string name;
    std::vector<size_t> segmentSizes;
};

// What a GPX or TCX file holds: its tracks and every point, in file order, in
// one grid. A GPX that has no trk gives its routes instead (a route is a track
// with one segment); waypoints are not kept.
struct Recording {
    enum class Format { Gpx, Tcx };
    Format format = Format::Gpx;
    std::string version;  // GPX: the version attribute ("1.0", "1.1")
    // EPSG code of the points' grid: GeographicLib's standard grid of the first point.
    int grid = 0;
    std::vector<RecordedTrack> tracks;
    PointBlocks points;
};
