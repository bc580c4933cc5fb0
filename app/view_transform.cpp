/*
 * Ties each axis mode to its menu entry, rebuilds a point from a mode's two values, and zooms a
 * view about a fixed window position.
 */
#include "app/view_transform.h"

#include <cmath>

namespace {
struct ModeInfo {
    const char* menuText;
    int command;
};
// The command ids skip 32774, the fit command.
constexpr ModeInfo kModes[kAxisModeCount] = {
    {"DxS", 32771}, {"SxV", 32772},  {"DxV", 32773},  {"LxS", 32775},  {"LxD", 32776},
    {"LxV", 32777}, {"NLxS", 32778}, {"NLxD", 32779}, {"NLxV", 32780},
};
}  // namespace

const char* axisModeMenuText(int mode) {
    return isValidAxisMode(mode) ? kModes[mode].menuText : "";
}

int axisModeCommand(int mode) {
    return isValidAxisMode(mode) ? kModes[mode].command : 0;
}

int axisModeOfCommand(int command) {
    for (int m = 0; m < kAxisModeCount; ++m)
        if (kModes[m].command == command)
            return m;
    return -1;
}

// The inverse of axisValues: distance goes straight into the point, while the other values are
// gathered first and set together by setUtm. An invalid mode leaves them all zero.
GPSPoint pointFromAxisValues(int mode, double x, double y) {
    GPSPoint p;
    double north = 0.0;
    double east = 0.0;
    double altitude = 0.0;
    switch (mode) {
        case AxisEastNorth:
            north = y;
            east = x;
            break;
        case AxisNorthAltitude:
            north = x;
            altitude = y;
            break;
        case AxisEastAltitude:
            east = x;
            altitude = y;
            break;
        case AxisDistanceNorth:
        case AxisFractionNorth:
            p.distance = x;
            north = y;
            break;
        case AxisDistanceEast:
        case AxisFractionEast:
            p.distance = x;
            east = y;
            break;
        case AxisDistanceAltitude:
        case AxisFractionAltitude:
            p.distance = x;
            altitude = y;
            break;
        default:
            break;
    }
    p.setUtm(north, east, altitude);
    return p;
}

// Solves (x + offset) * scale = xs for the new offset. With xs 100, scale 2 and offset 0, x is 50;
// scale 4 then gives offset 25 - 50 = -25, and (50 - 25) * 4 is 100 again.
void ViewTransform::rescaleAbout(double xs, double yUp, double newScaleX, double newScaleY) {
    auto [x, y] = fromWindow(xs, yUp);
    auto usable = [](double s) { return s > 0.0 && std::isfinite(s); };
    // The new offset is tested before anything is stored, since a tiny scale can overflow the
    // division. Each axis is accepted or refused on its own.
    if (usable(newScaleX) && std::isfinite(xs / newScaleX - x)) {
        scaleX = newScaleX;
        offsetX = xs / scaleX - x;
    }
    if (usable(newScaleY) && std::isfinite(yUp / newScaleY - y)) {
        scaleY = newScaleY;
        offsetY = yUp / scaleY - y;
    }
    valid = true;
}

double wheelZoomFactor(int angle) {
    // A power makes turns multiply: 240 gives 1.5625, -120 gives 0.8, and equal turns back and
    // forth cancel out.
    return std::pow(kWheelZoomStep, angle / 120.0);
}
