#pragma once

#include <string>
#include <vector>

// What one axis of an axis mode shows.
enum class AxisQuantity { East, North, Altitude, Distance, Fraction };

// The quantity on the horizontal (`vertical` false) or vertical axis of a mode;
// East for an invalid mode.
AxisQuantity axisQuantity(int mode, bool vertical);

// The unit tick labels of an axis are written in.
enum class AxisUnit { Metre, Kilometre, None };

// Tick marks of one axis at a readable step: 1, 2 or 5 times a power of ten
// in the unit of the labels.
struct AxisTicks {
    double step = 0.0;           // in data units (metres or a fraction)
    std::vector<double> values;  // ascending, all within the range asked for
    AxisUnit unit = AxisUnit::Metre;
    int decimals = 0;  // decimals of a label in `unit`
};

// The smallest step of 1, 2 or 5 times a power of ten that is at least
// `minStep`; 0 when `minStep` is not a positive finite number.
double niceStep(double minStep);

// Ticks for the data range [lo, hi] drawn over `pixels` pixels, at least
// `minSpacing` pixels apart. Positions switch to kilometres once a step
// reaches 10 m, distances at 100 m; altitude stays in metres; a fraction has
// no unit. An empty or unusable range (not finite, no extent, a step below the
// precision of the values) gives no ticks.
AxisTicks axisTicks(AxisQuantity quantity, double lo, double hi, double pixels, double minSpacing);

// The label of a tick value in the ticks' unit, without the unit: "512.5".
std::string tickLabel(const AxisTicks& ticks, double value);

// The unit's symbol: "m", "km" or "".
const char* axisUnitSymbol(AxisUnit unit);

// A scale bar of a readable length (1, 2 or 5 times a power of ten metres)
// no longer than `maxPixels`.
struct ScaleBar {
    double metres = 0.0;
    double pixels = 0.0;
    std::string label;  // "500 m", "2 km"
};

// The longest readable bar for `pixelsPerMetre` within `maxPixels`; metres 0
// when none fits or the scale is unusable.
ScaleBar scaleBar(double pixelsPerMetre, double maxPixels);
