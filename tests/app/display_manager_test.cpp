#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <tuple>

#include "app/display_manager.h"
#include "display_fakes.h"
#include "matching/robust_merge.h"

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

// The share of the client area a fit spreads the data over.
constexpr double kInner = 1.0 - 2.0 * kFitMargin;

void expectWindow(std::pair<double, double> actual, double x, double y) {
    EXPECT_NEAR(actual.first, x, 1e-9);
    EXPECT_NEAR(actual.second, y, 1e-9);
}

TEST_F(DisplayManagerTest, FitUsesTheExtremesOfAllTracks) {
    addTrack({{0, 0}, {10, 5}});
    addTrack({{20, -5}, {40, 0}});
    manager.fitToWindow(false);
    const ViewTransform& v = manager.currentView();
    EXPECT_TRUE(v.valid);
    EXPECT_DOUBLE_EQ(v.scaleX, 200.0 * kInner / 40.0);
    EXPECT_DOUBLE_EQ(v.scaleY, 100.0 * kInner / 10.0);
    // The extremes lie a margin of 4 % inside the edges.
    expectWindow(window(0, -5), 8.0, 96.0);
    expectWindow(window(40, 5), 192.0, 4.0);

    manager.fitToWindow(true);
    EXPECT_DOUBLE_EQ(v.scaleX, 200.0 * kInner / 40.0);
    EXPECT_DOUBLE_EQ(v.scaleY, v.scaleX);
    // Keeping proportions, the shorter axis is centred: 46 pixels of data in 100.
    expectWindow(window(0, -5), 8.0, 73.0);
    expectWindow(window(40, 5), 192.0, 27.0);
}

TEST_F(DisplayManagerTest, FitInANormalisedModeRunsFromZeroToOne) {
    addTrack({{0, 0}, {3, 4}});               // length 5
    addTrack({{0, 10}, {30, 10}, {30, 50}});  // length 70
    ASSERT_TRUE(manager.setMode(AxisFractionNorth));
    const ViewTransform& v = manager.currentView();
    EXPECT_DOUBLE_EQ(v.scaleX, 200.0 * kInner);
    EXPECT_DOUBLE_EQ(v.scaleY, 100.0 * kInner / 50.0);
    EXPECT_NEAR(window(0, 0).first, 8.0, 1e-9);
    EXPECT_NEAR(window(1, 0).first, 192.0, 1e-9);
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
    EXPECT_DOUBLE_EQ(manager.currentView().scaleX, 200.0 * kInner / 50.0);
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

// Regression (found 2026-12-22, testing the display manager): a fit over data without extent
// divided by zero and gave an infinite scale; without any points it set a negative one.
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
        {"north-south line", {{7, 0}, {7, 50}}, 2.0 * kInner, 2.0 * kInner, {7, 25}},
        {"east-west line", {{0, 3}, {400, 3}}, 0.5 * kInner, 0.5 * kInner, {200, 3}},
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
    EXPECT_DOUBLE_EQ(manager.currentView().scaleX, 10.0 * kInner);
    EXPECT_DOUBLE_EQ(manager.currentView().scaleY, 10.0 * kInner);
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

    // 2 x 3 correspondence lines (darker than their colour), 2 + 3 track
    // segments, 1 merged segment, the cross.
    std::vector<COLORREF> expected(6, subduedColour(kMatch));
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

    // The cross: kMarkArm pixels each way around the mark at (60, 100 - 50).
    const PixelSegment& across = surface.lines[12].segment;
    const PixelSegment& down = surface.lines[13].segment;
    EXPECT_EQ(across.x1, 60 - kMarkArm);
    EXPECT_EQ(across.x2, 60 + kMarkArm);
    EXPECT_EQ(across.y1, 50);
    EXPECT_EQ(across.y2, 50);
    EXPECT_EQ(down.x1, 60);
    EXPECT_EQ(down.y1, 50 - kMarkArm);
    EXPECT_EQ(down.y2, 50 + kMarkArm);
    // Zoomed in a hundred times the cross keeps its size.
    manager.currentView().scaleX = manager.currentView().scaleY = 100.0;
    RecordingSurface zoomed;
    manager.paint(zoomed);
    const PixelSegment& far = zoomed.lines.back().segment;
    EXPECT_EQ(far.y2 - far.y1, 2 * kMarkArm);
}

