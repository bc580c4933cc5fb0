#pragma once

#include <cstddef>
#include <vector>

#include "core/buffer.h"
#include "matching/positional_matching.h"

// The recording that agrees best with the others, as the skeleton of a merge:
// each recording is matched against every other one, and scores the median
// distance of its matched points plus the gate for the share of its points no
// other recording confirms. The lowest score wins; a poor receiver or one that
// took another street scores high. Returns 0 for fewer than two recordings.
size_t choosePrimary(const std::vector<const Buffer<GPSPoint>*>& recordings,
                     const positional::Parameters& parameters);
