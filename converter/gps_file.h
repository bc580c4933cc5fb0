#pragma once

#include <cstdint>
#include <cstdio>
#include <deque>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "core/archive.h"
#include "core/gps_point.h"
#include "core/ref_counter.h"

// The object tree that the converter reads a GPS text log into: a file holds
// track logs, a track log holds segments, a segment holds points. The tree is
// held downwards by strong holders and upwards by weak parent links.

class GPSFileObject : public RefCounter, public Archivable {
  public:
    ~GPSFileObject() override = default;
    virtual int objectType() const { return 0; }

    Archivable* create() override { return new GPSFileObject; }
    void destroyObject(Archivable* obj) override { delete obj; }
    void serialize(ExtendedArchive& archive, int version) override;
    const char* className() const override { return "GPSFileObjectGPS"; }
    bool acceptsVersion(int v) const override { return v == 1; }
    int version() const override { return 1; }
    void abandon() override {}

    WeakHolder<GPSFileObject> parent;

  private:
    // A parent that was read only through this object's link has no other
    // owner; the child keeps it alive. (A parent that lists the child cannot
    // be read at all: that is a reference into an object still being read.)
    RefCounterHolder<GPSFileObject> readParent_;
};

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

class TrackLogSegment : public GPSFileObject {
  public:
    int objectType() const override { return 1; }
    Archivable* create() override { return new TrackLogSegment; }
    void serialize(ExtendedArchive& archive, int version) override;
    const char* className() const override { return "TrackLogSegmentGPS"; }

    PointList points;
};

class TrackLog : public GPSFileObject {
  public:
    int objectType() const override { return 2; }
    Archivable* create() override { return new TrackLog; }
    void serialize(ExtendedArchive& archive, int version) override;
    const char* className() const override { return "TrackLogGPS"; }

    std::list<RefCounterHolder<TrackLogSegment>> segments;
    std::string name;
};

class GPSFile : public GPSFileObject {
  public:
    enum ReadResult { ReadOk = 0, ReadOpenFailed = -1, ReadNoMemory = -2, ReadSyntaxError = -3 };
    enum CoordinateMode { ModeDmm = 0, ModeUtm = 1 };

    int objectType() const override { return 2; }
    Archivable* create() override { return new GPSFile; }
    void serialize(ExtendedArchive& archive, int version) override;
    const char* className() const override { return "GPSFileGPS"; }

    // Reads a text log; 0 on success or one of the negative ReadResult codes.
    int32_t read(const std::string& path);
    // The same on an open stream (not closed here); `path` becomes filePath.
    int32_t read(FILE* stream, const std::string& path);

    std::list<RefCounterHolder<TrackLog>> trackLogs;
    std::string filePath;
    int32_t coordinateMode = ModeDmm;

    // Where the last read failed: the line number (1-based) and what was wrong.
    int64_t errorLine = 0;
    std::string errorText;

    // Grid of the DMM points of the last read: the UTM zone (0 until the first DMM
    // point is kept) and hemisphere of the file's first kept DMM point.
    int utmZone = 0;
    bool utmNorth = true;
};

// The patterns of the five kinds of line.
extern const char* const kModePattern;
extern const char* const kLogStartPattern;
extern const char* const kSegmentStartPattern;
extern const char* const kDmmPointPattern;
extern const char* const kUtmPointPattern;

// The DMM projection: signed decimal degrees to easting and northing in the
// given UTM zone and hemisphere (WGS84).
void projectToUtm(double latitude, double longitude, int zone, bool north, double& easting,
                  double& northing);
// The standard UTM zone of a position and whether it lies in the north.
void standardUtmZone(double latitude, double longitude, int& zone, bool& north);
