// Reads arbitrary bytes as a GPS text log, from memory.

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "converter/gps_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    FILE* stream = fmemopen(const_cast<uint8_t*>(data), size, "r");
    if (stream == nullptr)
        return 0;
    GPSFile file;
    file.addRef();
    int32_t result = file.read(stream, "memory");
    std::fclose(stream);
    if (result == 0) {
        // Walk the tree as the driver does.
        size_t points = 0;
        for (auto& log : file.trackLogs)
            for (auto& segment : log->segments)
                for (size_t i = 0; i < segment->points.size(); ++i)
                    points += segment->points[i].kind == GPSPoint::KindUtm;
        (void)points;
    }
    return 0;
}
