/*
 * Checks the projection between latitude and longitude and the UTM and UPS planes, where an EPSG
 * code names the grid and 0 means none. Results are compared with fixed reference values, with
 * GeographicLib on random positions, and with themselves after a trip to the plane and back.
 * Further tests move plane coordinates between grids, turn codes into zones and names, and parse
 * zone text. The last two cover refused input, which must leave the outputs untouched, and the
 * grid and time that GPSPoint keeps in its reserved doubles.
 */
#include "core/grid.h"

#include <gtest/gtest.h>
#include <GeographicLib/UTMUPS.hpp>

#include <cmath>
#include <limits>
#include <random>

#include "core/gps_point.h"

namespace {

// Reference values from GeographicLib's GeoConvert (-u -p 4, -z to force a zone).
struct ForwardCase {
    const char* where;
    double latitude, longitude;
    int epsg;  // 0: the standard grid of the position
    int expectedEpsg;
    double easting, northing;
};

// Several rows differ from the plain rule of six-degree zones. At 60 N 4 E that rule gives zone
// 31, but the Norway exception makes it 32; at 78 N 10 E it gives 32, but Svalbard uses 33. The
// last row forces a point near 2 E into zone 32, whose central meridian is 9 E, so its easting
// falls far below the 500000 of that meridian.
const ForwardCase kForwardCases[] = {
    {"Saclay plateau", 48.7038, 2.2289, 0, 32631, 443266.3365, 5394816.3159},
    {"Cape Town, south", -33.9249, 18.4241, 0, 32734, 261881.5985, 6243182.3545},
    {"85 N is UPS north", 85, 10, 0, 32661, 2096454.1638, 1452981.2545},
    {"85 S is UPS south", -85, 0, 0, 32761, 2000000.0000, 2555457.3914},
    {"Norway exception", 60, 4, 0, 32632, 221288.7702, 6661953.0405},
    {"Svalbard exception", 78, 10, 0, 32633, 384085.4751, 8663320.2014},
    {"just north of the equator", 0.5, 0, 0, 32631, 166034.0983, 55341.3882},
    {"Slovenia", 45.77, 14.35, 0, 32633, 449460.8904, 5068698.8506},
    {"forced into the next zone", 48.7038, 2.2289, 32632, 32632, 1965.1785, 5416687.7322},
};

TEST(Grid, ForwardMatchesReferenceAndReverseComesBack) {
    for (const auto& c : kForwardCases) {
        SCOPED_TRACE(c.where);
        int epsg = c.epsg ? c.epsg : grid::standardGrid(c.latitude, c.longitude);
        EXPECT_EQ(epsg, c.expectedEpsg);
        double e = 0, n = 0;
        ASSERT_TRUE(grid::forward(epsg, c.latitude, c.longitude, e, n));
        // The reference values have four decimals, so a tighter tolerance would test their
        // rounding.
        EXPECT_NEAR(e, c.easting, 1e-4);
        EXPECT_NEAR(n, c.northing, 1e-4);
        double lat = 0, lon = 0;
        ASSERT_TRUE(grid::reverse(epsg, e, n, lat, lon));
        // Back in the plane the difference is well below a millimetre.
        double e2 = 0, n2 = 0;
        // Projecting the reversed position again gives an error in metres. A difference in degrees
        // of longitude would mean less and less distance towards the poles.
        ASSERT_TRUE(grid::forward(epsg, lat, lon, e2, n2));
        EXPECT_LT(std::hypot(e2 - e, n2 - n), 1e-3);
        EXPECT_NEAR(lat, c.latitude, 1e-9);
        EXPECT_NEAR(lon, c.longitude, 1e-9);
    }
}

// The grid's own formulas give what GeographicLib's UTM/UPS conversion gives
// in the standard zone, everywhere on the globe.
TEST(Grid, StandardGridAndForwardAgreeWithGeographicLibsConversion) {
    // The fixed seed repeats the same positions on every run with the same standard library, so a
    // failure can be reproduced.
    std::mt19937 random(20221109);
    std::uniform_real_distribution<double> latitudes(-90.0, 90.0), longitudes(-180.0, 180.0);
    for (int i = 0; i < 20000; ++i) {
        double lat = latitudes(random), lon = longitudes(random);
        int zone;
        bool north;
        double x, y;
        // GeographicLib picks the standard zone itself and reports zone 0 for UPS, which epsgCode
        // turns into 32661 or 32761.
        GeographicLib::UTMUPS::Forward(lat, lon, zone, north, x, y);
        int epsg = grid::standardGrid(lat, lon);
        ASSERT_EQ(epsg, grid::epsgCode(zone, north)) << lat << " " << lon;
        double e, n;
        ASSERT_TRUE(grid::forward(epsg, lat, lon, e, n));
        ASSERT_NEAR(e, x, 1e-6) << lat << " " << lon;
        ASSERT_NEAR(n, y, 1e-6) << lat << " " << lon;
    }
}

// A track keeps the grid of its first point; these cross into another zone,
// the other hemisphere, or run near the pole, and come back where they were.
TEST(Grid, TracksOutsideTheirGridRoundTripWithinAMillimetre) {
    struct Track {
        const char* what;
        double lat0, lon0, dLat, dLon;
    };
    // Each track takes 1000 steps from its start and stays in the grid of its first point. The
    // date line track runs from 179.9 to 179.9 + 999 * 0.002 = 181.898 E, which is -178.102, but
    // is still projected in zone 60.
    const Track tracks[] = {
        {"across the 2/3 zone boundary at 5 E", 45.0, 4.9, 0.0, 0.001},
        {"south across the equator", 0.05, 33.0, -0.001, 0.0},
        {"south of the equator", -23.5, -46.6, 0.0005, 0.0005},
        {"at 85 N around the meridians", 85.0, 170.0, 0.0, 0.02},
        {"UPS north to 83.9 N", 84.1, 20.0, -0.0002, 0.0},
        {"date line, zone 60 into zone 1", -16.0, 179.9, 0.0, 0.002},
    };
    for (const auto& t : tracks) {
        SCOPED_TRACE(t.what);
        int epsg = grid::standardGrid(t.lat0, t.lon0);
        ASSERT_NE(epsg, 0);
        for (int i = 0; i < 1000; ++i) {
            double lat = t.lat0 + i * t.dLat, lon = t.lon0 + i * t.dLon;
            // Keeps the longitude below 180 once a track has passed the date line.
            if (lon >= 180)
                lon -= 360;
            double e, n, lat2, lon2, e2, n2;
            ASSERT_TRUE(grid::forward(epsg, lat, lon, e, n)) << i;
            ASSERT_TRUE(grid::reverse(epsg, e, n, lat2, lon2)) << i;
            ASSERT_TRUE(grid::forward(epsg, lat2, lon2, e2, n2)) << i;
            ASSERT_LT(std::hypot(e2 - e, n2 - n), 1e-3) << i;
            ASSERT_NEAR(lat2, lat, 1e-8) << i;
            // The same meridian may come back as 180.5 or as -179.5. The remainder folds a
            // difference of 360 to 0, where a plain subtraction would fail.
            ASSERT_NEAR(std::remainder(lon2 - lon, 360.0), 0.0, 1e-8) << i;
        }
    }
}

TEST(Grid, TransferAgreesWithProjectingIntoTheTargetGrid) {
    struct Case {
        double latitude, longitude;
        int from, to;
    };
    // In the hemisphere case the zone stays the same, but southern grids add 10000000 to the
    // northing. A point at 0.01 N has a northing of about 1105 in 32632 and about 10001105 in
    // 32732.
    const Case cases[] = {
        {48.7, 5.9, 32631, 32632},   // zone boundary at 6 E
        {0.01, 10.0, 32632, 32732},  // hemisphere change
        {83.5, 15.0, 32633, grid::kUpsNorth},
        {-81.0, 100.0, 32747, 32761},
        {51.0, 0.0, 32631, 32631},  // same grid: unchanged
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(grid::name(c.from) + " -> " + grid::name(c.to));
        double e, n, eTo, nTo;
        ASSERT_TRUE(grid::forward(c.from, c.latitude, c.longitude, e, n));
        ASSERT_TRUE(grid::forward(c.to, c.latitude, c.longitude, eTo, nTo));
        // transfer overwrites e and n in place, so the expected values have to come from a
        // separate projection into the target grid.
        ASSERT_TRUE(grid::transfer(c.from, c.to, e, n));
        EXPECT_LT(std::hypot(e - eTo, n - nTo), 1e-3);
    }
}

TEST(Grid, CodesNamesAndZonesFromTheCommandLine) {
    EXPECT_EQ(grid::epsgCode(1, true), 32601);
    EXPECT_EQ(grid::epsgCode(60, false), 32760);
    // Zone 0 stands for UPS and takes the number after zone 60 in each hemisphere. Zone 61 must be
    // refused, because 32600 + 61 would be the code of UPS north.
    EXPECT_EQ(grid::epsgCode(0, true), 32661);
    EXPECT_EQ(grid::epsgCode(0, false), 32761);
    EXPECT_EQ(grid::epsgCode(61, true), 0);
    EXPECT_EQ(grid::epsgCode(-1, true), 0);
    // Most of these lie just outside the two valid ranges, 32601 to 32661 and 32701 to 32761.
    for (int code : {0, 32600, 32662, 32700, 32762, 4326, -32633})
        EXPECT_FALSE(grid::isGrid(code)) << code;
    int zone = -1;
    bool north = false;
    ASSERT_TRUE(grid::zoneOf(32733, zone, north));
    EXPECT_EQ(zone, 33);
    EXPECT_FALSE(north);

    struct Row {
        const char* text;
        int epsg;  // 0: rejected
    };
    // One or two digits and a hemisphere letter in either case are accepted, with a leading zero
    // allowed. "0N" is rejected although epsgCode takes zone 0, so UPS cannot be chosen this way.
    const Row rows[] = {{"33N", 32633}, {"33s", 32733}, {"1N", 32601}, {"60S", 32760},
                        {"05n", 32605}, {"0N", 0},      {"61N", 0},    {"33", 0},
                        {"33X", 0},     {"N33", 0},     {"", 0},       {"133N", 0},
                        {"3 N", 0},     {"-3N", 0}};
    for (const auto& r : rows) {
        int epsg = 0;
        bool ok = grid::parseZone(r.text, epsg);
        EXPECT_EQ(ok, r.epsg != 0) << r.text;
        if (ok) {
            EXPECT_EQ(epsg, r.epsg) << r.text;
        }
    }
    // Names carry no leading zero, and a code that is no grid gives an empty name.
    EXPECT_EQ(grid::name(32633), "33N");
    EXPECT_EQ(grid::name(32701), "1S");
    EXPECT_EQ(grid::name(32661), "UPS N");
    EXPECT_EQ(grid::name(0), "");
}

TEST(Grid, ImpossibleInputsGiveNoResultAndLeaveOutputsAlone) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Marker values: they must still be 7 and 8 after all the refused projections below.
    double e = 7, n = 8;
    EXPECT_FALSE(grid::forward(32633, 90.5, 15, e, n));
    EXPECT_FALSE(grid::forward(32633, nan, 15, e, n));
    EXPECT_FALSE(grid::forward(32633, 45, inf, e, n));
    EXPECT_FALSE(grid::forward(32633, 45, 15 + 61, e, n));  // too far from the zone
    EXPECT_FALSE(grid::forward(32661, -10, 15, e, n));      // UPS north of a southern point
    EXPECT_FALSE(grid::forward(4326, 45, 15, e, n));
    EXPECT_EQ(e, 7);
    EXPECT_EQ(n, 8);
    double lat = 1, lon = 2;
    EXPECT_FALSE(grid::reverse(32633, nan, 5e6, lat, lon));
    EXPECT_FALSE(grid::reverse(0, 5e5, 5e6, lat, lon));
    EXPECT_EQ(lat, 1);
    EXPECT_EQ(lon, 2);
    EXPECT_FALSE(grid::transfer(0, 32633, e, n));
    // The result 0 is the only sign of failure here, so callers have to test for it before
    // projecting.
    EXPECT_EQ(grid::standardGrid(91, 0), 0);
    EXPECT_EQ(grid::standardGrid(nan, 0), 0);
}

TEST(Grid, PointFieldsReadOnlyWhatTheyCanHold) {
    GPSPoint p;
    EXPECT_EQ(p.grid(), 0);
    EXPECT_EQ(p.time(), 0);
    p.setGrid(32633);
    p.setTime(1644395453.25);
    // The grid code is kept as a double. Both values have an exact binary form, the time because
    // it ends in a quarter, so comparing for equality is sound.
    EXPECT_EQ(p.reserved[0], 32633.0);
    EXPECT_EQ(p.reserved[1], 1644395453.25);
    EXPECT_EQ(p.grid(), 32633);
    // Whatever a damaged file holds there names no grid.
    for (double stored : {32633.5, 1e300, -32633.0, 4326.0, std::nan(""), 32662.0}) {
        // 32633.5 must be refused, not cut to 32633. 1e300 and NaN fit no int, and converting them
        // would be undefined behaviour, so they have to be ruled out while still doubles.
        p.reserved[0] = stored;
        EXPECT_EQ(p.grid(), 0) << stored;
    }
}

}  // namespace
