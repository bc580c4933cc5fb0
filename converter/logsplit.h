#pragma once

#include <string>

// The converter's driver: reads one GPS text log and writes every track
// segment as a segment file next to it.

// The argument without the extension of its last path component; the whole
// argument when that component has no ".".
std::string logsplitBase(const std::string& argument);
// base + "_" + track log name + "_" + n + ".seg".
std::string segmentOutputName(const std::string& base, const std::string& trackLogName, int n);
// Whether a track log name may be used in a file name: it must not name
// another folder ("/", "\\") or be "." or "..".
bool isUsableTrackLogName(const std::string& name);

// The whole program: prints one of its fixed messages and returns the exit
// status (0, or -1 on any failure).
int runLogsplit(int argc, const char* const argv[]);
