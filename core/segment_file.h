#pragma once

#include <string>

#include "core/buffer.h"

// Segment files (*.seg): an archive with an empty class table followed by one
// point buffer: the count, then 52 bytes per point. The only thing the two
// programs exchange.

// Result of reading a segment file: an error text and offset when it failed.
struct SegmentReadResult {
    bool ok = false;
    bool opened = false;
    std::string error;
    int64_t offset = -1;
};

// Reads the points of `path` into `buffer` (replacing its points); does not
// recompute or name it and shows no message.
SegmentReadResult readSegmentFile(const std::string& path, Buffer<GPSPoint>& buffer);
// Writes `buffer` to `path` atomically; false when the file could not be
// created or written (the previous file then stays as it was), with the
// system's text for the cause in `reason` when given. No message.
bool writeSegmentFile(const std::string& path, const Buffer<GPSPoint>& buffer,
                      std::string* reason = nullptr);

std::string segmentSaveFailedText(const std::string& fileName);
// The same with the cause after it: "File "NAME" save failed: REASON".
std::string segmentSaveFailedText(const std::string& fileName, const std::string& reason);
std::string segmentLoadFailedText(const std::string& path);
