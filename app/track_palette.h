#pragma once

#include <vector>

#include "app/view_transform.h"

// Colours for new tracks: a qualitative palette whose colours differ in hue
// and read well on the black view. None is white, the mark's colour or the
// colour a new block draws its merged track in.
const std::vector<COLORREF>& trackPalette();

// The colour for a track added beside tracks of `used` colours: the first
// palette colour none of them has; when all are taken, the palette goes round
// again by the number of tracks.
COLORREF nextTrackColour(const std::vector<COLORREF>& used);
