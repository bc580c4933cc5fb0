#pragma once

// Kept while code written before the split still includes it: CrossInfo is
// in core/cross_info.h, MatchPair in core/match_pair.h.
#include "core/cross_info.h"
#include "core/match_pair.h"
