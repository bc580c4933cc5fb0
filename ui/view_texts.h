#pragma once

#include <QCoreApplication>
#include <QString>
#include <optional>

#include "app/axis_ticks.h"
#include "core/gps_point.h"

// The texts the view shows: names of the axis modes and of their quantities,
// axis titles with units, legend lines and the status bar's position readout.
class ViewTexts {
    Q_DECLARE_TR_FUNCTIONS(ViewTexts)

  public:
    // What a mode shows, as the mode menu says it: "Východ × sever (půdorys)".
    static QString modeName(int mode);
    // "Východ", "Sever", "Nadmořská výška", "Vzdálenost", "Poměrná vzdálenost".
    static QString quantityName(AxisQuantity quantity);
    // An axis title with its unit: "Východ [km]", "Poměrná vzdálenost [0–1]".
    static QString axisTitle(AxisQuantity quantity, AxisUnit unit);
    // The legend line of a block's merged track.
    static QString mergedTrackLabel(const QString& blockName);
    // The last legend line when not every line fits.
    static QString moreLegendLines(int count);

    // The point under the cursor in `mode` with units; in the plane view the
    // latitude and longitude when `gridEpsg` names a grid, and the distance
    // and bearing from the mark when there is one.
    static QString position(int mode, const GPSPoint& point, const std::optional<GPSPoint>& mark,
                            int gridEpsg);
    // "12.3 m", "4.56 km": a length for a person to read.
    static QString length(double metres);
    // "1 bod", "3 body", "1234 bodů".
    static QString points(size_t count);
};

// The grid bearing (degrees clockwise from grid north, 0 to 360) from `from`
// to `to` in the plane; none when the two are in one place.
std::optional<double> gridBearing(const GPSPoint& from, const GPSPoint& to);
