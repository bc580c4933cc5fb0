#pragma once

#include <cstdint>
#include <cstdio>
#include <deque>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "converter/gps_file_object.h"
#include "converter/track_log.h"
#include "core/gps_point.h"

// GPSFile: the whole text log, its track logs, the coordinate mode, and where
// the last read failed. The root of the object tree of the converter.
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
