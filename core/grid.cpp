/*
 * Converts positions between latitude/longitude and the planar metres of a grid given by its EPSG
 * code. zoneOf splits the code into zone and hemisphere, which forward and reverse use to pick a
 * projection and its false origin. transfer chains the two, going through latitude and longitude.
 * Zone 0 means a polar grid in all of these steps.
 */
#include "core/grid.h"

#include <GeographicLib/Math.hpp>
#include <GeographicLib/PolarStereographic.hpp>
#include <GeographicLib/TransverseMercator.hpp>
#include <GeographicLib/UTMUPS.hpp>

#include <cmath>

namespace grid {
namespace {

constexpr int kUtmNorthBase = 32600;
constexpr int kUtmSouthBase = 32700;
constexpr double kUtmFalseEasting = 500e3;
constexpr double kUtmSouthFalseNorthing = 10000e3;
constexpr double kUpsFalseOrigin = 2000e3;
// Farther from its central meridian the transverse Mercator series is no
// longer a projection (GeographicLib's own UTM limit).
constexpr double kMaxUtmLongitudeOffset = 60.0;

// Zones are 6 degrees wide, counted eastwards from -180: zone 33 gives 6 * 33 - 183 = 15.
double centralMeridian(int zone) {
    return 6.0 * zone - 183.0;
}

}  // namespace

int epsgCode(int zone, bool north) {
    if (zone == 0)
        return north ? kUpsNorth : kUpsSouth;
    if (zone < 1 || zone > 60)
        return kUnknown;
    return (north ? kUtmNorthBase : kUtmSouthBase) + zone;
}

bool zoneOf(int epsg, int& zone, bool& north) {
    if (epsg == kUpsNorth || epsg == kUpsSouth) {
        zone = 0;
        north = epsg == kUpsNorth;
        return true;
    }
    // The base itself is excluded because it would decode to zone 0, which is reserved for the
    // polar grids.
    if (epsg > kUtmNorthBase && epsg <= kUtmNorthBase + 60) {
        zone = epsg - kUtmNorthBase;
        north = true;
        return true;
    }
    if (epsg > kUtmSouthBase && epsg <= kUtmSouthBase + 60) {
        zone = epsg - kUtmSouthBase;
        north = false;
        return true;
    }
    return false;
}

bool isGrid(int epsg) {
    int zone;
    bool north;
    return zoneOf(epsg, zone, north);
}

int fromStoredValue(double value) {
    // The negated test also rejects NaN, and it must come before the cast, which is undefined for
    // values an int cannot hold.
    if (!(value >= kUtmNorthBase && value <= kUpsSouth))
        return kUnknown;
    int code = static_cast<int>(value);
    // A fraction fails the comparison: 32633.5 truncates to 32633, which differs, so the result is
    // 0.
    return code == value && isGrid(code) ? code : kUnknown;
}

std::string name(int epsg) {
    int zone;
    bool north;
    if (!zoneOf(epsg, zone, north))
        return "";
    if (zone == 0)
        return north ? "UPS N" : "UPS S";
    return std::to_string(zone) + (north ? "N" : "S");
}

bool parseZone(const std::string& text, int& epsg) {
    // One or two digits and a letter; "5n" gives 32605.
    if (text.size() < 2 || text.size() > 3)
        return false;
    int zone = 0;
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        zone = zone * 10 + (text[i] - '0');
    }
    char hemisphere = text.back();
    if (zone < 1 || zone > 60)
        return false;
    if (hemisphere == 'N' || hemisphere == 'n')
        epsg = epsgCode(zone, true);
    else if (hemisphere == 'S' || hemisphere == 's')
        epsg = epsgCode(zone, false);
    else
        return false;
    return true;
}

int standardGrid(double latitude, double longitude) {
    // Written as a negation so that a NaN latitude is rejected too.
    if (!(std::abs(latitude) <= 90.0) || !std::isfinite(longitude))
        return kUnknown;
    try {
        int zone = GeographicLib::UTMUPS::StandardZone(latitude, longitude);
        // GeographicLib's hemisphere rule: -0 is south.
        return epsgCode(zone, !std::signbit(latitude));
    } catch (const GeographicLib::GeographicErr&) {
        return kUnknown;
    }
}

bool inReach(int epsg, double latitude, double longitude) {
    int zone;
    bool north;
    if (!zoneOf(epsg, zone, north) || !(std::abs(latitude) <= 90.0) || !std::isfinite(longitude))
        return false;
    // The other pole's stereographic projection would put the point there.
    if (zone == 0)
        return north ? latitude >= 0.0 : latitude <= 0.0;
    // Called for every point read: plain arithmetic instead of a remainder.
    double offset = std::fmod(longitude, 360.0) - centralMeridian(zone);
    // The offset lies between -537 and 537 here, so a single turn brings it into [-180, 180]. In
    // zone 1 (meridian -177), longitude 179 gives 356, then -4.
    if (offset > 180.0)
        offset -= 360.0;
    else if (offset < -180.0)
        offset += 360.0;
    return std::abs(offset) <= kMaxUtmLongitudeOffset;
}

bool forward(int epsg, double latitude, double longitude, double& easting, double& northing) {
    int zone = 0;
    bool north = true;
    // inReach has already refused unknown codes; zoneOf is called again to fill in zone and north.
    if (!inReach(epsg, latitude, longitude) || !zoneOf(epsg, zone, north))
        return false;
    double x, y;
    if (zone == 0) {
        GeographicLib::PolarStereographic::UPS().Forward(north, latitude, longitude, x, y);
        x += kUpsFalseOrigin;
        y += kUpsFalseOrigin;
    } else {
        double lon0 = centralMeridian(zone);
        GeographicLib::TransverseMercator::UTM().Forward(lon0, latitude, longitude, x, y);
        x += kUtmFalseEasting;
        if (!north)
            y += kUtmSouthFalseNorthing;
    }
    // The results stay in locals until this check passes, so a failure leaves the caller's values
    // unchanged.
    if (!std::isfinite(x) || !std::isfinite(y))
        return false;
    easting = x;
    northing = y;
    return true;
}

bool reverse(int epsg, double easting, double northing, double& latitude, double& longitude) {
    int zone;
    bool north;
    if (!zoneOf(epsg, zone, north) || !std::isfinite(easting) || !std::isfinite(northing))
        return false;
    double lat, lon;
    if (zone == 0) {
        GeographicLib::PolarStereographic::UPS().Reverse(north, easting - kUpsFalseOrigin,
                                                         northing - kUpsFalseOrigin, lat, lon);
    } else {
        // Undoes the southern offset: a northing of 9,000,000 becomes -1,000,000, which is south
        // of the equator.
        double y = north ? northing : northing - kUtmSouthFalseNorthing;
        GeographicLib::TransverseMercator::UTM().Reverse(centralMeridian(zone),
                                                         easting - kUtmFalseEasting, y, lat, lon);
    }
    if (!std::isfinite(lat) || !std::isfinite(lon))
        return false;
    latitude = lat;
    longitude = lon;
    return true;
}

bool transfer(int fromEpsg, int toEpsg, double& easting, double& northing) {
    if (!isGrid(fromEpsg) || !isGrid(toEpsg))
        return false;
    // Returning early keeps the coordinates bit for bit, without rounding from a round trip.
    if (fromEpsg == toEpsg)
        return true;
    double latitude, longitude;
    // reverse takes the coordinates by value and forward writes them only on success, so using the
    // same variables for input and output is sound even when either step fails.
    return reverse(fromEpsg, easting, northing, latitude, longitude) &&
           forward(toEpsg, latitude, longitude, easting, northing);
}

}  // namespace grid
