/*
 * Turns axis modes, quantities and measured values into the Czech text shown to the user. The
 * small number formatter underlies the metre, kilometre, degree and fraction readouts, so they
 * share one decimal style. The position readout draws on most of the rest: it splits a mode into
 * two quantities, formats both values and, in the plane view alone, appends geographic coordinates
 * and the offset from a mark. No state is kept between calls.
 */
#include "ui/view_texts.h"

#include <cmath>

#include "app/view_transform.h"
#include "core/grid.h"

namespace {
// Printed with a decimal point whatever the desktop's language.
QString number(double value, int decimals) {
    QString text = QString::number(value, 'f', decimals);
    // True when everything after the minus sign is a zero or the point: -0.04 at one decimal gives
    // "-0.0", where two zeros and one point equal the size 4 less 1. "-0.1" fails the test and
    // keeps its sign.
    if (text.startsWith('-') && text.count('0') + text.count('.') == text.size() - 1)
        text.remove(0, 1);  // no "-0.0"
    return text;
}

QString valueText(AxisQuantity quantity, double value) {
    // A fraction has no unit and gets four decimals; other quantities are taken as metres with
    // one.
    if (quantity == AxisQuantity::Fraction)
        return number(value, 4);
    return number(value, 1) + QStringLiteral(" m");
}
}  // namespace

QString ViewTexts::modeName(int mode) {
    switch (mode) {
        case AxisEastNorth:
            return tr("Východ × sever (půdorys)");
        case AxisNorthAltitude:
            return tr("Sever × nadmořská výška");
        case AxisEastAltitude:
            return tr("Východ × nadmořská výška");
        case AxisDistanceNorth:
            return tr("Vzdálenost × sever");
        case AxisDistanceEast:
            return tr("Vzdálenost × východ");
        case AxisDistanceAltitude:
            return tr("Vzdálenost × nadmořská výška");
        case AxisFractionNorth:
            return tr("Poměrná vzdálenost × sever");
        case AxisFractionEast:
            return tr("Poměrná vzdálenost × východ");
        case AxisFractionAltitude:
            return tr("Poměrná vzdálenost × nadmořská výška");
        default:
            return QString();
    }
}

QString ViewTexts::quantityName(AxisQuantity quantity) {
    switch (quantity) {
        case AxisQuantity::East:
            return tr("Východ");
        case AxisQuantity::North:
            return tr("Sever");
        case AxisQuantity::Altitude:
            return tr("Nadmořská výška");
        case AxisQuantity::Distance:
            return tr("Vzdálenost");
        case AxisQuantity::Fraction:
            return tr("Poměrná vzdálenost");
    }
    return QString();
}

QString ViewTexts::axisTitle(AxisQuantity quantity, AxisUnit unit) {
    // The unit argument is ignored here, since a fraction is a bare ratio.
    if (quantity == AxisQuantity::Fraction)
        return quantityName(quantity) + QStringLiteral(" [0–1]");
    return QStringLiteral("%1 [%2]").arg(quantityName(quantity),
                                         QString::fromLatin1(axisUnitSymbol(unit)));
}

QString ViewTexts::mergedTrackLabel(const QString& blockName) {
    if (blockName.isEmpty())
        return tr("Sloučená křivka");
    return tr("Sloučená křivka: %1").arg(blockName);
}

QString ViewTexts::moreLegendLines(int count) {
    return tr("… a další (%1)").arg(count);
}

QString ViewTexts::length(double metres) {
    // The absolute value makes negative lengths switch units at the same size: 9999.0 gives
    // "9999.0 m", 10000.0 gives "10.00 km".
    if (std::fabs(metres) >= 10000.0)
        return number(metres / 1000.0, 2) + QStringLiteral(" km");
    return number(metres, 1) + QStringLiteral(" m");
}

QString ViewTexts::points(size_t count) {
    const QString n = QString::number(count);
    if (count == 1)
        return tr("%1 bod").arg(n);
    // Czech uses one form for 2 to 4 and another for 0 and for 5 upwards, so 22 also takes the
    // last form.
    if (count >= 2 && count <= 4)
        return tr("%1 body").arg(n);
    return tr("%1 bodů").arg(n);
}

std::optional<double> gridBearing(const GPSPoint& from, const GPSPoint& to) {
    double dEast = to.east - from.east;
    double dNorth = to.north - from.north;
    if (dEast == 0.0 && dNorth == 0.0)
        return std::nullopt;
    // East comes first in atan2 so that the angle starts at north and grows clockwise: due east
    // gives 90, due west gives -90, which becomes 270 below.
    double degrees = std::atan2(dEast, dNorth) * 180.0 / M_PI;
    if (degrees < 0.0)
        degrees += 360.0;
    // Rounding can bring a bearing just below 0 up to 360 itself.
    return degrees >= 360.0 ? 0.0 : degrees;
}

QString ViewTexts::position(int mode, const GPSPoint& p, const std::optional<GPSPoint>& mark,
                            int gridEpsg) {
    if (!isValidAxisMode(mode))
        return QString();
    AxisQuantity qx = axisQuantity(mode, false);
    AxisQuantity qy = axisQuantity(mode, true);
    auto [x, y] = axisValues(mode, p);
    QString text = QStringLiteral("%1 %2   %3 %4")
                       .arg(quantityName(qx), valueText(qx, x), quantityName(qy), valueText(qy, y));
    if (mode != AxisEastNorth)
        return text;
    double latitude = 0.0, longitude = 0.0;
    // When the conversion fails, the coordinates are left out and the rest of the text still
    // follows.
    if (grid::isGrid(gridEpsg) && grid::reverse(gridEpsg, p.east, p.north, latitude, longitude)) {
        // The hemisphere is told by the suffix, so the negated value prints without a minus sign.
        QString lat = latitude >= 0.0 ? tr("%1° s. š.").arg(number(latitude, 6))
                                      : tr("%1° j. š.").arg(number(-latitude, 6));
        QString lon = longitude >= 0.0 ? tr("%1° v. d.").arg(number(longitude, 6))
                                       : tr("%1° z. d.").arg(number(-longitude, 6));
        text += QStringLiteral("   ") + lat + QStringLiteral(", ") + lon;
    }
    if (mark) {
        double distance = planarDistance(p, *mark);
        // The mark goes first, because the bearing runs from the mark to the point; swapping them
        // would turn it by 180 degrees.
        std::optional<double> bearing = gridBearing(*mark, p);
        if (bearing)
            text += QStringLiteral("   ") +
                    tr("Od značky %1, azimut %2°").arg(length(distance), number(*bearing, 1));
        else
            text += QStringLiteral("   ") + tr("Na značce");
    }
    return text;
}
