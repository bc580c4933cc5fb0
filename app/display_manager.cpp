/*
 * Fits, moves and paints a view of tracks, correspondences and merged tracks, working on caches
 * that the evaluation code fills. Each axis mode has its own entry in views, and fitting, panning
 * and zooming change only the entry of the current mode. Fitting draws the ready points onto a
 * bounds collector instead of a window and derives scale and offset from the result. With
 * evaluateOnDemand set, painting and fitting first compute what is missing; otherwise they use
 * what is ready and pass over the rest.
 */
#include "app/display_manager.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "app/display_calc_bounds.h"
#include "app/evaluation/evaluation_plan.h"
#include "app/evaluation/jobs.h"
#include "app/normal_display_filter.h"
#include "app/spread_band.h"
#include "matching/robust_merge.h"

namespace {

using DisplayObject = DisplayingOfProcessingFiltersList<GPSPoint>;

DisplayObject* displayObjectOf(const DisplayCacheHolder& cache) {
    return cache ? cache->display.get() : nullptr;
}

// What is ready of a display object: its output, or nothing.
PointBufferHolder ready(const DisplayCacheHolder& cache) {
    DisplayObject* display = displayObjectOf(cache);
    return display != nullptr ? display->outputBuffer : PointBufferHolder();
}

// Scale that spreads [lo, hi] over `size` pixels, or 0 when the data have no
// usable extent on this axis.
double spreadingScale(bool hasData, double lo, double hi, int64_t size) {
    // The negated comparison also turns away a bound that is not a number.
    if (!hasData || !(hi > lo))
        return 0.0;
    // Without pixels the axis still counts as having extent, so fitToWindow keeps this 1 instead
    // of taking over the other axis's scale.
    if (size <= 0)
        return 1.0;
    double scale = static_cast<double>(size) * (1.0 - 2.0 * kFitMargin) / (hi - lo);
    // A range too wide for a double gives 0 and one that is too narrow gives infinity; both are
    // treated as no extent.
    return std::isfinite(scale) && scale > 0.0 ? scale : 0.0;
}

// Offset that puts the value v in the middle of `size` pixels; without pixels
// v goes to the edge.
double centringOffset(double v, int64_t size, double scale) {
    // The offset is in data units, so half the window is divided by the scale before v is taken
    // off.
    return (size > 0 ? static_cast<double>(size) / 2.0 / scale : 0.0) - v;
}

// Whether the block draws a merged track.
bool drawsMergedTrack(const BlockDisplay& block) {
    // Tests the settings and the cache object, not the result: mergedCache may still be without a
    // holder, which mergedTrack checks.
    return block.mergingFilter && block.mergedColour != 0 && block.mergedCache;
}

// The block's merged track when it is drawn and ready, or an empty holder.
PointBufferHolder mergedTrack(const BlockDisplay& block) {
    if (!drawsMergedTrack(block) || !block.mergedCache->holder)
        return {};
    return PointBufferHolder(block.mergedCache->holder.get());
}

}  // namespace

// The mode changes before the fit, because fitToWindow works on the view of the current mode. When
// the fit finds nothing to measure, the view stays not valid and the next switch to this mode
// tries again.
bool DataToDisplayManager::setMode(int m) {
    if (!isValidAxisMode(m))
        return false;
    mode = m;
    if (!views[m].valid && !trackDisplays.empty())
        fitToWindow(false);
    return true;
}

// Blocks until the plan has run and its results are installed, so the callers can read the caches
// straight afterwards.
void DataToDisplayManager::evaluateMissing() {
    if (!evaluateOnDemand)
        return;
    evaluation::RunOptions options;
    options.jobs = evaluation::jobs();
    evaluation::evaluateNow(*this, options);
}

