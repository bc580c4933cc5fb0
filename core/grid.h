#pragma once

#include <string>

// Map grids of the points: the UTM zones and the two UPS areas of WGS84, each
// named by its EPSG code. This is the one place that projects latitude and
// longitude to planar metres and back (through GeographicLib).
//
//   32601..32660  UTM zone 1..60 north      32661  UPS north
//   32701..32760  UTM zone 1..60 south      32761  UPS south
//   0             unknown (points of files that carry no grid)
//
// Coordinates are easting and northing in metres with the grid's false
// easting and northing, as GeographicLib's UTMUPS gives them. A point may lie
// outside the area its grid is meant for (a track that crosses into the next
// zone or the other hemisphere keeps the grid of its first point); it is then
// projected with the grid's own formulas: transverse Mercator up to 60° of
// longitude from the zone's central meridian (a northing below 0, or above
// 10 000 km, across the equator), polar stereographic within the pole's
// hemisphere. Every function returns false and leaves its outputs unchanged
// where it cannot give a result.
namespace grid {

constexpr int kUnknown = 0;
constexpr int kUpsNorth = 32661;
constexpr int kUpsSouth = 32761;

// The EPSG code of UTM zone 1..60 (0 for UPS) in the given hemisphere; 0 for
// any other zone.
int epsgCode(int zone, bool north);
// Whether `epsg` is one of the codes above (0 is not).
bool isGrid(int epsg);
// The zone (1..60, 0 for UPS) and hemisphere of a grid; false for others.
bool zoneOf(int epsg, int& zone, bool& north);
// The code a stored value names: the value when it is a grid's code exactly,
// otherwise 0 (so that a damaged file never yields a grid).
int fromStoredValue(double value);

// "33N", "33S", "UPS N", "UPS S"; "" for an unknown code.
std::string name(int epsg);
// Reads "33N"/"33s" (zone 1..60 and a hemisphere letter) as given on a
// command line; false for anything else.
bool parseZone(const std::string& text, int& epsg);

// The grid GeographicLib assigns to a position: the standard UTM zone with
// its Norway and Svalbard exceptions, UPS north of 84° N and south of 80° S.
// 0 when latitude or longitude is out of range or not a number.
int standardGrid(double latitude, double longitude);

// Whether forward() can project the position into `epsg` (a cheap test).
bool inReach(int epsg, double latitude, double longitude);
// Latitude/longitude (degrees, WGS84) to easting/northing in `epsg`.
bool forward(int epsg, double latitude, double longitude, double& easting, double& northing);
// Easting/northing in `epsg` back to latitude/longitude (longitude in [-180, 180)).
bool reverse(int epsg, double easting, double northing, double& latitude, double& longitude);
// Easting/northing from one grid to another (in place); the same grid is a no-op.
bool transfer(int fromEpsg, int toEpsg, double& easting, double& northing);

}  // namespace grid
