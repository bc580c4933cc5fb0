#pragma once

#include <cstdint>
#include <string>

#include "core/colorref.h"

// One loaded segment file.
struct TrackRecord {
    int32_t id = 0;
    std::string path;
    COLORREF colour = kColourWhite;
};
