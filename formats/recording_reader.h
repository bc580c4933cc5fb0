#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "formats/recording.h"

// Reading GPX 1.0/1.1 and TCX files, recognised by their root element, as a
// stream (libexpat, no document tree). A track point is a GPX trkpt (rtept in
// a file without trk) or a TCX Trackpoint with a Position; elevation and time
// are taken when present (a missing elevation is 0, a missing time 0).
// Waypoints, extensions and unknown elements are ignored. Every point is
// projected into GeographicLib's standard grid of the file's first point; the
// projection runs on other cores while the parser reads on.
//
// A file that is not well-formed, has a document type declaration (no DTDs,
// hence no entities of any kind), or holds a number that is not an xsd:decimal,
// a time that is not an xsd:dateTime, a latitude outside ±90, a longitude
// outside ±180 or a point without lat/lon fails with its line and column. A
// file that merely ends early (a recording cut off mid-write) keeps every
// complete point before the cut.

struct RecordingReadOptions {
    // Stops after the first point (enough to know the file's grid).
    bool firstPointOnly = false;
    // Projects on the calling thread only (for the fuzz target and tests).
    bool singleThreaded = false;
};

struct RecordingReadResult {
    enum class Status { Ok, Truncated, Failed };
    Status status = Status::Failed;
    // A failure's reason, or a truncated file's warning, as one line
    // "PATH:LINE:COLUMN: TEXT" ("PATH: TEXT" where there is no position).
    std::string message;
    int64_t line = 0;     // 1-based; 0 when there is no position
    int64_t column = 0;   // 1-based
    Recording recording;  // empty after a failure

    bool ok() const { return status != Status::Failed; }
};

RecordingReadResult readRecording(const std::string& path,
                                  const RecordingReadOptions& options = {});
// The same for a file held in memory; `name` stands for the path in messages.
RecordingReadResult readRecordingFromMemory(const char* data, size_t size, const std::string& name,
                                            const RecordingReadOptions& options = {});

// What a file starts with, to tell GPX/TCX from text logs by content.
enum class FileContent { Xml, NotXml, Unreadable };
// Xml when the first byte after an optional byte order mark and white space is '<'.
FileContent sniffFileContent(const std::string& path);
// Whether the name ends in ".gpx" or ".tcx", in any case.
bool hasRecordingExtension(const std::string& path);
