#pragma once

#include "core/buffer.h"
#include "core/colorref.h"
#include "filters/display_interface.h"

// The band of a merged track's spread in the plan view: its two edges, each
// point's spread (third reserved double, metres) away from the track on
// either side, across the track's direction there.
void drawSpreadBand(const Buffer<GPSPoint>& merged, DisplayInterface<GPSPoint>& target,
                    COLORREF colour);
