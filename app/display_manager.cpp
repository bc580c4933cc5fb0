#include "app/display_manager.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "app/normal_display_filter.h"

namespace {

using DisplayObject = DisplayingOfProcessingFiltersList<GPSPoint>;

DisplayObject* displayObjectOf(const DisplayCacheHolder& cache) {
    return cache ? cache->display.get() : nullptr;
}

// Outputs of display objects within one paint or fit: a display object whose
// output is missing is evaluated at most once, so a chain that yields nothing
// (and may report a missing file) does not run again for every use.
class Evaluation {
  public:
    PointBufferHolder output(DisplayObject* display) {
        if (display == nullptr)
            return {};
        if (display->outputBuffer)
            return display->outputBuffer;
        if (!evaluated_.insert(display).second)
            return {};
        display->recompute();
        return display->outputBuffer;
    }
    PointBufferHolder output(const DisplayCacheHolder& cache) {
        return output(displayObjectOf(cache));
    }

  private:
    std::unordered_set<const DisplayObject*> evaluated_;
};

// Scale that spreads [lo, hi] over `size` pixels, or 0 when the data have no
// usable extent on this axis.
double spreadingScale(bool hasData, double lo, double hi, int64_t size) {
    if (!hasData || !(hi > lo))
        return 0.0;
    if (size <= 0)
        return 1.0;
    double scale = static_cast<double>(size) / (hi - lo);
    return std::isfinite(scale) && scale > 0.0 ? scale : 0.0;
}

// Offset that puts the value v in the middle of `size` pixels.
double centringOffset(double v, int64_t size, double scale) {
    return (size > 0 ? static_cast<double>(size) / 2.0 / scale : 0.0) - v;
}

}  // namespace

bool DataToDisplayManager::setMode(int m) {
    if (!isValidAxisMode(m))
        return false;
    mode = m;
    if (!views[m].valid && !trackDisplays.empty())
        fitToWindow(false);
    return true;
}

void DataToDisplayManager::fitToWindow(bool keepProportions) {
    if (trackDisplays.empty())
        return;
    RefCounterHolder<Display_CalcBounds> bounds(new Display_CalcBounds);
    RefCounterHolder<NormalDisplayFilter> drawer(new NormalDisplayFilter);
    Evaluation evaluation;
    double minX = 0.0, minY = 0.0, maxX = 0.0, maxY = 0.0;
    bool first = true;
    for (const TrackDisplayEntry& entry : trackDisplays) {
        PointBufferHolder points = evaluation.output(entry.display);
        if (points)
            drawer->drawPoints(points, RefCounterHolder<DisplayInterface<GPSPoint>>(bounds));
        auto [x1, y1] = axisValues(mode, bounds->minimum);
        auto [x2, y2] = axisValues(mode, bounds->maximum);
        if (first) {
            minX = x1;
            minY = y1;
            maxX = x2;
            maxY = y2;
            first = false;
        } else {
            minX = std::min(minX, x1);
            minY = std::min(minY, y1);
            maxX = std::max(maxX, x2);
            maxY = std::max(maxY, y2);
        }
    }

    // No segment at all leaves the bounds crossed (minimum above maximum).
    bool hasX = std::isfinite(minX) && std::isfinite(maxX) && minX <= maxX;
    bool hasY = std::isfinite(minY) && std::isfinite(maxY) && minY <= maxY;
    if (!hasX && !hasY)
        return;

    int64_t width = static_cast<int64_t>(clientRect.right) - clientRect.left;
    int64_t height = static_cast<int64_t>(clientRect.bottom) - clientRect.top;
    double scaleX = spreadingScale(hasX, minX, maxX, width);
    double scaleY = spreadingScale(hasY, minY, maxY, height);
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
    if (keepProportions)
        scaleX = scaleY = std::min(scaleX, scaleY);

    ViewTransform& view = views[mode];
    view.scaleX = scaleX;
    view.scaleY = scaleY;
    view.offsetX = spreadX ? -minX : centringOffset(hasX ? minX : 0.0, width, scaleX);
    view.offsetY = spreadY ? -minY : centringOffset(hasY ? minY : 0.0, height, scaleY);
    view.valid = true;
}

void DataToDisplayManager::pan(WindowPoint from, WindowPoint to) {
    ViewTransform& view = views[mode];
    view.offsetX += (to.x - from.x) / view.scaleX;
    view.offsetY += (to.y - from.y) / view.scaleY;
    view.valid = true;
}

