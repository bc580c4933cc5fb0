// Reads arbitrary bytes as a GPX or TCX file, from memory, and checks what a
// read that succeeds must hold.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "core/grid.h"
#include "formats/recording_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    RecordingReadOptions options;
    options.singleThreaded = true;
    const char* text = reinterpret_cast<const char*>(data);
    RecordingReadResult read = readRecordingFromMemory(text, size, "fuzz.gpx", options);
    if (!read.ok()) {
        if (read.message.empty() || !read.recording.points.empty())
            std::abort();
        return 0;
    }
    const Recording& recording = read.recording;
    size_t inSegments = 0;
    for (const RecordedTrack& track : recording.tracks)
        for (size_t n : track.segmentSizes)
            inSegments += n;
    if (inSegments != recording.points.size())
        std::abort();
    if (!recording.points.empty() && !grid::isGrid(recording.grid))
        std::abort();
    for (size_t i = 0; i < recording.points.size(); ++i)
        if (recording.points[i].grid() != recording.grid)
            std::abort();
    // The first point alone names the same grid as the whole read.
    if (!recording.points.empty()) {
        options.firstPointOnly = true;
        RecordingReadResult first = readRecordingFromMemory(text, size, "fuzz.gpx", options);
        if (!first.ok() || first.recording.grid != recording.grid)
            std::abort();
    }
    return 0;
}
