#pragma once

#include <utility>

#include "core/colorref.h"
#include "core/gps_point.h"
#include "core/ref_counter.h"

// Everything the program draws goes through a display interface: the window
// position of a point and segments between two points.
template <class T>
class DisplayInterface : public RefCounter {
  public:
    ~DisplayInterface() override = default;

    virtual std::pair<double, double> project(const T& point) = 0;
    // A segment in the interface's current colour.
    virtual void drawLine(const T& a, const T& b) = 0;
    virtual void drawColouredLine(const T& a, const T& b, COLORREF colour) = 0;
};

using GPSDisplayInterface = DisplayInterface<GPSPoint>;
