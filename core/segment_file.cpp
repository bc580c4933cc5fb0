/*
 * Reads and writes one point buffer as an archive, with the same `serialize` routine and version 1
 * in both directions, so a change to that routine affects both. Archive errors are caught here and
 * become a result or a return value; showing them is left to the caller.
 */
#include "core/segment_file.h"

#include <cstdio>

#include "core/atomic_file.h"
#include "core/messages.h"

std::string segmentSaveFailedText(const std::string& fileName) {
    return "File \"" + fileName + "\" save failed";
}

std::string segmentSaveFailedText(const std::string& fileName, const std::string& reason) {
    std::string text = segmentSaveFailedText(fileName);
    return reason.empty() ? text : text + ": " + reason;
}

std::string segmentLoadFailedText(const std::string& path) {
    return "File \"" + path + "\" load failed";
}

SegmentReadResult readSegmentFile(const std::string& path, Buffer<GPSPoint>& buffer) {
    SegmentReadResult result;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        // The buffer is untouched here and keeps its old points, unlike after an archive error.
        result.error = "cannot open";
        return result;
    }
    result.opened = true;
    // Declared before the archive, which is given a pointer to it, so that it is destroyed after
    // the archive.
    FILEArchiveDataSource source(file);
    RefCounterHolder<ExtendedArchive> archive(new ExtendedArchive);
    try {
        archive->open(&source, true);
        buffer.serialize(*archive, 1);
        archive->close();
        result.ok = true;
    } catch (const ArchiveError& e) {
        result.error = e.what();
        result.offset = e.offset();
        // Points read before the error are dropped, so a damaged file never yields part of a
        // track.
        buffer.clear();
    }
    return result;
}

bool writeSegmentFile(const std::string& path, const Buffer<GPSPoint>& buffer,
                      std::string* reason) {
    AtomicFile out(path);
    FILE* file = out.open();
    if (file == nullptr) {
        if (reason != nullptr)
            *reason = out.errorText();
        return false;
    }
    // The block below ends the archive and its source before `commit` finishes the file.
    bool ok = true;
    {
        FILEArchiveDataSource source(file, false);  // AtomicFile closes the stream
        RefCounterHolder<ExtendedArchive> archive(new ExtendedArchive);
        try {
            archive->open(&source, false);
            // The archive's routines take their values by reference in both directions.
            const_cast<Buffer<GPSPoint>&>(buffer).Buffer<GPSPoint>::serialize(*archive, 1);
            archive->close();
        } catch (const ArchiveError&) {
            ok = false;
        }
    }
    // Called after an archive error too, with false, so the new content does not replace the
    // previous file. The cause comes from `out`, not from the exception.
    if (out.commit(ok))
        return true;
    if (reason != nullptr)
        *reason = out.errorText();
    return false;
}
