#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "app/view_transform.h"
#include "app/window_display_interface.h"
#include "filters/displaying_of_processing_filters_list.h"
#include "filters/invalidable_cbuffer_holder.h"
#include "filters/invalidable_gps_point_buffer_holder.h"
#include "filters/matching_filter.h"
#include "filters/merging_filter.h"
#include "filters/processing_filters_list.h"

using DisplayCacheHolder = RefCounterHolder<DisplayingOfProcessingFiltersListGPSPoint>;

// One track as the window draws it: its matching display, its colour and the
// name the legend gives it.
struct TrackDisplayEntry {
    DisplayCacheHolder display;
    COLORREF colour = kColourWhite;
    std::string label;
};

// One secondary track of a displayed block.
struct SecondaryEntry {
    DisplayCacheHolder matchingDisplay;
    DisplayCacheHolder mergingDisplay;
    // The correspondences between the primary and this track, matched when first drawn.
    RefCounterHolder<InvalidableCBufferHolder> correspondenceCache;
};

// One merging block as the window draws it.
struct BlockDisplay {
    DisplayCacheHolder primaryMatchingDisplay;
    DisplayCacheHolder primaryMergingDisplay;
    std::vector<SecondaryEntry> secondaries;
    RefCounterHolder<MatchingFilter<GPSPoint>> matchingFilter;
    RefCounterHolder<MergingFilter<GPSPoint>> mergingFilter;  // may be empty
    // The merged track, merged when first drawn.
    RefCounterHolder<InvalidableGPSPointBufferHolder> mergedCache;
    COLORREF matchColour = kColourWhite;   // 0: correspondences not drawn
    COLORREF mergedColour = kColourWhite;  // 0: no merged track
    std::string name;                      // the block's name, for the legend
};

// One line of the view's legend: a track or a block's merged track.
struct LegendEntry {
    std::string label;
    COLORREF colour = kColourWhite;
    bool merged = false;
};

// The range of data values drawn on the two axes of a mode.
struct DataBox {
    double minX = 0.0;
    double minY = 0.0;
    double maxX = 0.0;
    double maxY = 0.0;
};

// Share of the client area left free on each side by a fit.
constexpr double kFitMargin = 0.04;
// Half the length of an arm of the mark's cross, in pixels of the screen.
constexpr int kMarkArm = 7;

// Correspondence lines are drawn darker than their colour, so that they stay
// behind the tracks they join.
constexpr COLORREF subduedColour(COLORREF c) {
    return makeColour(static_cast<uint8_t>(colourRed(c) * 45 / 100),
                      static_cast<uint8_t>(colourGreen(c) * 45 / 100),
                      static_cast<uint8_t>(colourBlue(c) * 45 / 100));
}

// The state of the main view: the axis mode, one view per mode, what is drawn
// (filled by the model's rebuild) and the marked point. Painting draws what is
// ready: track outputs, correspondences and merged tracks are computed by the
// evaluation pipeline (app/evaluation) and kept until invalidated.
class DataToDisplayManager {
  public:
    DataToDisplayManager() = default;
    DataToDisplayManager(const DataToDisplayManager&) = delete;
    DataToDisplayManager& operator=(const DataToDisplayManager&) = delete;
    virtual ~DataToDisplayManager() = default;

    int getMode() const { return mode; }
    // Selects a mode (an invalid one is ignored: false); fits its view when it
    // was never set and there are tracks.
    bool setMode(int m);
    void setClientRect(const Rect& r) { clientRect = r; }
    const Rect& getClientRect() const { return clientRect; }
    ViewTransform& currentView() { return views[mode]; }
    const ViewTransform& currentView() const { return views[mode]; }

    // Makes everything drawn in the current mode (tracks, merged tracks and,
    // in the plane view, the mark) fill the client rectangle but a margin of
    // kFitMargin on each side, centred. Data without extent on an axis are
    // centred on that axis; without any points the view stays as it was.
    void fitToWindow(bool keepProportions);
    // The range of everything drawn in the current mode; none without points.
    // Evaluates what is missing first when evaluating on demand.
    std::optional<DataBox> drawnBounds();
    // Moves the view with a drag; positions measured upward from the bottom edge.
    void pan(WindowPoint from, WindowPoint to);
    // Scales the view with a drag, anchored at the bottom-left corner.
    void zoom(WindowPoint from, WindowPoint to, bool uniform);
    // The same scaling, about `anchor` (where the drag began): the data under
    // it stay under it.
    void stretchAbout(WindowPoint anchor, WindowPoint from, WindowPoint to, bool uniform);
    // Scales both axes by `factor` about `anchor` (the wheel, + and −).
    void zoomAt(WindowPoint anchor, double factor);
    // The point under a window position measured upward from the bottom edge.
    GPSPoint screenToPoint(WindowPoint p) const;

    // A display object over `chain` with a new NormalDisplayFilter, in its cache wrapper.
    DisplayCacheHolder makeDisplay(ProcessingFiltersList<GPSPoint>* chain);
    void clearTrackDisplays() {
        trackDisplays.clear();
        ++rebuilds;
        freshSinceRebuild = true;
    }
    void addTrackDisplay(DisplayingOfProcessingFiltersListGPSPoint* display, COLORREF colour,
                         const std::string& label = std::string());
    void clearBlockDisplays() {
        blockDisplays.clear();
        ++rebuilds;
    }
    void addBlockDisplay(const BlockDisplay& block) { blockDisplays.push_back(block); }

    // Recomputes every track output and drops every correspondence; at once
    // when evaluating on demand, otherwise left to the background evaluation
    // (and skipped right after a rebuild, when nothing was read before).
    void refreshAll();
    // Evaluates what painting needs and is missing, when evaluating on demand.
    void evaluateMissing();

    void setMark(std::optional<GPSPoint> point);
    std::optional<GPSPoint> getMark() const;

    // Paints the client rectangle: background, correspondences, tracks,
    // merged tracks, the mark.
    void paint(DisplaySurface& dc);

    // The legend's lines: every track, then every merged track drawn.
    std::vector<LegendEntry> legendEntries() const;

    // How many of the drawn points (tracks and merged tracks, as far as they
    // are computed) lie in a window rectangle of the current view, counting
    // about `samples` points at most, evenly spread over each line.
    size_t pointsInRect(const Rect& rect, size_t samples) const;

    // Points and length of the output of the track display at `index`, as far
    // as it has been computed (nothing is evaluated here); none before that.
    struct TrackSummary {
        size_t points = 0;
        double length = 0.0;  // metres along the track
    };
    std::optional<TrackSummary> trackSummary(size_t index) const;

    int mode = AxisEastNorth;
    std::array<ViewTransform, kAxisModeCount> views{};
    std::vector<TrackDisplayEntry> trackDisplays;
    std::vector<BlockDisplay> blockDisplays;
    Rect clientRect;
    bool hasMark = false;
    GPSPoint mark;
    // Choices of the view menu, not stored in projects.
    bool showCorrespondences = true;
    // Whether painting and fitting evaluate what they lack first (the command
    // line, tests); the window evaluates in the background instead and paints
    // what is ready.
    bool evaluateOnDemand = true;
    // Counts the rebuilds of the displays; a background evaluation gathered
    // before the last one is stale.
    uint64_t rebuilds = 0;
    bool freshSinceRebuild = false;
    bool showLegend = true;
    // The spread band of merged tracks that carry one (robust merge), in the
    // plan view.
    bool showSpread = true;
};
