/*
 * Writes a buffer to a file while it passes through the chain. `targetFor` works out the path, an
 * empty path or a held filter skips the write, and the observer is told after a successful one.
 */
#include "core/save_gps_segment.h"

#include "core/atomic_file.h"
#include "core/messages.h"
#include "core/segment_file.h"

namespace {
SavedFileObserver& savedFileObserver() {
    static SavedFileObserver observer;
    return observer;
}
}  // namespace

SavedFileObserver setSavedFileObserver(SavedFileObserver observer) {
    SavedFileObserver previous = std::move(savedFileObserver());
    savedFileObserver() = std::move(observer);
    return previous;
}

std::string SaveGPSSegmentFilter::targetFor(const std::string& name) const {
    if (fileName.empty())
        return std::string();
    const bool relative = !isPathSeparator(fileName[0]) &&
                          !(fileName.size() >= 2 && fileName[1] == ':');  // not "C:..."
    const std::string file =
        relative && !baseFolder.empty() ? pathJoin(baseFolder, fileName) : fileName;
    if (!usePathOnly)
        return file;
    // Only the folder of `fileName` counts here: "out/a.seg" and the buffer name "b.seg" give
    // "out/b.seg". Without a folder there is no target.
    std::string directory = pathDirectory(file);
    if (directory.empty())
        return std::string();
    return pathJoin(directory, name);
}

PointBufferHolder SaveGPSSegmentFilter::process(PointBufferHolder input) {
    if (!input)
        return input;
    std::string target = targetFor(bufferName(input.get()));
    if (target.empty() || held)
        return input;
    std::string reason;
    // A failed write is reported but does not stop the chain: the input goes on either way.
    if (!writeSegmentFile(target, *input, &reason))
        showMessage("Error", segmentSaveFailedText(target, reason));
    else if (savedFileObserver())
        savedFileObserver()(target);
    return input;
}