// Each track and merged track is drawn on a Display_CalcBounds of its own, whose two corners
// become axis values of the mode and are then joined in one box.
std::optional<DataBox> DataToDisplayManager::drawnBounds() {
    evaluateMissing();
    RefCounterHolder<NormalDisplayFilter> drawer(new NormalDisplayFilter);
    DataBox box;
    bool first = true;
    auto widen = [&](double x1, double y1, double x2, double y2) {
        // The first item replaces the box; joining it with the zeros of a new DataBox would pull
        // the origin into the range.
        if (first) {
            box = DataBox{x1, y1, x2, y2};
            first = false;
            return;
        }
        box.minX = std::min(box.minX, x1);
        box.minY = std::min(box.minY, y1);
        box.maxX = std::max(box.maxX, x2);
        box.maxY = std::max(box.maxY, y2);
    };
    // Bounds of each item on their own: a normalised mode projects the
    // distance bounds with the length of the track that supplied them.
    auto widenBy = [&](const PointBufferHolder& points) {
        RefCounterHolder<Display_CalcBounds> bounds(new Display_CalcBounds);
        // An item without points still reaches widen, with crossed corners. For plain coordinates
        // they do no harm beside a real range: the smaller of 100000000 and 5 is 5, the larger of
        // -100000000 and 9 is 9.
        if (points)
            drawer->drawPoints(points, RefCounterHolder<DisplayInterface<GPSPoint>>(bounds));
        auto [x1, y1] = axisValues(mode, bounds->minimum);
        auto [x2, y2] = axisValues(mode, bounds->maximum);
        widen(x1, y1, x2, y2);
    };
    for (const TrackDisplayEntry& entry : trackDisplays)
        widenBy(ready(entry.display));
    for (const BlockDisplay& block : blockDisplays)
        if (PointBufferHolder merged = mergedTrack(block))
            widenBy(merged);
    if (first)
        return std::nullopt;
    // No segment at all leaves the bounds crossed (minimum above maximum).
    bool hasX = std::isfinite(box.minX) && std::isfinite(box.maxX) && box.minX <= box.maxX;
    bool hasY = std::isfinite(box.minY) && std::isfinite(box.maxY) && box.minY <= box.maxY;
    if (!hasX || !hasY)
        return std::nullopt;
    // The mark joins only after the test for emptiness, so a mark alone gives no bounds.
    if (hasMark && mode == AxisEastNorth)
        widen(mark.east, mark.north, mark.east, mark.north);
    return box;
}

// Both early returns leave the view as it was, its valid flag included.
void DataToDisplayManager::fitToWindow(bool keepProportions) {
    if (trackDisplays.empty())
        return;
    std::optional<DataBox> bounds = drawnBounds();
    if (!bounds)
        return;
    const DataBox& b = *bounds;

    // Subtracted in 64 bits, so that edges far apart do not overflow a narrower type.
    int64_t width = static_cast<int64_t>(clientRect.right) - clientRect.left;
    int64_t height = static_cast<int64_t>(clientRect.bottom) - clientRect.top;
    double scaleX = spreadingScale(true, b.minX, b.maxX, width);
    double scaleY = spreadingScale(true, b.minY, b.maxY, height);
    bool spreadX = scaleX > 0.0;
    bool spreadY = scaleY > 0.0;
    // An axis without extent (one place, a track parallel to an axis) takes
    // the other axis's scale, or one pixel per data unit when neither has one.
    if (!spreadX && !spreadY)
        scaleX = scaleY = 1.0;
    else if (!spreadX)
        scaleX = scaleY;
    else if (!spreadY)
        scaleY = scaleX;
    // The smaller scale is the one at which both ranges fit: with 2 and 5 pixels per unit, 5 would
    // push the first range out of the window.
    if (keepProportions)
        scaleX = scaleY = std::min(scaleX, scaleY);

    // Centred on both axes: with proportions kept the data sit in the middle
    // of the longer axis instead of in a corner.
    ViewTransform& view = views[mode];
    view.scaleX = scaleX;
    view.scaleY = scaleY;
    // For x from 100 to 468 in 800 pixels, the scale is 800 * 0.92 / 368 = 2 and the middle 284,
    // so the offset is 200 - 284 = -84. The value 100 then lands at (100 - 84) * 2 = 32 pixels,
    // the 4 % margin.
    view.offsetX = width > 0 ? centringOffset((b.minX + b.maxX) / 2.0, width, scaleX) : -b.minX;
    view.offsetY = height > 0 ? centringOffset((b.minY + b.maxY) / 2.0, height, scaleY) : -b.minY;
    view.valid = true;
}

void DataToDisplayManager::pan(WindowPoint from, WindowPoint to) {
    ViewTransform& view = views[mode];
    // The drag is in pixels and the offset in data units: 30 pixels at 2 pixels per unit move the
    // view by 15 units.
    view.offsetX += (to.x - from.x) / view.scaleX;
    view.offsetY += (to.y - from.y) / view.scaleY;
    // A view the user has moved counts as set, so setMode does not fit it again on returning to
    // this mode.
    view.valid = true;
}

