#include <gtest/gtest.h>

#include <cmath>

#include "app/display_manager.h"
#include "display_fakes.h"

using namespace displaytest;

namespace {

class DisplayManagerTest : public ::testing::Test {
  protected:
    void SetUp() override { manager.setClientRect(Rect{0, 0, 200, 100}); }

    DisplayCacheHolder addTrack(const std::vector<Xyz>& points, COLORREF colour = kColourWhite,
                                int* runs = nullptr) {
        DisplayCacheHolder display = fixedDisplay(manager, track(points), runs);
        manager.addTrackDisplay(display.get(), colour);
        return display;
    }

    // The window position of a data pair in the current view.
    std::pair<double, double> window(double x, double y) const {
        return manager.currentView().toWindow(x, y, manager.clientRect.bottom);
    }

    DataToDisplayManager manager;
};

TEST_F(DisplayManagerTest, FitUsesTheExtremesOfAllTracks) {
    addTrack({{0, 0}, {10, 5}});
    addTrack({{20, -5}, {40, 0}});
    manager.fitToWindow(false);
    const ViewTransform& v = manager.currentView();
    EXPECT_TRUE(v.valid);
    EXPECT_DOUBLE_EQ(v.scaleX, 200.0 / 40.0);
    EXPECT_DOUBLE_EQ(v.scaleY, 100.0 / 10.0);
    EXPECT_DOUBLE_EQ(v.offsetX, 0.0);
    EXPECT_DOUBLE_EQ(v.offsetY, 5.0);
    // No margin: the extremes lie on the edges.
    EXPECT_EQ(window(0, -5), std::make_pair(0.0, 100.0));
    EXPECT_EQ(window(40, 5), std::make_pair(200.0, 0.0));

    manager.fitToWindow(true);
    EXPECT_DOUBLE_EQ(v.scaleX, 5.0);
    EXPECT_DOUBLE_EQ(v.scaleY, 5.0);
    // Starts at the left and bottom edges, falls short of the top.
    EXPECT_EQ(window(0, -5), std::make_pair(0.0, 100.0));
    EXPECT_EQ(window(40, 5), std::make_pair(200.0, 50.0));
}

TEST_F(DisplayManagerTest, FitInANormalisedModeRunsFromZeroToOne) {
    addTrack({{0, 0}, {3, 4}});               // length 5
    addTrack({{0, 10}, {30, 10}, {30, 50}});  // length 70
    ASSERT_TRUE(manager.setMode(AxisFractionNorth));
    const ViewTransform& v = manager.currentView();
    EXPECT_DOUBLE_EQ(v.offsetX, 0.0);
    EXPECT_DOUBLE_EQ(v.scaleX, 200.0);
    EXPECT_DOUBLE_EQ(v.scaleY, 2.0);
}

TEST_F(DisplayManagerTest, ModesAreFittedOnceAndKeepTheirViews) {
    // Without tracks neither fitting nor choosing a mode changes a view.
    manager.fitToWindow(false);
    EXPECT_TRUE(manager.setMode(AxisDistanceAltitude));
    EXPECT_FALSE(manager.currentView().valid);
    EXPECT_DOUBLE_EQ(manager.currentView().scaleX, 1.0);

    addTrack({{0, 0, 100}, {30, 40, 150}});
    // Mode 0 is current at start and is not fitted until it is chosen.
    EXPECT_FALSE(manager.views[AxisEastNorth].valid);

    EXPECT_TRUE(manager.setMode(AxisDistanceAltitude));
    EXPECT_TRUE(manager.currentView().valid);
    EXPECT_DOUBLE_EQ(manager.currentView().scaleX, 200.0 / 50.0);
    manager.pan({10, 10}, {30, 10});
    ViewTransform left = manager.currentView();

    manager.setMode(AxisNorthAltitude);
    manager.setMode(AxisDistanceAltitude);
    EXPECT_DOUBLE_EQ(manager.currentView().offsetX, left.offsetX);
    EXPECT_DOUBLE_EQ(manager.currentView().scaleX, left.scaleX);

    EXPECT_FALSE(manager.setMode(9));
    EXPECT_FALSE(manager.setMode(-1));
    EXPECT_EQ(manager.getMode(), AxisDistanceAltitude);
}

// Regression: a fit over data without extent divided by zero and gave an
// infinite scale; without any points it set a negative one.
TEST_F(DisplayManagerTest, FitWithoutExtentCentresTheData) {
    struct Row {
        const char* what;
        std::vector<Xyz> points;
        double scaleX, scaleY;
        std::pair<double, double> centreOf;  // data pair expected at the centre
    };
    const Row rows[] = {
        {"one place", {{7, 3}, {7, 3}, {7, 3}}, 1.0, 1.0, {7, 3}},
        // Runs north: x has no extent and takes the scale of y.
        {"north-south line", {{7, 0}, {7, 50}}, 2.0, 2.0, {7, 25}},
        {"east-west line", {{0, 3}, {400, 3}}, 0.5, 0.5, {200, 3}},
    };
    for (bool keep : {false, true}) {
        for (const Row& r : rows) {
            SCOPED_TRACE(std::string(r.what) + (keep ? " keeping proportions" : ""));
            manager.clearTrackDisplays();
            addTrack(r.points);
            manager.fitToWindow(keep);
            const ViewTransform& v = manager.currentView();
            EXPECT_TRUE(v.valid);
            EXPECT_DOUBLE_EQ(v.scaleX, r.scaleX);
            EXPECT_DOUBLE_EQ(v.scaleY, r.scaleY);
            auto [xs, ys] = window(r.centreOf.first, r.centreOf.second);
            EXPECT_DOUBLE_EQ(xs, 100.0);
            EXPECT_DOUBLE_EQ(ys, 50.0);
        }
    }
}

TEST_F(DisplayManagerTest, FitWithoutPointsKeepsTheView) {
    addTrack({{5, 5}});  // one point: no segment
    addTrack({});        // empty output
    manager.views[AxisEastNorth].scaleX = 3.0;
    manager.fitToWindow(false);
    EXPECT_FALSE(manager.currentView().valid);
    EXPECT_DOUBLE_EQ(manager.currentView().scaleX, 3.0);
    EXPECT_DOUBLE_EQ(manager.currentView().offsetX, 0.0);

    // A track with points still fits alongside an empty one.
    addTrack({{0, 0}, {20, 10}});
    manager.fitToWindow(false);
    EXPECT_DOUBLE_EQ(manager.currentView().scaleX, 10.0);
    EXPECT_DOUBLE_EQ(manager.currentView().scaleY, 10.0);
}

TEST_F(DisplayManagerTest, FitOverAZeroClientAreaUsesScaleOne) {
    addTrack({{0, 0}, {20, 10}});
    manager.setClientRect(Rect{0, 0, 0, 0});
    manager.fitToWindow(false);
    EXPECT_DOUBLE_EQ(manager.currentView().scaleX, 1.0);
    EXPECT_DOUBLE_EQ(manager.currentView().scaleY, 1.0);
    EXPECT_DOUBLE_EQ(manager.currentView().offsetX, 0.0);
}

TEST_F(DisplayManagerTest, PanFollowsTheMouse) {
    ViewTransform& v = manager.views[AxisEastNorth];
    v.scaleX = 2.0;
    v.scaleY = 4.0;
    auto before = window(10, 10);
    manager.pan({50, 50}, {70, 30});
    EXPECT_TRUE(v.valid);
    EXPECT_DOUBLE_EQ(v.offsetX, 10.0);
    EXPECT_DOUBLE_EQ(v.offsetY, -5.0);
    auto after = window(10, 10);
    EXPECT_DOUBLE_EQ(after.first - before.first, 20.0);
    // Upward in window terms is downward in drawing coordinates.
    EXPECT_DOUBLE_EQ(after.second - before.second, 20.0);
}

TEST_F(DisplayManagerTest, ZoomFromTheBottomLeftCorner) {
    struct Row {
        bool uniform;
        WindowPoint from, to;
        double scaleX, scaleY;
    };
    const Row rows[] = {
        {true, {100, 100}, {200, 150}, 2.0, 2.0},
        {false, {100, 100}, {200, 150}, 2.0, 1.5},
        // Starting on an edge leaves that axis as it was.
        {false, {0, 100}, {200, 150}, 1.0, 1.5},
        {false, {100, 0}, {200, 150}, 2.0, 1.0},
        // Dragging past the corner would flip the view; that axis stays.
        {false, {100, 100}, {-50, 50}, 1.0, 0.5},
        {true, {100, 100}, {-50, -50}, 1.0, 1.0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.from.x + 1000 * r.to.x + (r.uniform ? 1e7 : 0));
        ViewTransform& v = manager.views[AxisEastNorth];
        v = ViewTransform{};
        v.offsetX = 3;
        v.offsetY = 4;
        manager.zoom(r.from, r.to, r.uniform);
        EXPECT_TRUE(v.valid);
        EXPECT_DOUBLE_EQ(v.scaleX, r.scaleX);
        EXPECT_DOUBLE_EQ(v.scaleY, r.scaleY);
        EXPECT_DOUBLE_EQ(v.offsetX, 3);
        EXPECT_DOUBLE_EQ(v.offsetY, 4);
    }
}

TEST_F(DisplayManagerTest, ZoomKeepsTheDataUnderTheMouse) {
    ViewTransform& v = manager.views[AxisEastNorth];
    v.scaleX = 1.5;
    v.scaleY = 0.5;
    GPSPoint before = manager.screenToPoint({120, 80});
    manager.zoom({120, 80}, {150, 60}, false);
    GPSPoint after = manager.screenToPoint({150, 60});
    EXPECT_NEAR(after.east, before.east, 1e-9);
    EXPECT_NEAR(after.north, before.north, 1e-9);
}

TEST_F(DisplayManagerTest, ScreenToPointInvertsTheProjectionInEveryMode) {
    GPSPoint p;
    p.setUtm(5432.5, 987.25, 321.0);
    p.distance = 150.0;
    p.totalDistance = 600.0;
    RecordingSurface surface;
    for (int mode = 0; mode < kAxisModeCount; ++mode) {
        SCOPED_TRACE(mode);
        manager.setMode(mode);
        ViewTransform& v = manager.currentView();
        v.offsetX = -900 + mode;
        v.offsetY = 17.5;
        v.scaleX = 0.75 + mode;
        v.scaleY = 3.25;
        auto display = surface.createDisplayInterface(mode, v, manager.clientRect);
        auto [xs, ys] = display->project(p);
        GPSPoint back = manager.screenToPoint({xs, manager.clientRect.bottom - ys});
        auto [x0, y0] = axisValues(mode, p);
        auto [x1, y1] = axisValues(mode, back);
        EXPECT_NEAR(x1, x0, 1e-9 * std::abs(x0) + 1e-12);
        EXPECT_NEAR(y1, y0, 1e-9 * std::abs(y0));
        EXPECT_EQ(back.index, -1);
    }
}

TEST_F(DisplayManagerTest, MarkIsSetAndCleared) {
    EXPECT_FALSE(manager.getMark());
    GPSPoint p;
    p.setUtm(1, 2, 3);
    manager.setMark(p);
    ASSERT_TRUE(manager.getMark());
    EXPECT_EQ(manager.getMark()->east, 2);
    manager.setMark(std::nullopt);
    EXPECT_FALSE(manager.getMark());
    EXPECT_FALSE(manager.hasMark);
}

// A track, a second track as secondary of one block, and a block between them.
class DisplayPaintTest : public DisplayManagerTest {
  protected:
    static constexpr COLORREF kTrackA = 0x0000FF;
    static constexpr COLORREF kTrackB = 0x00FF00;
    static constexpr COLORREF kMatch = 0x112233;
    static constexpr COLORREF kMerged = 0x445566;