void DataToDisplayManager::zoom(WindowPoint from, WindowPoint to, bool uniform) {
    ViewTransform& view = views[mode];
    double u = from.x / view.scaleX;
    double fx = u != 0.0 ? to.x / u : 0.0;
    double w = from.y / view.scaleY;
    double fy = w != 0.0 ? to.y / w : 0.0;
    view.valid = true;
    // A factor that is not a positive finite number would flip or destroy the view.
    auto usable = [](double f) { return f > 0.0 && std::isfinite(f); };
    if (uniform) {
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

GPSPoint DataToDisplayManager::screenToPoint(WindowPoint p) const {
    auto [x, y] = views[mode].fromWindow(p.x, p.y);
    return pointFromAxisValues(mode, x, y);
}

DisplayCacheHolder DataToDisplayManager::makeDisplay(ProcessingFiltersList<GPSPoint>* chain) {
    auto* display = new DisplayObject;
    display->chain = chain;
    display->displayingFilter = new NormalDisplayFilter;
    return DisplayCacheHolder(new DisplayingOfProcessingFiltersListGPSPoint(display));
}

void DataToDisplayManager::addTrackDisplay(DisplayingOfProcessingFiltersListGPSPoint* display,
                                           COLORREF colour) {
    TrackDisplayEntry entry;
    entry.display = display;
    entry.colour = colour;
    trackDisplays.push_back(entry);
}

void DataToDisplayManager::refreshAll() {
    for (const TrackDisplayEntry& entry : trackDisplays)
        if (DisplayObject* display = displayObjectOf(entry.display))
            display->recompute();
    for (BlockDisplay& block : blockDisplays)
        for (SecondaryEntry& secondary : block.secondaries)
            if (secondary.correspondenceCache)
                secondary.correspondenceCache->invalidate();
}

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

void DataToDisplayManager::paint(DisplaySurface& dc) {
    dc.fillRect(clientRect, kColourBlack);
    RefCounterHolder<WindowDisplayInterface> window =
        dc.createDisplayInterface(mode, views[mode], clientRect);
    if (!window)
        return;
    window->currentColour = kDefaultLineColour;
    RefCounterHolder<DisplayInterface<GPSPoint>> target(window);
    Evaluation evaluation;

    for (const TrackDisplayEntry& entry : trackDisplays)
        evaluation.output(entry.display);

    RefCounterHolder<NormalDisplayFilter> painter(new NormalDisplayFilter);

    // Correspondences first: matching runs even when they are not drawn,
    // because the merged track needs them.
    for (BlockDisplay& block : blockDisplays) {
        window->currentColour = block.matchColour;
        if (!block.matchingFilter)
            continue;
        PointBufferHolder primary = evaluation.output(block.primaryMatchingDisplay);
        for (SecondaryEntry& secondary : block.secondaries) {
            if (!secondary.correspondenceCache || secondary.correspondenceCache->holder)
                continue;
            PointBufferHolder points = evaluation.output(secondary.matchingDisplay);
            block.matchingFilter->match(primary, points, secondary.correspondenceCache->holder);
        }
        if (block.matchColour != 0) {
            for (SecondaryEntry& secondary : block.secondaries)
                if (secondary.correspondenceCache)
                    painter->drawCorrespondences(secondary.correspondenceCache->holder, target);
        }
    }

    for (const TrackDisplayEntry& entry : trackDisplays) {
        window->currentColour = entry.colour;
        DisplayObject* display = displayObjectOf(entry.display);
        PointBufferHolder points = evaluation.output(display);
        if (!points)
            continue;
        if (display->displayingFilter)
            display->displayingFilter->drawPoints(points, target);
        else
            painter->drawPoints(points, target);
    }

    for (BlockDisplay& block : blockDisplays) {
        if (!block.mergingFilter || block.mergedColour == 0 || !block.mergedCache)
            continue;
        if (!block.mergedCache->holder) {
            RefCounterHolder<MatchPairBuffer> pairs(new MatchPairBuffer);
            for (const SecondaryEntry& secondary : block.secondaries) {
                MatchPair<GPSPoint> pair;
                pair.points = evaluation.output(secondary.mergingDisplay);
                if (secondary.correspondenceCache)
                    pair.crossInfos = secondary.correspondenceCache->holder;
                pairs->push_back(pair);
            }
            PointBufferHolder merged;
            block.mergingFilter->merge(evaluation.output(block.primaryMergingDisplay), pairs,
                                       merged);
            // Only a named point buffer is kept; anything else is merged again next time.
            if (auto* track = dynamic_cast<GPSPointBuffer*>(merged.get()))
                block.mergedCache->holder = track;
        }
        window->currentColour = block.mergedColour;
        if (block.mergedCache->holder)
            painter->drawPoints(PointBufferHolder(block.mergedCache->holder.get()), target);
    }

    // The mark is a cross one data unit wide, so it grows with the zoom.
    if (hasMark && mode == AxisEastNorth) {
        window->currentColour = kMarkColour;
        GPSPoint a = mark, b = mark;
        a.east -= 0.5;
        b.east += 0.5;
        window->drawLine(a, b);
        a = b = mark;
        a.north += 0.5;
        b.north -= 0.5;
        window->drawLine(a, b);
    }
    window->finish();
}
