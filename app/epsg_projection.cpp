/*
 * Converts between latitude/longitude and grid coordinates by passing the stored EPSG code to
 * core/grid, whose result it returns unchanged.
 */
#include "app/epsg_projection.h"

#include "core/grid.h"

bool EpsgProjection::toGrid(double latitude, double longitude, double& east, double& north) const {
    return grid::forward(epsg_, latitude, longitude, east, north);
}

bool EpsgProjection::toLatLon(double east, double north, double& latitude,
                              double& longitude) const {
    return grid::reverse(epsg_, east, north, latitude, longitude);
}
