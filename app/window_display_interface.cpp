/*
 * Turns a segment in fractional window coordinates into whole pixels that fit a 32-bit integer.
 * Ends that are not finite are refused first, so the clipping starts from finite numbers. A
 * segment already inside the limit goes straight to the casts, while one reaching beyond it is cut
 * along its own line. The result is written to out only when the function returns true.
 */
#include "app/window_display_interface.h"

#include <cmath>

namespace {
// Far beyond any window, yet well inside the range of a 32-bit coordinate.
constexpr double kPixelLimit = 536870912.0;  // 2^29
}  // namespace

bool toPixelSegment(double x1, double y1, double x2, double y2, PixelSegment& out) {
    if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2))
        return false;
    auto inside = [](double v) { return v >= -kPixelLimit && v <= kPixelLimit; };
    if (!inside(x1) || !inside(y1) || !inside(x2) || !inside(y2)) {
        // Liang-Barsky: keep the part of the segment inside the limit square.
        double t0 = 0.0;
        double t1 = 1.0;
        double dx = x2 - x1;
        double dy = y2 - y1;
        // Edge i holds where p[i] * t <= q[i]. From (0, 0) to (2^30, 0) the right edge gives t =
        // 2^29 / 2^30 = 0.5, so x2 becomes 2^29.
        const double p[4] = {-dx, dx, -dy, dy};
        const double q[4] = {x1 + kPixelLimit, kPixelLimit - x1, y1 + kPixelLimit,
                             kPixelLimit - y1};
        for (int i = 0; i < 4; ++i) {
            // The segment runs parallel to this edge, so it is wholly inside or wholly outside it;
            // dividing would be by zero.
            if (p[i] == 0.0) {
                if (q[i] < 0.0)
                    return false;
                continue;
            }
            double t = q[i] / p[i];
            // A negative p means the segment enters here and can only raise t0; a positive one
            // means it leaves and can only lower t1.
            if (p[i] < 0.0) {
                if (t > t1)
                    return false;
                if (t > t0)
                    t0 = t;
            } else {
                if (t < t0)
                    return false;
                if (t < t1)
                    t1 = t;
            }
        }
        double nx1 = x1 + t0 * dx;
        double ny1 = y1 + t0 * dy;
        double nx2 = x1 + t1 * dx;
        double ny2 = y1 + t1 * dy;
        // Rounding can put a cut end a hair outside the square.
        auto clamp = [](double v) {
            return v < -kPixelLimit ? -kPixelLimit : (v > kPixelLimit ? kPixelLimit : v);
        };
        x1 = clamp(nx1);
        y1 = clamp(ny1);
        x2 = clamp(nx2);
        y2 = clamp(ny2);
    }
    out.x1 = static_cast<int32_t>(x1);
    out.y1 = static_cast<int32_t>(y1);
    out.x2 = static_cast<int32_t>(x2);
    out.y2 = static_cast<int32_t>(y2);
    return true;
}
