#pragma once

#include <list>
#include <string>

#include "converter/gps_file_object.h"
#include "converter/track_log_segment.h"

// One track log of a file: its name and its segments in file order.
class TrackLog : public GPSFileObject {
  public:
    int objectType() const override { return 2; }
    Archivable* create() override { return new TrackLog; }
    void serialize(ExtendedArchive& archive, int version) override;
    const char* className() const override { return "TrackLogGPS"; }

    std::list<RefCounterHolder<TrackLogSegment>> segments;
    std::string name;
};
