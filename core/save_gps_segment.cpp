#include "core/save_gps_segment.h"

#include "core/atomic_file.h"
#include "core/messages.h"
#include "core/segment_file.h"

std::string SaveGPSSegmentFilter::targetFor(const std::string& name) const {
    if (fileName.empty())
        return std::string();
    if (!usePathOnly)
        return fileName;
    std::string directory = pathDirectory(fileName);
    if (directory.empty())
        return std::string();
    return pathJoin(directory, name);
}

PointBufferHolder SaveGPSSegmentFilter::process(PointBufferHolder input) {
    if (!input)
        return input;
    std::string target = targetFor(bufferName(input.get()));
    if (target.empty())
        return input;
    std::string reason;
    if (!writeSegmentFile(target, *input, &reason))
        showMessage("Error", segmentSaveFailedText(target, reason));
    return input;
}
