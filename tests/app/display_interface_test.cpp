/*
 * Checks the steps that turn track points into pixel lines, from the choice of two axis values per
 * point to the segments a window receives. The early tests call the axis functions, the bounds
 * collector and the pixel conversion directly with computed numbers. The later ones draw through a
 * recording surface, first with the window interface alone and then with the filter that decides
 * which points are joined. Each test builds its own objects, so their order does not matter.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "app/display_calc_bounds.h"
#include "app/normal_display_filter.h"
#include "app/window_display_interface.h"
#include "display_fakes.h"

using namespace displaytest;

namespace {

// North comes before east here, the reverse of Xyz. The distances are taken as given, not derived
// from the position, so a test can choose them freely.
GPSPoint pointAt(double north, double east, double altitude, double distance, double total) {
    GPSPoint p;
    p.setUtm(north, east, altitude);
    p.distance = distance;
    p.totalDistance = total;
    return p;
}

}  // namespace

// The four coordinates differ from each other, so a mode that reads the wrong one fails. Modes 6
// to 8 expect the fraction 40 / 160 = 0.25.
TEST(AxisModes, ValuesAndInverseOfEveryMode) {
    const GPSPoint p = pointAt(/*north*/ 10, /*east*/ 20, /*alt*/ 30, /*dist*/ 40, /*total*/ 160);
    struct Row {
        int mode;
        double x, y;
        const char* menu;
        int command;
    };
    const Row rows[] = {
        {0, 20, 10, "DxS", 32771},    {1, 10, 30, "SxV", 32772},    {2, 20, 30, "DxV", 32773},
        {3, 40, 10, "LxS", 32775},    {4, 40, 20, "LxD", 32776},    {5, 40, 30, "LxV", 32777},
        {6, 0.25, 10, "NLxS", 32778}, {7, 0.25, 20, "NLxD", 32779}, {8, 0.25, 30, "NLxV", 32780},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.mode);
        auto [x, y] = axisValues(r.mode, p);
        EXPECT_DOUBLE_EQ(x, r.x);
        EXPECT_DOUBLE_EQ(y, r.y);
        EXPECT_STREQ(axisModeMenuText(r.mode), r.menu);
        EXPECT_EQ(axisModeCommand(r.mode), r.command);
        EXPECT_EQ(axisModeOfCommand(r.command), r.mode);

        // The inverse names only the two values of the mode.
        GPSPoint back = pointFromAxisValues(r.mode, r.x, r.y);
        EXPECT_EQ(back.kind, GPSPoint::KindUtm);
        EXPECT_EQ(back.index, -1);
        EXPECT_EQ(back.totalDistance, 0.0);
        // Must give the same pair although back has a total of 0. In modes 6 to 8 the inverse
        // leaves 0.25 in distance, and with no total to divide by that number is read back as it
        // is.
        auto [bx, by] = axisValues(r.mode, back);
        EXPECT_DOUBLE_EQ(bx, r.x);
        EXPECT_DOUBLE_EQ(by, r.y);
        double named = std::abs(back.north) + std::abs(back.east) + std::abs(back.altitude) +
                       std::abs(back.distance);
        // The four magnitudes add up to x + y only if the other two are zero: 10 + 20 = 30 in mode
        // 0, 10 + 0.25 in mode 6.
        EXPECT_DOUBLE_EQ(named, r.x + r.y);
    }
    // 32774 lies in the gap between the commands of modes 2 and 3 and belongs to no mode. An
    // unknown mode gives an empty text, not null.
    EXPECT_EQ(axisModeOfCommand(32774), -1);
    EXPECT_STREQ(axisModeMenuText(9), "");
}

TEST(AxisModes, FractionOfATrackWithoutLengthIsFinite) {
    // Regression (found 2026-12-22, testing the axis modes): a track whose points all lie in one
    // place has totalDistance 0.
    auto [x, y] = axisValues(AxisFractionNorth, pointAt(5, 0, 0, 0, 0));
    // Dividing 0 by 0 would give NaN, which compares unequal to everything and would fail here.
    EXPECT_EQ(x, 0.0);
    EXPECT_EQ(y, 5.0);
}

