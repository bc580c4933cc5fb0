#pragma once

#include "app/tile_placement.h"

// The projection of one grid named by its EPSG code (core/grid), for placing
// map tiles. Places outside the grid's own zone are projected with its
// formulas too, so that a tile across a zone boundary lies where the tracks are.
class EpsgProjection : public GridProjection {
  public:
    explicit EpsgProjection(int epsg) : epsg_(epsg) {}
    int epsg() const { return epsg_; }

    bool toGrid(double latitude, double longitude, double& east, double& north) const override;
    bool toLatLon(double east, double north, double& latitude, double& longitude) const override;

  private:
    int epsg_;
};