TEST_F(DisplayPaintTest, CorrespondencesAreThinAndCanBeHidden) {
    // Thin while correspondences are drawn, and only then.
    RecordingSurface surface;
    manager.paint(surface);
    for (const Drawn& d : surface.lines)
        EXPECT_EQ(d.thin, d.colour == subduedColour(kMatch)) << std::hex << d.colour;

    manager.showCorrespondences = false;
    std::vector<COLORREF> colours = paintColours();
    EXPECT_EQ(std::count(colours.begin(), colours.end(), subduedColour(kMatch)), 0);
    EXPECT_EQ(std::count(colours.begin(), colours.end(), kMerged), 1);
    // The merged track still has its correspondences.
    EXPECT_TRUE(merger->lastPairsHadCorrespondences);
}

TEST_F(DisplayPaintTest, LegendListsTracksAndDrawnMergedTracks) {
    manager.trackDisplays[0].label = "a.seg";
    manager.trackDisplays[1].label = "b.seg";
    block().name = "Okruh";
    std::vector<LegendEntry> entries = manager.legendEntries();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].label, "a.seg");
    EXPECT_EQ(entries[0].colour, kTrackA);
    EXPECT_EQ(entries[1].label, "b.seg");
    EXPECT_EQ(entries[1].colour, kTrackB);
    EXPECT_EQ(entries[2].label, "Okruh");
    EXPECT_EQ(entries[2].colour, kMerged);
    EXPECT_TRUE(entries[2].merged);
    // A block that draws no merged track has no line.
    block().mergedColour = 0;
    EXPECT_EQ(manager.legendEntries().size(), 2u);
}

// Regression (found 2026-12-26, working on the view): the fit looked at the tracks only, so a
// merged track beside them, or at altitude 0 below them, lay outside the fitted view; and with
// proportions kept the data sat in the bottom-left corner.
TEST_F(DisplayManagerTest, FitCoversMergedTracksInEveryModeWithAMargin) {
    RefCounterHolder<CountingMatchingFilter> matcher(new CountingMatchingFilter);
    RefCounterHolder<CountingMergingFilter> merger(new CountingMergingFilter);
    DisplayCacheHolder a = addTrack({{10, 10, 500}, {20, 12, 520}, {30, 10, 540}}, 0x0000FF);
    DisplayCacheHolder b = addTrack({{10, 20, 505}, {40, 22, 530}}, 0x00FF00);
    BlockDisplay block;
    block.primaryMatchingDisplay = a;
    // The merged track: this one moved one unit north, far from the tracks.
    block.primaryMergingDisplay =
        fixedDisplay(manager, track({{0, 60, 0}, {25, 70, 0}, {50, 60, 0}}));
    SecondaryEntry entry;
    entry.matchingDisplay = b;
    entry.mergingDisplay = b;
    entry.correspondenceCache = new InvalidableCBufferHolder;
    block.secondaries.push_back(entry);
    block.matchingFilter = matcher.get();
    block.mergingFilter = merger.get();
    block.mergedCache = new InvalidableGPSPointBufferHolder;
    block.matchColour = 0x808080;
    block.mergedColour = 0x00FFFF;
    manager.addBlockDisplay(block);

    for (bool keep : {false, true}) {
        for (int mode = 0; mode < kAxisModeCount; ++mode) {
            SCOPED_TRACE(mode + (keep ? 100 : 0));
            manager.setMode(mode);
            manager.fitToWindow(keep);
            RecordingSurface surface;
            manager.paint(surface);
            int left = 1 << 30, right = -(1 << 30), top = 1 << 30, bottom = -(1 << 30);
            bool mergedSeen = false;
            for (const Drawn& d : surface.lines) {
                mergedSeen |= d.colour == 0x00FFFF;
                left = std::min({left, d.segment.x1, d.segment.x2});
                right = std::max({right, d.segment.x1, d.segment.x2});
                top = std::min({top, d.segment.y1, d.segment.y2});
                bottom = std::max({bottom, d.segment.y1, d.segment.y2});
            }
            ASSERT_TRUE(mergedSeen);
            // Margins on each side: 2 to 5 % (a pixel of truncation aside).
            const int margins[4] = {left, 200 - right, top, 100 - bottom};
            const int sizes[4] = {200, 200, 100, 100};
            for (int side = 0; side < 4; ++side) {
                EXPECT_GE(margins[side], sizes[side] * 0.02 - 1) << side;
                if (!keep) {
                    EXPECT_LE(margins[side], sizes[side] * 0.05 + 1) << side;
                }
            }
            // Centred: opposite margins alike.
            EXPECT_LE(std::abs(margins[0] - margins[1]), 1);
            EXPECT_LE(std::abs(margins[2] - margins[3]), 1);
        }
    }

    // A mark far away in the plane view is drawn, so it is fitted too.
    GPSPoint mark;
    mark.setUtm(-100, 300, 0);
    manager.setMark(mark);
    manager.setMode(AxisEastNorth);
    manager.fitToWindow(false);
    auto [xs, ys] = window(300, -100);
    EXPECT_NEAR(xs, 192.0, 1e-6);
    EXPECT_NEAR(ys, 96.0, 1e-6);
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
    EXPECT_FALSE(block().mergedCache->holder);
    // Evaluated once: the same inputs would give the same again, until the
    // block changes.
    paintColours();
    EXPECT_EQ(merger->calls, 1);
    block().mergedCache->invalidate();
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

// Regression (found 2026-12-22, testing the display manager): a chain that yields no output ran
// again for each use within one paint (and a missing file was reported each time). It now
// runs once, not at every paint either, until its output is invalidated.
TEST_F(DisplayManagerTest, ATrackWithoutOutputIsEvaluatedOnceUntilInvalidated) {
    int runs = 0;
    DisplayCacheHolder empty = fixedDisplay(manager, RefCounterHolder<GPSPointBuffer>(), &runs);
    manager.addTrackDisplay(empty.get(), kColourWhite);
    RecordingSurface surface;
    manager.paint(surface);
    EXPECT_EQ(runs, 1);
    manager.fitToWindow(false);
    manager.paint(surface);
    EXPECT_EQ(runs, 1);
    empty->invalidate();
    manager.paint(surface);
    EXPECT_EQ(runs, 2);
}

TEST_F(DisplayManagerTest, TrackSummaryTellsPointsAndLengthOnceComputed) {
    addTrack({{0, 0}, {3, 4}, {3, 10}});
    // Nothing is evaluated to answer.
    EXPECT_FALSE(manager.trackSummary(0));
    RecordingSurface surface;
    manager.paint(surface);
    std::optional<DataToDisplayManager::TrackSummary> summary = manager.trackSummary(0);
    ASSERT_TRUE(summary);
    EXPECT_EQ(summary->points, 3u);
    EXPECT_DOUBLE_EQ(summary->length, 11.0);
    EXPECT_FALSE(manager.trackSummary(1));
}

}  // namespace