// Minimum starts at 1e8 and maximum at -1e8, so the first point within that range replaces both.
// Projection gives (0, 0) here, because this target only collects extremes.
TEST(DisplayCalcBounds, StartsCrossedAndWidensEachCoordinateOnItsOwn) {
    RefCounterHolder<Display_CalcBounds> b(new Display_CalcBounds);
    EXPECT_EQ(b->minimum.north, 1e8);
    EXPECT_EQ(b->minimum.distance, 1e8);
    EXPECT_EQ(b->maximum.altitude, -1e8);
    EXPECT_EQ(b->minimum.index, -1);
    EXPECT_EQ(b->project(pointAt(1, 2, 3, 4, 5)), std::make_pair(0.0, 0.0));

    b->drawLine(pointAt(5, -1, 100, 10, 50), pointAt(-3, 7, 90, 20, 50));
    // The coloured line widens the bounds just as the plain one does. Its altitudes 95 and 96 lie
    // within 90 to 100 and change nothing, while its distances 2 and 80 replace 10 and 20.
    b->drawColouredLine(pointAt(0, 0, 95, 2, 8), pointAt(1, 1, 96, 80, 200), 0x123456);
    EXPECT_EQ(b->minimum.north, -3);
    EXPECT_EQ(b->maximum.north, 5);
    EXPECT_EQ(b->minimum.east, -1);
    EXPECT_EQ(b->maximum.east, 7);
    EXPECT_EQ(b->minimum.altitude, 90);
    EXPECT_EQ(b->maximum.altitude, 100);
    // Distance bounds carry the totalDistance of the point that gave them.
    EXPECT_EQ(b->minimum.distance, 2);
    EXPECT_EQ(b->minimum.totalDistance, 8);
    EXPECT_EQ(b->maximum.distance, 80);
    EXPECT_EQ(b->maximum.totalDistance, 200);
}

TEST(DisplayCalcBounds, IgnoresCoordinatesThatAreNotNumbers) {
    RefCounterHolder<Display_CalcBounds> b(new Display_CalcBounds);
    double nan = std::numeric_limits<double>::quiet_NaN();
    // Comparisons with NaN are false both ways, so it can neither lower nor raise a bound. North
    // then comes from the second point alone, which makes both ends 2.
    b->drawLine(pointAt(nan, 1, 1, 1, 1), pointAt(2, 2, 2, 2, 2));
    EXPECT_EQ(b->minimum.north, 2);
    EXPECT_EQ(b->maximum.north, 2);
}

