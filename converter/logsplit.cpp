/*
 * Turns each GPS recording named on the command line into one file per track segment. All
 * arguments are parsed before the first conversion starts, then the content of each input decides
 * between the XML route and the text log route. Both routes read the whole input first, build each
 * output name from the input's base name, the track name and a counter that starts at 0, and move
 * the points into a short-lived buffer for writing. A failed write fails its input but not the
 * segments after it, and a failed input does not stop the next one.
 */
#include "converter/logsplit.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <set>

#include "converter/gps_file.h"
#include "core/atomic_file.h"
#include "core/messages.h"
#include "core/save_gps_segment.h"
#include "core/segment_file.h"
#include "formats/recording_reader.h"

#ifndef PATHWEAVE_VERSION
// Has to be a string literal, since the --version text joins it to its neighbours at compile time.
#define PATHWEAVE_VERSION "unknown"
#endif

// Cuts at the last dot only when it lies in the last path component. In "logs.d/ride" the dot is
// at 4 and the component starts at 7, so the argument stays whole; "a/b.c.txt" gives "a/b.c".
std::string logsplitBase(const std::string& argument) {
    size_t componentStart = argument.find_last_of("/\\");
    componentStart = componentStart == std::string::npos ? 0 : componentStart + 1;
    size_t dot = argument.rfind('.');
    if (dot == std::string::npos || dot < componentStart)
        return argument;
    return argument.substr(0, dot);
}

// Base "ride", name "Run" and n = 0 give "ride_Run_0.seg"; an empty name leaves two underscores in
// a row.
std::string segmentOutputName(const std::string& base, const std::string& trackLogName, int n) {
    char number[32];
    std::snprintf(number, sizeof number, "_%d.seg", n);
    return base + "_" + trackLogName + number;
}

// Refuses a name instead of altering it, unlike fileNameSafe; an empty name passes.
bool isUsableTrackLogName(const std::string& name) {
    return name.find_first_of("/\\") == std::string::npos && name != "." && name != "..";
}

std::string fileNameSafe(const std::string& name) {
    std::string safe = name;
    for (char& c : safe) {
        // Without the unsigned type, a signed char from 0x80 up would be negative, pass the < 0x20
        // test and turn UTF-8 letters into underscores.
        unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F || std::strchr("/\\:*?\"<>|", c) != nullptr)
            c = '_';
    }
    return safe;
}

// Keeps the input order, so result[i] belongs to names[i]. "Run", "Run", "Run_2" become "Run",
// "Run_2", "Run_2_2", and an empty name at index 2 starts out as "track3".
std::vector<std::string> recordingTrackNames(const std::vector<std::string>& names) {
    std::vector<std::string> result;
    std::set<std::string> used;
    for (size_t i = 0; i < names.size(); ++i) {
        std::string base = fileNameSafe(names[i]);
        if (base.empty())
            base = "track" + std::to_string(i + 1);
        std::string name = base;
        // Each suffixed candidate is tested as well, because an earlier track may already hold it.
        for (int k = 2; used.count(name) != 0; ++k)
            name = base + "_" + std::to_string(k);
        used.insert(name);
        result.push_back(name);
    }
    return result;
}

