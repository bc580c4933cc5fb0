#include "converter/logsplit.h"

#include <cstdio>

#include "converter/gps_file.h"
#include "core/atomic_file.h"
#include "core/messages.h"
#include "core/segment_file.h"

std::string logsplitBase(const std::string& argument) {
    size_t componentStart = argument.find_last_of("/\\");
    componentStart = componentStart == std::string::npos ? 0 : componentStart + 1;
    size_t dot = argument.rfind('.');
    if (dot == std::string::npos || dot < componentStart)
        return argument;
    return argument.substr(0, dot);
}

std::string segmentOutputName(const std::string& base, const std::string& trackLogName, int n) {
    char number[32];
    std::snprintf(number, sizeof number, "_%d.seg", n);
    return base + "_" + trackLogName + number;
}

bool isUsableTrackLogName(const std::string& name) {
    return name.find_first_of("/\\") == std::string::npos && name != "." && name != "..";
}

int runLogsplit(int argc, const char* const argv[]) {
    if (argc != 2) {
        std::fputs("logsplit gpsdatafile.txt", stdout);
        std::fflush(stdout);
        return -1;
    }
    const std::string argument = argv[1];
    GPSFile file;
    file.addRef();  // a local object: no holder may delete it
    if (file.read(argument) != GPSFile::ReadOk) {
        std::fputs("File read or parsing failed\n", stdout);
        std::fflush(stdout);
        return -1;
    }
    const std::string base = logsplitBase(argument);
    try {
        for (auto& log : file.trackLogs) {
            int counter = 0;
            for (auto& segment : log->segments) {
                std::string outputName = segmentOutputName(base, log->name, counter);
                if (!isUsableTrackLogName(log->name)) {
                    showMessage("Error", segmentSaveFailedText(outputName));
                } else {
                    SaveGPSSegmentFilter writer(outputName, false);
                    writer.addRef();
                    GPSPointBuffer buffer;
                    buffer.addRef();
                    // The segment is not needed after this, so its points move to
                    // the buffer block by block instead of being held twice.
                    segment->points.moveInto(buffer.elements);
                    writer.process(PointBufferHolder(&buffer));
                }
                ++counter;
            }
            log->segments.clear();
        }
    } catch (...) {
        std::fputs("Conversion failed\n", stdout);
        std::fflush(stdout);
        return -1;
    }
    std::fputs("Conversion completed\n", stdout);
    std::fflush(stdout);
    return 0;
}