TEST(PixelSegments, TruncateTowardZeroAndStayInRange) {
    struct Row {
        double x1, y1, x2, y2;
        bool drawn;
        PixelSegment expected;
    };
    const double inf = std::numeric_limits<double>::infinity();
    // In the first row -0.9 becomes 0 and -1.9 becomes -1, where rounding down would give -1 and
    // -2. The limit 536870912 is 2^29, well inside a 32-bit int, while 1e12 is not. The last row
    // has both ends beyond the right limit, so nothing is left to draw.
    const Row rows[] = {
        {1.9, 2.9, -0.9, -1.9, true, {1, 2, 0, -1}},
        {0, 0, 0, 0, true, {0, 0, 0, 0}},
        {inf, 0, 1, 1, false, {}},
        {0, std::nan(""), 1, 1, false, {}},
        // Far outside: cut where the segment leaves the drawable range.
        {10, 20, 1e12, 20, true, {10, 20, 536870912, 20}},
        {-1e12, -1e12, 1e12, 1e12, true, {-536870912, -536870912, 536870912, 536870912}},
        {1e12, 0, 2e12, 10, false, {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.x1);
        PixelSegment s;
        ASSERT_EQ(toPixelSegment(r.x1, r.y1, r.x2, r.y2, s), r.drawn);
        // Rows without a segment have only a placeholder in expected, so s is not compared.
        if (!r.drawn)
            continue;
        // A cut end may land one pixel short of the limit.
        EXPECT_NEAR(s.x1, r.expected.x1, 1);
        EXPECT_NEAR(s.y1, r.expected.y1, 1);
        EXPECT_NEAR(s.x2, r.expected.x2, 1);
        EXPECT_NEAR(s.y2, r.expected.y2, 1);
    }
}

TEST(WindowDisplay, ProjectsWithTheViewAndTheClientBottom) {
    RecordingSurface surface;
    ViewTransform view;
    view.offsetX = 10;
    view.offsetY = -5;
    view.scaleX = 2;
    view.scaleY = 0.5;
    auto window = surface.createDisplayInterface(AxisEastNorth, view, Rect{3, 4, 103, 204});
    // The client's left and top are not added; y runs downward from the bottom.
    auto [xs, ys] = window->project(pointAt(/*north*/ 25, /*east*/ 5, 0, 0, 0));
    // The offset is added before scaling: (5 + 10) * 2 = 30 across and (25 - 5) * 0.5 = 10 up from
    // the bottom at 204.
    EXPECT_DOUBLE_EQ(xs, 30.0);
    EXPECT_DOUBLE_EQ(ys, 204.0 - 10.0);

    EXPECT_EQ(window->currentColour, 0x8080FFu);
    // The second end projects to (5.9 + 10) * 2 = 31.8 and 204 - (25.9 - 5) * 0.5 = 193.55, so
    // truncation shows on both axes.
    window->drawLine(pointAt(25, 5, 0, 0, 0), pointAt(25.9, 5.9, 0, 0, 0));
    // Both ends are the same point, yet a line is recorded, in the colour passed in and not in
    // currentColour.
    window->drawColouredLine(pointAt(25, 5, 0, 0, 0), pointAt(25, 5, 0, 0, 0), 0xABCDEF);
    ASSERT_EQ(surface.lines.size(), 2u);
    EXPECT_EQ(surface.lines[0].colour, 0x8080FFu);
    EXPECT_EQ(surface.lines[0].segment.x2, 31);   // 31.8 truncated
    EXPECT_EQ(surface.lines[0].segment.y2, 193);  // 193.55 truncated
    EXPECT_EQ(surface.lines[1].colour, 0xABCDEFu);
}

TEST(NormalDisplayFilter, DrawsConsecutivePairsAndEveryCorrespondencePair) {
    RecordingSurface surface;
    // The surface is declared first and so destroyed last, as the target writes into its vectors.
    // The default view neither shifts nor scales, so east values appear directly as pixel x.
    RefCounterHolder<DisplayInterface<GPSPoint>> target(
        surface.createDisplayInterface(AxisEastNorth, ViewTransform{}, Rect{0, 0, 100, 100}));
    RefCounterHolder<NormalDisplayFilter> filter(new NormalDisplayFilter);

    filter->drawPoints(track({{0, 0}, {1, 0}, {2, 0}, {3, 0}}), target);
    EXPECT_EQ(surface.lines.size(), 3u);
    EXPECT_EQ(surface.lines[2].segment.x1, 2);
    EXPECT_EQ(surface.lines[2].segment.x2, 3);

    // Emptied so that the next check sees only what the following calls add.
    surface.lines.clear();
    // One point makes no segment; an empty holder, for points or for correspondences, is accepted
    // and draws nothing.
    filter->drawPoints(track({{0, 0}}), target);
    filter->drawPoints(PointBufferHolder(), target);
    filter->drawCorrespondences({}, target);
    EXPECT_TRUE(surface.lines.empty());

    RefCounterHolder<Buffer<CrossInfo<GPSPoint>>> infos(new Buffer<CrossInfo<GPSPoint>>);
    CrossInfo<GPSPoint> twoByThree;
    twoByThree.primaryPoints = {pointAt(0, 0, 0, 0, 0), pointAt(0, 1, 0, 0, 0)};
    twoByThree.secondaryPoints = {pointAt(5, 0, 0, 0, 0), pointAt(5, 1, 0, 0, 0),
                                  pointAt(5, 2, 0, 0, 0)};
    // With no secondary points there is nothing to pair, so the six lines expected below all come
    // from the 2 x 3 entry.
    CrossInfo<GPSPoint> onlyPrimary;
    onlyPrimary.primaryPoints = {pointAt(0, 0, 0, 0, 0)};
    infos->push_back(twoByThree);
    infos->push_back(onlyPrimary);
    filter->drawCorrespondences(infos, target);
    ASSERT_EQ(surface.lines.size(), 6u);
    // Each primary point with each secondary point, primary first.
    EXPECT_EQ(surface.lines[0].segment.x1, 0);
    EXPECT_EQ(surface.lines[0].segment.x2, 0);
    // The last line joins the second primary point, at east 1, to the third secondary, at east 2,
    // so the secondaries form the inner loop's end.
    EXPECT_EQ(surface.lines[5].segment.x1, 1);
    EXPECT_EQ(surface.lines[5].segment.x2, 2);
}
