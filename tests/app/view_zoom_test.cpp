// Zooming about a point: the wheel and the keys scale both axes about the
// cursor, the stretch drag scales about where it began; in every mode the
// data under that point stay under it.
#include <gtest/gtest.h>

#include <cmath>

#include "app/display_manager.h"

namespace {

// Compares the two values the current mode draws, since a point has fields that the mode does not
// show. The caller must take `before` ahead of the zoom. The tolerance is relative, with a floor
// of 1e-9: a northing of 5,000,000 may be off by 0.005.
void expectSamePlace(const DataToDisplayManager& dm, WindowPoint at, const GPSPoint& before) {
    auto [x0, y0] = axisValues(dm.getMode(), before);
    auto [x1, y1] = axisValues(dm.getMode(), dm.screenToPoint(at));
    EXPECT_NEAR(x1, x0, 1e-9 * std::max(1.0, std::fabs(x0)));
    EXPECT_NEAR(y1, y0, 1e-9 * std::max(1.0, std::fabs(y0)));
}

TEST(ViewZoomTest, WheelStepIsAModerateFactor) {
    EXPECT_GE(wheelZoomFactor(120), 1.1);
    EXPECT_LE(wheelZoomFactor(120), 1.5);
    // A step back undoes a step forward, and two steps at once equal two single ones, so the zoom
    // does not depend on how the wheel movement is split.
    EXPECT_DOUBLE_EQ(wheelZoomFactor(-120) * wheelZoomFactor(120), 1.0);
    EXPECT_DOUBLE_EQ(wheelZoomFactor(240), wheelZoomFactor(120) * wheelZoomFactor(120));
    EXPECT_DOUBLE_EQ(wheelZoomFactor(0), 1.0);
}

TEST(ViewZoomTest, ZoomAtKeepsThePointUnderTheAnchorInEveryMode) {
    // The first and last pixel of the 800 by 600 window, a fractional position and the centre.
    const WindowPoint anchors[] = {{0, 0}, {137.5, 42.25}, {799, 599}, {400, 300}};
    const double factors[] = {1.25, 0.8, 3.0, 1e-3};
    for (int mode = 0; mode < kAxisModeCount; ++mode) {
        for (WindowPoint anchor : anchors) {
            for (double factor : factors) {
                DataToDisplayManager dm;
                dm.setClientRect(Rect{0, 0, 800, 600});
                dm.mode = mode;
                // A reference into dm, so the checks after zoomAt see the changed view.
                ViewTransform& v = dm.views[mode];
                // Offsets as large as real grid coordinates expose a loss of precision, and
                // unequal scales expose a mix-up of the axes.
                v.offsetX = -400000.0;
                v.offsetY = -5000000.0;
                v.scaleX = 0.37;
                v.scaleY = 2.5;
                GPSPoint under = dm.screenToPoint(anchor);
                dm.zoomAt(anchor, factor);
                SCOPED_TRACE(testing::Message() << "mode " << mode << " at " << anchor.x << ","
                                                << anchor.y << " by " << factor);
                EXPECT_DOUBLE_EQ(v.scaleX, 0.37 * factor);
                EXPECT_DOUBLE_EQ(v.scaleY, 2.5 * factor);
                EXPECT_TRUE(v.valid);
                expectSamePlace(dm, anchor, under);
            }
        }
    }
}

TEST(ViewZoomTest, StretchScalesLikeTheCornerDragButAboutItsStart) {
    struct Case {
        bool uniform;
        WindowPoint anchor, from, to;
    };
    const Case cases[] = {
        {false, {100, 100}, {100, 100}, {200, 150}},
        {true, {100, 100}, {100, 100}, {200, 150}},
        {false, {300, 50}, {310, 60}, {250, 90}},
    };
    for (const Case& c : cases) {
        // The plain corner drag, started from scale 1, supplies the expected scales, so the two
        // ways of dragging cannot drift apart.
        DataToDisplayManager corner;
        corner.views[0].scaleX = corner.views[0].scaleY = 1.0;
        corner.zoom(c.from, c.to, c.uniform);

        DataToDisplayManager dm;
        // Offsets other than zero make sure the anchor is held in a view that has already been
        // moved.
        dm.views[0].offsetX = 12.0;
        dm.views[0].offsetY = -7.0;
        GPSPoint under = dm.screenToPoint(c.anchor);
        dm.stretchAbout(c.anchor, c.from, c.to, c.uniform);
        EXPECT_DOUBLE_EQ(dm.views[0].scaleX, corner.views[0].scaleX);
        EXPECT_DOUBLE_EQ(dm.views[0].scaleY, corner.views[0].scaleY);
        expectSamePlace(dm, c.anchor, under);
    }
}

TEST(ViewZoomTest, UnusableFactorsLeaveTheViewAlone) {
    for (double factor : {0.0, -1.0, std::nan(""), double(INFINITY)}) {
        DataToDisplayManager dm;
        // Distinctive values, so that both a changed and a reset view would be noticed.
        dm.views[0].scaleX = 2.0;
        dm.views[0].offsetX = 5.0;
        dm.zoomAt(WindowPoint{10, 10}, factor);
        EXPECT_EQ(dm.views[0].scaleX, 2.0) << factor;
        EXPECT_EQ(dm.views[0].offsetX, 5.0) << factor;
    }
}

}  // namespace
