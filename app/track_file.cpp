#include "app/track_file.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "core/gps_point.h"

namespace {

// A segment file starts with an empty class table (0) and the point count.
int segmentFileGrid(FILE* file) {
    uint8_t head[8 + kArchivedPointSize];
    if (std::fread(head, 1, sizeof head, file) != sizeof head)
        return 0;
    int32_t classes, count;
    std::memcpy(&classes, head, 4);
    std::memcpy(&count, head + 4, 4);
    if (classes != 0 || count < 1)
        return 0;
    GPSPoint first;
    decodePoint(head + 8, first);
    return first.grid();
}

}  // namespace

int trackFileGrid(const std::string& path) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return 0;
    int grid = segmentFileGrid(file);
    std::fclose(file);
    return grid;
}