// Finds the data distance from the window's edge to the start of the drag, then the scale that
// puts the same distance at its end. At scale 2 a drag from 100 to 150 gives u = 50 and a new
// scale of 3. The offsets stay, which is what holds the corner in place.
void DataToDisplayManager::zoom(WindowPoint from, WindowPoint to, bool uniform) {
    ViewTransform& view = views[mode];
    double u = from.x / view.scaleX;
    // A drag that starts on the edge has no distance to scale by; the 0 is refused by usable, and
    // the axis keeps its scale.
    double fx = u != 0.0 ? to.x / u : 0.0;
    double w = from.y / view.scaleY;
    double fy = w != 0.0 ? to.y / w : 0.0;
    view.valid = true;
    // A factor that is not a positive finite number would flip or destroy the view.
    auto usable = [](double f) { return f > 0.0 && std::isfinite(f); };
    if (uniform) {
        // The larger scale serves both axes, so an axis that gave 0 does not block the other.
        double m = std::max(fx, fy);
        if (usable(m))
            view.scaleX = view.scaleY = m;
    } else {
        if (usable(fx))
            view.scaleX = fx;
        if (usable(fy))
            view.scaleY = fy;
    }
}

void DataToDisplayManager::stretchAbout(WindowPoint anchor, WindowPoint from, WindowPoint to,
                                        bool uniform) {
    // zoom serves only to work out the new scales. They must be read before the earlier view is
    // put back, and are then applied to it about the anchor.
    ViewTransform before = views[mode];
    zoom(from, to, uniform);
    ViewTransform& view = views[mode];
    double scaleX = view.scaleX, scaleY = view.scaleY;
    view = before;
    view.rescaleAbout(anchor.x, anchor.y, scaleX, scaleY);
}

void DataToDisplayManager::zoomAt(WindowPoint anchor, double factor) {
    ViewTransform& view = views[mode];
    // Both scales take the same factor, so unequal ones keep their ratio.
    view.rescaleAbout(anchor.x, anchor.y, view.scaleX * factor, view.scaleY * factor);
}

GPSPoint DataToDisplayManager::screenToPoint(WindowPoint p) const {
    auto [x, y] = views[mode].fromWindow(p.x, p.y);
    return pointFromAxisValues(mode, x, y);
}

// Only ties the parts together; the output comes from a later evaluation.
DisplayCacheHolder DataToDisplayManager::makeDisplay(ProcessingFiltersList<GPSPoint>* chain) {
    auto* display = new DisplayObject;
    display->chain = chain;
    display->displayingFilter = new NormalDisplayFilter;
    return DisplayCacheHolder(new DisplayingOfProcessingFiltersListGPSPoint(display));
}

void DataToDisplayManager::addTrackDisplay(DisplayingOfProcessingFiltersListGPSPoint* display,
                                           COLORREF colour, const std::string& label) {
    TrackDisplayEntry entry;
    entry.display = display;
    entry.colour = colour;
    entry.label = label;
    trackDisplays.push_back(entry);
}

void DataToDisplayManager::refreshAll() {
    // In the window the displays were just built from the files: nothing to
    // read again yet (this spared evaluating every block twice).
    if (!evaluateOnDemand && freshSinceRebuild) {
        // The flag spares one refresh only: a second one without a rebuild in between invalidates
        // the tracks again.
        freshSinceRebuild = false;
        return;
    }
    freshSinceRebuild = false;
    for (const TrackDisplayEntry& entry : trackDisplays)
        if (DisplayObject* display = displayObjectOf(entry.display))
            display->invalidate();
    if (evaluateOnDemand) {
        evaluation::RunOptions options;
        options.jobs = evaluation::jobs();
        evaluation::GatherOptions gather;
        // Correspondences matched now would be dropped again by the loop below, so only tracks are
        // evaluated.
        gather.tracksOnly = true;
        evaluation::evaluateNow(*this, options, gather);
    }
    for (BlockDisplay& block : blockDisplays)
        for (SecondaryEntry& secondary : block.secondaries)
            if (secondary.correspondenceCache)
                secondary.correspondenceCache->invalidate();
}

// Clearing leaves the old coordinates in mark; hasMark alone says whether they count.
void DataToDisplayManager::setMark(std::optional<GPSPoint> point) {
    hasMark = point.has_value();
    if (point)
        mark = *point;
}

std::optional<GPSPoint> DataToDisplayManager::getMark() const {
    if (!hasMark)
        return std::nullopt;
    return mark;
}