    void SetUp() override {
        DisplayManagerTest::SetUp();
        primary = addTrack({{10, 10}, {20, 10}, {30, 10}}, kTrackA, &primaryRuns);
        secondary = addTrack({{10, 20}, {20, 20}, {30, 20}, {40, 20}}, kTrackB);
        BlockDisplay block;
        block.primaryMatchingDisplay = primary;
        block.primaryMergingDisplay = fixedDisplay(manager, track({{10, 30}, {30, 30}}));
        SecondaryEntry entry;
        entry.matchingDisplay = secondary;
        entry.mergingDisplay = fixedDisplay(manager, track({{10, 40}, {30, 40}}));
        entry.correspondenceCache = new InvalidableCBufferHolder;
        block.secondaries.push_back(entry);
        block.matchingFilter = matcher.get();
        block.mergingFilter = merger.get();
        block.mergedCache = new InvalidableGPSPointBufferHolder;
        block.matchColour = kMatch;
        block.mergedColour = kMerged;
        manager.addBlockDisplay(block);
    }

    BlockDisplay& block() { return manager.blockDisplays[0]; }
    std::vector<COLORREF> paintColours() {
        RecordingSurface surface;
        manager.paint(surface);
        return surface.colours();
    }

    int primaryRuns = 0;
    DisplayCacheHolder primary;
    DisplayCacheHolder secondary;
    RefCounterHolder<CountingMatchingFilter> matcher{new CountingMatchingFilter};
    RefCounterHolder<CountingMergingFilter> merger{new CountingMergingFilter};
};

TEST_F(DisplayPaintTest, PaintsInLayersFromBackgroundToMark) {
    GPSPoint mark;
    mark.setUtm(50, 60, 0);
    manager.setMark(mark);
    RecordingSurface surface;
    manager.paint(surface);

    ASSERT_EQ(surface.fills.size(), 1u);
    EXPECT_EQ(surface.fills[0].rect, manager.clientRect);
    EXPECT_EQ(surface.fills[0].colour, kColourBlack);
    EXPECT_TRUE(surface.fillsBeforeFirstLine[0]);
    EXPECT_EQ(surface.finished, 1);

    // 2 x 3 correspondence lines, 2 + 3 track segments, 1 merged segment, the cross.
    std::vector<COLORREF> expected(6, kMatch);
    expected.insert(expected.end(), 2, kTrackA);
    expected.insert(expected.end(), 3, kTrackB);
    expected.push_back(kMerged);
    expected.insert(expected.end(), 2, kMarkColour);
    EXPECT_EQ(surface.colours(), expected);

    // The merged track is the merging-chain primary moved one unit north.
    const PixelSegment& merged = surface.lines[11].segment;
    EXPECT_EQ(merged.x1, 10);
    EXPECT_EQ(merged.y1, 100 - 31);
    EXPECT_EQ(merger->lastPairCount, 1u);
    EXPECT_TRUE(merger->lastPairsHadCorrespondences);

    // The cross: one data unit each way around the mark.
    const PixelSegment& across = surface.lines[12].segment;
    const PixelSegment& down = surface.lines[13].segment;
    EXPECT_EQ(across.x1, 59);  // 59.5 truncated
    EXPECT_EQ(across.x2, 60);
    EXPECT_EQ(across.y1, 50);
    EXPECT_EQ(down.y1, 49);  // 100 - 50.5 truncated
    EXPECT_EQ(down.y2, 50);
}

TEST_F(DisplayPaintTest, CachesAreFilledOnceAndRefreshDropsOnlyCorrespondences) {
    paintColours();
    paintColours();
    EXPECT_EQ(matcher->calls, 1);
    EXPECT_EQ(merger->calls, 1);
    EXPECT_EQ(primaryRuns, 1);

    manager.refreshAll();
    EXPECT_EQ(primaryRuns, 2);  // recomputed at once
    EXPECT_FALSE(block().secondaries[0].correspondenceCache->holder);
    EXPECT_TRUE(block().mergedCache->holder);
    paintColours();
    EXPECT_EQ(matcher->calls, 2);
    EXPECT_EQ(merger->calls, 1);

    // A dropped track output is computed again when painted.
    primary->invalidate();
    paintColours();
    EXPECT_EQ(primaryRuns, 3);
}

TEST_F(DisplayPaintTest, ZeroColoursSwitchDrawingOff) {
    block().matchColour = 0;
    block().mergedColour = 0;
    std::vector<COLORREF> expected(2, kTrackA);
    expected.insert(expected.end(), 3, kTrackB);
    EXPECT_EQ(paintColours(), expected);
    // Correspondences are still matched (a merged track needs them); no merge runs.
    EXPECT_EQ(matcher->calls, 1);
    EXPECT_TRUE(block().secondaries[0].correspondenceCache->holder);
    EXPECT_EQ(merger->calls, 0);
}

TEST_F(DisplayPaintTest, AMergeResultThatIsNotANamedBufferIsNotKept) {
    merger->named = false;
    std::vector<COLORREF> colours = paintColours();
    EXPECT_EQ(std::count(colours.begin(), colours.end(), kMerged), 0);
    paintColours();
    EXPECT_EQ(merger->calls, 2);
}

TEST_F(DisplayPaintTest, MarkIsDrawnOnlyInThePlaneView) {
    GPSPoint mark;
    mark.setUtm(50, 60, 0);
    manager.setMark(mark);
    manager.setMode(AxisDistanceNorth);
    std::vector<COLORREF> colours = paintColours();
    EXPECT_EQ(std::count(colours.begin(), colours.end(), kMarkColour), 0);
    EXPECT_TRUE(manager.hasMark);
    manager.setMode(AxisEastNorth);
    colours = paintColours();
    EXPECT_EQ(std::count(colours.begin(), colours.end(), kMarkColour), 2);
}

TEST_F(DisplayManagerTest, EmptyWindowShowsOnlyTheBackground) {
    addTrack({{5, 5}});
    RecordingSurface surface;
    manager.paint(surface);
    EXPECT_EQ(surface.fills.size(), 1u);
    EXPECT_TRUE(surface.lines.empty());
}

// Regression: a chain that yields no output ran again for each use within one
// paint (and a missing file was reported each time).
TEST_F(DisplayManagerTest, ATrackWithoutOutputIsEvaluatedOncePerPaint) {
    int runs = 0;
    DisplayCacheHolder empty = fixedDisplay(manager, RefCounterHolder<GPSPointBuffer>(), &runs);
    manager.addTrackDisplay(empty.get(), kColourWhite);
    RecordingSurface surface;
    manager.paint(surface);
    EXPECT_EQ(runs, 1);
    manager.fitToWindow(false);
    EXPECT_EQ(runs, 2);
}

}  // namespace
