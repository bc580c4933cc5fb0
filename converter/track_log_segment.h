#pragma once

#include <cstddef>
#include <deque>
#include <memory>

#include "converter/gps_file_object.h"
#include "core/gps_point.h"

// The points of one segment in file order. The queue is made with the first
// point, so that an empty segment costs nothing, and it can be handed to a
// point buffer whole instead of being copied.
class PointList {
  public:
    void push_back(const GPSPoint& point) {
        if (!points_)
            points_ = std::make_unique<std::deque<GPSPoint>>();
        points_->push_back(point);
    }
    size_t size() const { return points_ ? points_->size() : 0; }
    bool empty() const { return size() == 0; }
    void clear() { points_.reset(); }
    const GPSPoint& operator[](size_t i) const { return (*points_)[i]; }
    // Appends every point to `out` in order and leaves this list empty.
    void moveInto(std::deque<GPSPoint>& out) {
        if (!points_)
            return;
        if (out.empty())
            out.swap(*points_);
        else
            out.insert(out.end(), points_->begin(), points_->end());
        points_.reset();
    }

  private:
    std::unique_ptr<std::deque<GPSPoint>> points_;
};

// One segment of a track log: its points in file order.
class TrackLogSegment : public GPSFileObject {
  public:
    int objectType() const override { return 1; }
    Archivable* create() override { return new TrackLogSegment; }
    void serialize(ExtendedArchive& archive, int version) override;
    const char* className() const override { return "TrackLogSegmentGPS"; }

    PointList points;
};
