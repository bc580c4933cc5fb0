#include "app/track_file.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>

#include "core/gps_point.h"
#include "formats/recording_reader.h"

namespace {

// A segment file starts with an empty class table (0) and the point count.
int segmentFileGrid(FILE* file) {
    uint8_t head[8 + kArchivedPointSize];
    if (std::fread(head, 1, sizeof head, file) != sizeof head)
        return 0;
    int32_t classes, count;
    std::memcpy(&classes, head, 4);
    std::memcpy(&count, head + 4, 4);
    if (classes != 0 || count < 1)
        return 0;
    GPSPoint first;
    decodePoint(head + 8, first);
    return first.grid();
}

// Whether this is the first warning about `path` in this run: the loaders run
// again on every recomputation, the user needs to read it once.
bool firstWarningFor(const std::string& path) {
    static std::mutex mutex;
    static std::set<std::string> warned;
    std::lock_guard<std::mutex> lock(mutex);
    return warned.insert(path).second;
}

}  // namespace

int trackFileGrid(const std::string& path) {
    if (sniffFileContent(path) == FileContent::Xml) {
        RecordingReadOptions options;
        options.firstPointOnly = true;
        RecordingReadResult read = readRecording(path, options);
        return read.ok() ? read.recording.grid : 0;
    }
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return 0;
    int grid = segmentFileGrid(file);
    std::fclose(file);
    return grid;
}

TrackFileRead readRecordingTrack(const std::string& path, Buffer<GPSPoint>& points) {
    TrackFileRead result;
    FileContent content = sniffFileContent(path);
    // A file named as a recording is one, even when it turns out not to be XML.
    if (content != FileContent::Xml &&
        !(content == FileContent::NotXml && hasRecordingExtension(path)))
        return result;
    result.handled = true;
    RecordingReadResult read = readRecording(path);
    result.ok = read.ok();
    if (!result.ok) {
        result.message = read.message;
        return result;
    }
    if (read.status == RecordingReadResult::Status::Truncated && firstWarningFor(path))
        result.message = read.message;
    points.clear();
    read.recording.points.moveFront(read.recording.points.size(), points.elements);
    return result;
}

void installTrackFileReader() {
    setTrackFileReader(readRecordingTrack);
}