namespace {

// The robust merge's spread is drawn as a band beside its merged track in the
// plan view, subdued; other merges, other modes and the switched-off view
// draw none.
TEST_F(DisplayPaintTest, SpreadBandOfTheRobustMerge) {
    auto bandLines = [this] {
        std::vector<COLORREF> colours = paintColours();
        return std::count(colours.begin(), colours.end(), subduedColour(kMerged));
    };
    EXPECT_EQ(bandLines(), 0);  // the counting merge carries no spread
    block().mergingFilter = new ConfRobustMergeFilter;
    block().mergedCache = new InvalidableGPSPointBufferHolder;
    EXPECT_GT(bandLines(), 0);
    manager.showSpread = false;
    EXPECT_EQ(bandLines(), 0);
    manager.showSpread = true;
    manager.setMode(5);
    EXPECT_EQ(bandLines(), 0);
}

TEST_F(DisplayManagerTest, PointsInRectCountDrawnPointsOfTheView) {
    // Ten points along the bottom edge of the 200 x 100 window (never fitted:
    // data are window positions from the bottom left).
    std::vector<Xyz> points;
    for (int i = 0; i < 10; ++i)
        points.push_back({10.0 + 20.0 * i, 5.0});
    addTrack(points);
    EXPECT_EQ(manager.pointsInRect(Rect{0, 0, 200, 100}, 1000), 0u);  // not computed yet
    RecordingSurface surface;
    manager.paint(surface);
    const std::tuple<Rect, size_t, size_t> rows[] = {
        {Rect{0, 0, 200, 100}, 1000, 10},  // all
        {Rect{0, 0, 200, 50}, 1000, 0},    // the top half: none
        {Rect{0, 90, 100, 100}, 1000, 5},  // bottom left: x 10..90
        {Rect{0, 0, 200, 100}, 5, 5},      // sampled: every second point
    };
    for (const auto& [rect, samples, expected] : rows)
        EXPECT_EQ(manager.pointsInRect(rect, samples), expected) << rect.top << " " << samples;
}

}  // namespace
