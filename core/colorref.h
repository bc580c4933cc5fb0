/*
 * Packs three 8-bit channels into one integer and extracts them again by shift and mask.
 */
#pragma once

#include <cstdint>

// Colours are 0x00BBGGRR, as stored in project files.
using COLORREF = uint32_t;

// Each channel is widened before its shift, and red takes the lowest byte: (1, 2, 3) gives
// 0x030201.
constexpr COLORREF makeColour(uint8_t red, uint8_t green, uint8_t blue) {
    return static_cast<COLORREF>(red) | (static_cast<COLORREF>(green) << 8) |
           (static_cast<COLORREF>(blue) << 16);
}
constexpr uint8_t colourRed(COLORREF c) {
    return static_cast<uint8_t>(c & 0xFF);
}
constexpr uint8_t colourGreen(COLORREF c) {
    return static_cast<uint8_t>((c >> 8) & 0xFF);
}
constexpr uint8_t colourBlue(COLORREF c) {
    return static_cast<uint8_t>((c >> 16) & 0xFF);
}

constexpr COLORREF kColourBlack = 0x000000;
constexpr COLORREF kColourWhite = 0xFFFFFF;
