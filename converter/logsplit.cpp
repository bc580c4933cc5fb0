#include "converter/logsplit.h"

#include <cstdio>

#include "converter/gps_file.h"
#include "core/atomic_file.h"
#include "core/messages.h"
#include "core/save_gps_segment.h"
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

namespace {

void printLine(const char* text) {
    std::fputs(text, stdout);
    std::fflush(stdout);
}

// "File "NAME" line N: WHAT" for a read that failed at a known line.
std::string readFailureText(const std::string& path, const GPSFile& file) {
    std::string text = "File \"" + path + "\"";
    if (file.errorLine > 0)
        text += " line " + std::to_string(file.errorLine);
    if (!file.errorText.empty())
        text += ": " + file.errorText;
    return text;
}

}  // namespace

int runLogsplit(int argc, const char* const argv[]) {
    if (argc != 2) {
        printLine("logsplit gpsdatafile.txt");
        return -1;
    }
    const std::string argument = argv[1];
    GPSFile file;
    file.addRef();  // a local object: no holder may delete it
    if (file.read(argument) != GPSFile::ReadOk) {
        showMessage("Error", readFailureText(argument, file));
        printLine("File read or parsing failed\n");
        return -1;
    }
    const std::string base = logsplitBase(argument);
    size_t points = 0;
    int failures = 0;
    try {
        for (auto& log : file.trackLogs) {
            int counter = 0;
            for (auto& segment : log->segments) {
                std::string outputName = segmentOutputName(base, log->name, counter);
                points += segment->points.size();
                std::string reason;
                if (!isUsableTrackLogName(log->name)) {
                    reason = "the track log's name cannot be part of a file name";
                } else {
                    GPSPointBuffer buffer;
                    buffer.addRef();
                    // The segment is not needed after this, so its points move to
                    // the buffer block by block instead of being held twice.
                    segment->points.moveInto(buffer.elements);
                    if (writeSegmentFile(outputName, buffer, &reason))
                        reason.clear();
                    else if (reason.empty())
                        reason = "write error";
                }
                if (!reason.empty()) {
                    showMessage("Error", segmentSaveFailedText(outputName, reason));
                    ++failures;
                }
                ++counter;
            }
            log->segments.clear();
        }
    } catch (...) {
        printLine("Conversion failed\n");
        return -1;
    }
    // A segment file that could not be written is lost output: never report
    // that as a completed conversion.
    if (failures > 0) {
        printLine("Conversion failed\n");
        return -1;
    }
    if (points == 0)
        showMessage("Warning", "File \"" + argument + "\" holds no track point");
    printLine("Conversion completed\n");
    return 0;
}
