/*
 * Picks readable tick positions and label formats for chart axes, and the length and label of a
 * scale bar. The functions keep no state. `axisTicks` gets its step from `niceStep` and stores
 * step, unit and decimals together, so `tickLabel` needs the same `AxisTicks` the value came from.
 * Unusable input raises no error: it leaves the tick list empty or the bar at zero metres.
 */
#include "app/axis_ticks.h"

#include <cmath>
#include <cstdio>

#include "app/view_transform.h"

namespace {
// More ticks than this on one axis is a range no one can read.
constexpr size_t kMaxTicks = 1000;
// From these steps on, positions (grid coordinates, large numbers) and
// distances are labelled in kilometres.
constexpr double kKilometreStepOfPositions = 10.0;
constexpr double kKilometreStepOfDistances = 100.0;

std::string formatFixed(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    std::string s = text;
    // "-0" and "-0.0" are zero.
    bool zero = s.find_first_not_of("-0.") == std::string::npos;
    if (zero && !s.empty() && s[0] == '-')
        s.erase(0, 1);
    return s;
}

// Decimals that show every multiple of a 1-2-5 step exactly.
int decimalsFor(double step) {
    // Steps of 1 and above are whole numbers, so they need no decimals. Below that, 0.05 gives
    // -log10 = 1.3, rounded up to 2. The 1e-9 stops rounding noise from turning 0.1 into two
    // decimals.
    if (!(step > 0.0) || step >= 1.0)
        return 0;
    return static_cast<int>(std::ceil(-std::log10(step) - 1e-9));
}
}  // namespace

AxisQuantity axisQuantity(int mode, bool vertical) {
    switch (mode) {
        case AxisEastNorth:
            return vertical ? AxisQuantity::North : AxisQuantity::East;
        case AxisNorthAltitude:
            return vertical ? AxisQuantity::Altitude : AxisQuantity::North;
        case AxisEastAltitude:
            return vertical ? AxisQuantity::Altitude : AxisQuantity::East;
        case AxisDistanceNorth:
            return vertical ? AxisQuantity::North : AxisQuantity::Distance;
        case AxisDistanceEast:
            return vertical ? AxisQuantity::East : AxisQuantity::Distance;
        case AxisDistanceAltitude:
            return vertical ? AxisQuantity::Altitude : AxisQuantity::Distance;
        case AxisFractionNorth:
            return vertical ? AxisQuantity::North : AxisQuantity::Fraction;
        case AxisFractionEast:
            return vertical ? AxisQuantity::East : AxisQuantity::Fraction;
        case AxisFractionAltitude:
            return vertical ? AxisQuantity::Altitude : AxisQuantity::Fraction;
        default:
            return AxisQuantity::East;
    }
}

double niceStep(double minStep) {
    // Written as a negated comparison so that NaN is rejected too.
    if (!(minStep > 0.0) || !std::isfinite(minStep))
        return 0.0;
    // The power of ten at or below `minStep`; the first factor that reaches it wins. For 30 the
    // power is 10 and the result 50; for 70 only factor 10 is enough, giving 100.
    double power = std::pow(10.0, std::floor(std::log10(minStep)));
    for (double factor : {1.0, 2.0, 5.0, 10.0}) {
        double step = factor * power;
        // A hair of tolerance: 0.3 / 0.1 must not step over 3.
        if (step >= minStep * (1.0 - 1e-12))
            return step;
    }
    return 10.0 * power;
}

AxisTicks axisTicks(AxisQuantity quantity, double lo, double hi, double pixels, double minSpacing) {
    AxisTicks ticks;
    ticks.unit = quantity == AxisQuantity::Fraction ? AxisUnit::None : AxisUnit::Metre;
    if (!std::isfinite(lo) || !std::isfinite(hi) || !(hi > lo) || !(pixels > 0.0) ||
        !(minSpacing > 0.0))
        return ticks;
    // The data length that `minSpacing` pixels cover, rounded up to a readable step. With 0 to
    // 1000 over 500 pixels and a spacing of 60, that is 120, so the step becomes 200 and ticks
    // stand 100 pixels apart.
    double step = niceStep((hi - lo) * minSpacing / pixels);
    if (!(step > 0.0) || !std::isfinite(step))
        return ticks;
    // A step lost in the values' precision would repeat one label.
    double magnitude = std::max(std::fabs(lo), std::fabs(hi));
    if (step < magnitude * 1e-12)
        return ticks;
    // Tick indices, rounded inwards so that no tick leaves the range: 130 to 1130 at step 200
    // gives indices 1 to 5, values 200 to 1000.
    double first = std::ceil(lo / step);
    double last = std::floor(hi / step);
    if (!(last >= first) || last - first + 1 > static_cast<double>(kMaxTicks))
        return ticks;
    ticks.step = step;
    // Multiplying the index, not adding the step repeatedly, keeps rounding errors from building
    // up along the axis.
    for (double k = first; k <= last; k += 1.0)
        ticks.values.push_back(k * step);
    bool position = quantity == AxisQuantity::East || quantity == AxisQuantity::North;
    double kilometres = position                             ? kKilometreStepOfPositions
                        : quantity == AxisQuantity::Distance ? kKilometreStepOfDistances
                                                             : 0.0;
    double stepInUnit = step;
    if (kilometres > 0.0 && step >= kilometres) {
        ticks.unit = AxisUnit::Kilometre;
        // Only the labels change unit; `values` and `step` stay in metres. Decimals must follow
        // the converted step: 20 m is 0.02 km and needs two.
        stepInUnit = step / 1000.0;
    }
    ticks.decimals = decimalsFor(stepInUnit);
    return ticks;
}

std::string tickLabel(const AxisTicks& ticks, double value) {
    double shown = ticks.unit == AxisUnit::Kilometre ? value / 1000.0 : value;
    return formatFixed(shown, ticks.decimals);
}

const char* axisUnitSymbol(AxisUnit unit) {
    switch (unit) {
        case AxisUnit::Metre:
            return "m";
        case AxisUnit::Kilometre:
            return "km";
        case AxisUnit::None:
            break;
    }
    return "";
}

ScaleBar scaleBar(double pixelsPerMetre, double maxPixels) {
    ScaleBar bar;
    if (!(pixelsPerMetre > 0.0) || !std::isfinite(pixelsPerMetre) || !(maxPixels >= 1.0))
        return bar;
    double longest = maxPixels / pixelsPerMetre;
    if (!std::isfinite(longest))
        return bar;
    // Factors run downwards, so the first that fits is the longest bar. At 0.3 pixels per metre
    // and 100 pixels, `longest` is 333 m: 500 is too long, 200 fits and takes 60 pixels.
    double power = std::pow(10.0, std::floor(std::log10(longest)));
    double metres = power;
    for (double factor : {5.0, 2.0, 1.0}) {
        if (factor * power <= longest * (1.0 + 1e-12)) {
            metres = factor * power;
            break;
        }
    }
    bar.metres = metres;
    bar.pixels = metres * pixelsPerMetre;
    if (metres >= 1000.0)
        bar.label = formatFixed(metres / 1000.0, decimalsFor(metres / 1000.0)) + " km";
    else
        bar.label = formatFixed(metres, decimalsFor(metres)) + " m";
    return bar;
}
