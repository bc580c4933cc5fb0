#pragma once

// WindowDisplayInterface: the base of the interfaces that draw on a real
// surface, with that surface (DisplaySurface) and the pixel segments they draw.

#include <cstdint>
#include <utility>

#include "app/view_transform.h"
#include "core/gps_point.h"
#include "core/ref_counter.h"
#include "filters/display_interface.h"

// One segment in whole pixels, from (x1, y1) to (x2, y2).
struct PixelSegment {
    int32_t x1 = 0;
    int32_t y1 = 0;
    int32_t x2 = 0;
    int32_t y2 = 0;
};

// Window coordinates of a segment truncated toward zero to pixels. A segment
// whose window coordinates are not finite is dropped (false); one reaching
// beyond the range pixels can be drawn in is cut to that range first.
bool toPixelSegment(double x1, double y1, double x2, double y2, PixelSegment& out);

// Draws in the window of one axis mode and view: the base of the interfaces
// that draw on a real surface (a painter in the desktop program, a recording
// in tests). `drawLine` draws in `currentColour`.
class WindowDisplayInterface : public DisplayInterface<GPSPoint> {
  public:
    WindowDisplayInterface(int mode, const ViewTransform& view, const Rect& clientRect)
        : mode(mode), view(view), clientRect(clientRect) {}

    std::pair<double, double> project(const GPSPoint& point) override {
        auto [x, y] = axisValues(mode, point);
        return view.toWindow(x, y, clientRect.bottom);
    }
    void drawLine(const GPSPoint& a, const GPSPoint& b) override {
        drawColouredLine(a, b, currentColour);
    }
    // Projects both points and draws the segment in pixels, if it can be drawn.
    void drawColouredLine(const GPSPoint& a, const GPSPoint& b, COLORREF colour) override {
        auto [ax, ay] = project(a);
        auto [bx, by] = project(b);
        PixelSegment s;
        if (toPixelSegment(ax, ay, bx, by, s))
            drawPixelSegment(s, colour);
    }
    // A cross centred on a point, each arm `arm` screen pixels long whatever
    // the zoom (times `pixelRatio` device pixels); nothing when the point
    // cannot be placed.
    void drawScreenCross(const GPSPoint& point, int arm, COLORREF colour) {
        auto [x, y] = project(point);
        double a = arm * pixelRatio;
        PixelSegment s;
        if (toPixelSegment(x - a, y, x + a, y, s))
            drawPixelSegment(s, colour);
        if (toPixelSegment(x, y - a, x, y + a, s))
            drawPixelSegment(s, colour);
    }
    // Draws whatever is still held back; called when a picture is complete.
    virtual void finish() {}

    int mode;
    ViewTransform view;
    Rect clientRect;
    COLORREF currentColour = kDefaultLineColour;
    // Device pixels per screen pixel of the surface drawn on.
    double pixelRatio = 1.0;
    // While set, lines are drawn as thin as the device allows (correspondences).
    bool thin = false;

  protected:
    // A solid segment one pixel wide.
    virtual void drawPixelSegment(const PixelSegment& segment, COLORREF colour) = 0;
};

// The device painting draws on: fills rectangles and hands out drawing
// interfaces for one mode and view.
class DisplaySurface {
  public:
    virtual ~DisplaySurface() = default;
    virtual void fillRect(const Rect& rect, COLORREF colour) = 0;
    virtual RefCounterHolder<WindowDisplayInterface> createDisplayInterface(
        int mode, const ViewTransform& view, const Rect& clientRect) = 0;
};
