/*
 * Offsets each point of a merged track to both sides by its spread, then joins the offset points
 * into two edge lines.
 */
#include "app/spread_band.h"

#include <cmath>
#include <vector>

void drawSpreadBand(const Buffer<GPSPoint>& merged, DisplayInterface<GPSPoint>& target,
                    COLORREF colour) {
    const size_t n = merged.size();
    if (n < 2)
        return;
    std::vector<GPSPoint> left(n), right(n);
    for (size_t k = 0; k < n; ++k) {
        // The direction runs between the two neighbours; an end point stands in for its missing
        // one.
        const GPSPoint& a = merged[k == 0 ? 0 : k - 1];
        const GPSPoint& b = merged[k + 1 < n ? k + 1 : k];
        double dn = b.north - a.north, de = b.east - a.east;
        double length = std::hypot(dn, de);
        double spread = merged[k].reserved[2];
        if (!(length > 0) || !std::isfinite(spread))
            spread = 0.0;
        // Heading north with dn 10, de 0 and spread 2 gives nn 0 and ne 2.
        double nn = spread != 0 ? -de / length * spread : 0.0;
        double ne = spread != 0 ? dn / length * spread : 0.0;
        left[k] = right[k] = merged[k];
        left[k].north += nn;
        left[k].east += ne;
        right[k].north -= nn;
        right[k].east -= ne;
    }
    for (size_t k = 1; k < n; ++k) {
        target.drawColouredLine(left[k - 1], left[k], colour);
        target.drawColouredLine(right[k - 1], right[k], colour);
    }
}
