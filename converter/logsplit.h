#pragma once

#include <string>
#include <vector>

// The converter's driver: reads GPS text logs and GPX/TCX files and writes
// every track segment as a segment file next to its input.

// The argument without the extension of its last path component; the whole
// argument when that component has no ".".
std::string logsplitBase(const std::string& argument);
// base + "_" + track log name + "_" + n + ".seg".
std::string segmentOutputName(const std::string& base, const std::string& trackLogName, int n);
// Whether a track log name may be used in a file name: it must not name
// another folder ("/", "\\") or be "." or "..".
bool isUsableTrackLogName(const std::string& name);

// A GPX/TCX track name as part of a file name: every character that a file
// name cannot safely hold (path separators, control characters, :*?"<>|) becomes '_'.
std::string fileNameSafe(const std::string& name);
// The names the tracks of one recording give their files, in order: made
// file-name safe, "trackN" for an empty one (N its position from 1), and "_2",
// "_3" … appended to a name already taken in the file.
std::vector<std::string> recordingTrackNames(const std::vector<std::string>& names);

// The whole program: converts each file named on the command line in turn
// (text logs, GPX, TCX), prints the fixed messages of each, and returns the
// exit status (0, or -1 when any file failed). --help and --version print
// and return 0; no file prints the usage and returns -1.
int runLogsplit(int argc, const char* const argv[]);
