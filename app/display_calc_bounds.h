#pragma once

#include <utility>

#include "core/colorref.h"
#include "core/gps_point.h"
#include "filters/display_interface.h"

// Collects the bounds of everything drawn on it instead of drawing.
class Display_CalcBounds : public DisplayInterface<GPSPoint> {
  public:
    Display_CalcBounds();

    std::pair<double, double> project(const GPSPoint&) override { return {0.0, 0.0}; }
    void drawLine(const GPSPoint& a, const GPSPoint& b) override;
    void drawColouredLine(const GPSPoint& a, const GPSPoint& b, COLORREF) override {
        drawLine(a, b);
    }

    // Each of north, east, altitude on its own; distance together with the
    // totalDistance of the point that supplied it, so that the normalised
    // modes project the bounds correctly.
    GPSPoint minimum;
    GPSPoint maximum;
};