namespace {

// Adds no line feed of its own. The flush keeps these lines in order with messages on standard
// error when stdout is buffered.
void printLine(const char* text) {
    std::fputs(text, stdout);
    std::fflush(stdout);
}

// "File "NAME" line N: WHAT" for a read that failed at a known line.
std::string readFailureText(const std::string& path, const GPSFile& file) {
    // A file that could not be opened leaves errorLine at 0, so the line part is left out: File
    // "a.txt": cannot open the file.
    std::string text = "File \"" + path + "\"";
    if (file.errorLine > 0)
        text += " line " + std::to_string(file.errorLine);
    if (!file.errorText.empty())
        text += ": " + file.errorText;
    return text;
}

std::string noPointText(const std::string& path) {
    return "File \"" + path + "\" holds no track point";
}

const char* const kUsage = "logsplit gpsdatafile.txt";

const char* const kHelp =
    "Usage: logsplit FILE...\n"
    "Converts GPS recordings into segment files (*.seg) next to each FILE:\n"
    "one file BASE_NAME_K.seg per track segment, K counted within each track.\n"
    "FILE is a GPS text log, or a GPX (1.0, 1.1) or TCX file (told by its content).\n"
    "Each FILE is converted in turn as if alone; the exit status is 0 when every\n"
    "one was converted, 255 otherwise. Details of failures go to standard error.\n"
    "\n"
    "  --help     print this text and exit\n"
    "  --version  print the version and exit\n";

// The segment file of each GPX trkseg/rte or TCX Track, named after its
// track; nothing is written when the file cannot be read.
bool convertRecording(const std::string& path) {
    RecordingReadResult read = readRecording(path);
    if (!read.ok()) {
        showMessage("Error", read.message);
        printLine("File read or parsing failed\n");
        return false;
    }
    // A truncated recording that got past ok() only draws a warning; the part that was read is
    // still converted.
    if (read.status == RecordingReadResult::Status::Truncated)
        showMessage("Warning", read.message);
    Recording& recording = read.recording;
    std::vector<std::string> names;
    for (const RecordedTrack& track : recording.tracks)
        names.push_back(track.name);
    names = recordingTrackNames(names);

    const std::string base = logsplitBase(path);
    // Taken before the loop, because moveFront takes the points out of the recording.
    const size_t points = recording.points.size();
    int failures = 0;
    for (size_t t = 0; t < recording.tracks.size(); ++t) {
        int counter = 0;
        // The points of all tracks form one sequence, so the sizes must be used up in this order,
        // and a segment's points are taken even if its write then fails.
        for (size_t size : recording.tracks[t].segmentSizes) {
            std::string outputName = segmentOutputName(base, names[t], counter++);
            GPSPointBuffer buffer;
            buffer.addRef();  // a local object: no holder may delete it
            // Handed on block by block, so that the points are never held twice.
            recording.points.moveFront(size, buffer.elements);
            std::string reason;
            if (!writeSegmentFile(outputName, buffer, &reason)) {
                showMessage("Error", segmentSaveFailedText(
                                         outputName, reason.empty() ? "write error" : reason));
                ++failures;
            }
        }
    }
    if (failures > 0) {
        printLine("Conversion failed\n");
        return false;
    }
    if (points == 0)
        showMessage("Warning", noPointText(path));
    printLine("Conversion completed\n");
    return true;
}

// One text log, as the program has always converted it.
bool convertTextLog(const std::string& argument) {
    GPSFile file;
    file.addRef();  // a local object: no holder may delete it
    if (file.read(argument) != GPSFile::ReadOk) {
        showMessage("Error", readFailureText(argument, file));
        printLine("File read or parsing failed\n");
        return false;
    }
    const std::string base = logsplitBase(argument);
    size_t points = 0;
    int failures = 0;
    try {
        for (auto& log : file.trackLogs) {
            int counter = 0;
            for (auto& segment : log->segments) {
                std::string outputName = segmentOutputName(base, log->name, counter);
                // Has to come before moveInto, which empties the segment.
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
                    // From here an empty reason means success, so a failed write that gave no
                    // reason needs a text of its own.
                    if (writeSegmentFile(outputName, buffer, &reason))
                        reason.clear();
                    else if (reason.empty())
                        reason = "write error";
                }
                if (!reason.empty()) {
                    showMessage("Error", segmentSaveFailedText(outputName, reason));
                    ++failures;
                }
                // Advances after a failure too, so later segments keep their numbers: if 1 fails,
                // the next is still 2.
                ++counter;
            }
            // Lets go of this log's segments before the next log is converted.
            log->segments.clear();
        }
    } catch (...) {
        // Segment files finished before the exception stay on disk.
        printLine("Conversion failed\n");
        return false;
    }
    // A segment file that could not be written is lost output: never report
    // that as a completed conversion.
    if (failures > 0) {
        printLine("Conversion failed\n");
        return false;
    }
    if (points == 0)
        showMessage("Warning", noPointText(argument));
    printLine("Conversion completed\n");
    return true;
}

// A file is told by its content: XML is a recording, anything else a text log,
// unless its name says it is a recording.
bool convertFile(const std::string& path) {
    FileContent content = sniffFileContent(path);
    if (content == FileContent::Xml) {
        try {
            return convertRecording(path);
        } catch (const std::bad_alloc&) {
            // As for a text log: too large to hold, nothing is reported as done.
            showMessage("Error", "File \"" + path + "\": not enough memory");
            printLine("Conversion failed\n");
            return false;
        }
    }
    // Read here just for the reader's message; the result is false whatever the status. Any other
    // outcome goes to the text log route, which reports a failed open itself.
    if (content == FileContent::NotXml && hasRecordingExtension(path)) {
        RecordingReadResult read = readRecording(path);
        showMessage("Error", read.message);
        printLine("File read or parsing failed\n");
        return false;
    }
    return convertTextLog(path);
}

}  // namespace

int runLogsplit(int argc, const char* const argv[]) {
    if (argc < 2) {
        printLine(kUsage);
        return -1;
    }
    std::vector<std::string> files;
    bool optionsEnd = false;
    for (int i = 1; i < argc; ++i) {
        std::string argument = argv[i];
        // A lone "-" or an option with one dash counts as a file name. After "--" everything does,
        // so "-- --help" converts a file called "--help".
        if (optionsEnd || argument.size() < 2 || argument.compare(0, 2, "--") != 0) {
            files.push_back(argument);
        } else if (argument == "--") {
            optionsEnd = true;
        } else if (argument == "--help") {
            printLine(kHelp);
            // Returns at once, even if files were named earlier; none of them has been converted
            // yet.
            return 0;
        } else if (argument == "--version") {
            printLine("logsplit " PATHWEAVE_VERSION "\n");
            return 0;
        } else {
            showMessage("Error", "unknown option " + argument + " (see logsplit --help)");
            printLine(kUsage);
            return -1;
        }
    }
    if (files.empty()) {
        printLine(kUsage);
        return -1;
    }
    bool allConverted = true;
    // convertFile stands on the left of && so that it runs for every file; the other way round,
    // the first failure would skip the rest.
    for (const std::string& file : files)
        allConverted = convertFile(file) && allConverted;
    // As an exit status, -1 cut to eight bits is the 255 that the help text promises.
    return allConverted ? 0 : -1;
}
