/*
 * Keeps one fixed colour list and searches it from the front, so the earliest colour not in use is
 * handed out next.
 */
#include "app/track_palette.h"

#include <algorithm>

const std::vector<COLORREF>& trackPalette() {
    static const std::vector<COLORREF> palette = {
        makeColour(0xFF, 0x9F, 0x1C),  // orange
        makeColour(0x4C, 0xC9, 0xF0),  // sky blue
        makeColour(0x80, 0xED, 0x99),  // light green
        makeColour(0xFF, 0x5D, 0x8F),  // rose
        makeColour(0xFF, 0xE0, 0x66),  // yellow
        makeColour(0xB3, 0x88, 0xFF),  // violet
        makeColour(0x2E, 0xC4, 0xB6),  // teal
        makeColour(0x6A, 0x8C, 0xFF),  // blue
    };
    return palette;
}

COLORREF nextTrackColour(const std::vector<COLORREF>& used) {
    const std::vector<COLORREF>& palette = trackPalette();
    for (COLORREF colour : palette)
        if (std::find(used.begin(), used.end(), colour) == used.end())
            return colour;
    // Reached only when `used` holds all eight colours, duplicates counted in its size: 8 entries
    // give index 0, 9 give index 1.
    return palette[used.size() % palette.size()];
}