// Draws from back to front, since later drawing covers earlier. Without a display interface only
// the background is filled.
void DataToDisplayManager::paint(DisplaySurface& dc) {
    dc.fillRect(clientRect, kColourBlack);
    RefCounterHolder<WindowDisplayInterface> window =
        dc.createDisplayInterface(mode, views[mode], clientRect);
    if (!window)
        return;
    window->currentColour = kDefaultLineColour;
    RefCounterHolder<DisplayInterface<GPSPoint>> target(window);
    // Must come before the caches are read below. When the window evaluates in the background this
    // does nothing, and items not ready are missing from this painting.
    evaluateMissing();

    RefCounterHolder<NormalDisplayFilter> painter(new NormalDisplayFilter);

    // Correspondences first, thin and darker than their colour: matching runs
    // even when they are not drawn, because the merged track needs them.
    window->thin = true;
    for (BlockDisplay& block : blockDisplays) {
        window->currentColour = subduedColour(block.matchColour);
        if (!block.matchingFilter)
            continue;
        if (block.matchColour != 0 && showCorrespondences) {
            for (SecondaryEntry& secondary : block.secondaries)
                if (secondary.correspondenceCache)
                    painter->drawCorrespondences(secondary.correspondenceCache->holder, target);
        }
    }
    window->thin = false;

    for (const TrackDisplayEntry& entry : trackDisplays) {
        window->currentColour = entry.colour;
        DisplayObject* display = displayObjectOf(entry.display);
        PointBufferHolder points = ready(entry.display);
        if (!points)
            continue;
        // Points being there proves that display is not null, because ready gives nothing without
        // a display object.
        if (display->displayingFilter)
            display->displayingFilter->drawPoints(points, target);
        else
            painter->drawPoints(points, target);
    }

    for (BlockDisplay& block : blockDisplays) {
        PointBufferHolder merged = mergedTrack(block);
        window->currentColour = block.mergedColour;
        // The band goes first so that the merged line lies on top of it.
        if (merged && showSpread && mode == AxisEastNorth &&
            dynamic_cast<RobustMergeFilter*>(block.mergingFilter.get()) != nullptr)
            drawSpreadBand(*merged, *target, subduedColour(block.mergedColour));
        if (merged)
            painter->drawPoints(merged, target);
    }

    // The mark keeps its size on the screen at any zoom.
    if (hasMark && mode == AxisEastNorth)
        window->drawScreenCross(mark, kMarkArm, kMarkColour);
    window->finish();
}

// A merged track is listed once it is set to be drawn, even while its result is still to be
// computed.
std::vector<LegendEntry> DataToDisplayManager::legendEntries() const {
    std::vector<LegendEntry> entries;
    for (const TrackDisplayEntry& entry : trackDisplays)
        entries.push_back({entry.label, entry.colour, false});
    for (const BlockDisplay& block : blockDisplays)
        if (drawsMergedTrack(block))
            entries.push_back({block.name, block.mergedColour, true});
    return entries;
}

std::optional<DataToDisplayManager::TrackSummary> DataToDisplayManager::trackSummary(
    size_t index) const {
    if (index >= trackDisplays.size())
        return std::nullopt;
    DisplayObject* display = displayObjectOf(trackDisplays[index].display);
    if (display == nullptr || !display->outputBuffer)
        return std::nullopt;
    const Buffer<GPSPoint>& points = *display->outputBuffer;
    // An output that is computed but empty gives 0 points and length 0, whereas one not computed
    // yet gives no summary.
    TrackSummary summary;
    summary.points = points.size();
    // The distances run along the track from its first point.
    for (size_t i = 0; i < points.size(); ++i)
        summary.length = std::max(summary.length, points[i].distance);
    return summary;
}

size_t DataToDisplayManager::pointsInRect(const Rect& rect, size_t samples) const {
    std::vector<const Buffer<GPSPoint>*> lines;
    size_t total = 0;
    for (const TrackDisplayEntry& entry : trackDisplays) {
        DisplayObject* display = displayObjectOf(entry.display);
        if (display != nullptr && display->outputBuffer) {
            lines.push_back(display->outputBuffer.get());
            total += display->outputBuffer->size();
        }
    }
    for (const BlockDisplay& block : blockDisplays) {
        if (drawsMergedTrack(block) && block.mergedCache->holder) {
            lines.push_back(block.mergedCache->holder.get());
            total += block.mergedCache->holder->size();
        }
    }
    // One line of 10500 points with 1000 samples gives a stride of 10 and 1050 points tested, as
    // the division rounds down. With samples at 0 the stride is the total, so just the first point
    // of each line is tested. The lower limit of 1 keeps the loop below advancing.
    const size_t stride = std::max<size_t>(1, samples > 0 ? total / samples : total);
    const ViewTransform& view = views[mode];
    size_t inside = 0;
    for (const Buffer<GPSPoint>* points : lines) {
        for (size_t i = 0; i < points->size(); i += stride) {
            auto [x, y] = axisValues(mode, (*points)[i]);
            // Given the bottom edge, this yields positions measured downward like the rectangle's,
            // unlike those pan and zoom take.
            auto [xs, ys] = view.toWindow(x, y, clientRect.bottom);
            // Right and bottom edges are left out, so a point on the border of two adjoining
            // rectangles counts in one of them. The result is the number of sampled points, not
            // scaled up to the total.
            if (xs >= rect.left && xs < rect.right && ys >= rect.top && ys < rect.bottom)
                ++inside;
        }
    }
    return inside;
}
