/*
 * Replaces the window and the filters, so that display code can be tested by reading plain vectors
 * and counters. A list of coordinates becomes a point buffer, a chain of one filter hands out
 * copies of it, and the manager under test wraps that chain as a display. Painting goes to a
 * surface whose interfaces append to vectors the surface owns, so a test paints first and reads
 * the surface afterwards.
 */
#pragma once

#include <string>
#include <vector>

#include "app/display_manager.h"
#include "app/window_display_interface.h"
#include "core/buffer.h"
#include "filters/processing_filters_list.h"

// Fakes shared by the display tests: a chain head that produces fixed points,
// a surface that records what is painted, and matching and merging filters
// that count their calls.
namespace displaytest {

// East comes first here, whereas setUtm takes north first: {10, 20} is east 10, north 20.
struct Xyz {
    double east;
    double north;
    double altitude = 0.0;
};

inline RefCounterHolder<GPSPointBuffer> track(const std::vector<Xyz>& points) {
    RefCounterHolder<GPSPointBuffer> b(new GPSPointBuffer);
    b->name = "track.seg";
    for (const Xyz& p : points) {
        GPSPoint g;
        g.setUtm(p.north, p.east, p.altitude);
        b->push_back(g);
    }
    // Runs after the last push_back, so that it sees the whole track.
    b->recompute(GPSPointBuffer::RecomputeIndices);
    return b;
}

// Ignores its input and returns a copy of its points (none: an empty holder).
class FixedPointsFilter : public ProcessingFilter<GPSPoint> {
  public:
    // The counter is borrowed and has to outlive the filter; with null nothing is counted.
    explicit FixedPointsFilter(RefCounterHolder<GPSPointBuffer> points, int* runs = nullptr)
        : points(points), runs(runs) {}
    PointBufferHolder process(PointBufferHolder) override {
        // Counted before the check for points, so a run that yields nothing counts too.
        if (runs != nullptr)
            ++*runs;
        if (!points)
            return {};
        auto* copy = new GPSPointBuffer(*points);
        return PointBufferHolder(copy);
    }
    RefCounterHolder<GPSPointBuffer> points;
    int* runs;
};

// A display object over a chain holding only a FixedPointsFilter.
inline DisplayCacheHolder fixedDisplay(DataToDisplayManager& manager,
                                       RefCounterHolder<GPSPointBuffer> points,
                                       int* runs = nullptr) {
    RefCounterHolder<ProcessingFiltersList<GPSPoint>> chain(new ProcessingFiltersList<GPSPoint>);
    chain->append(new FixedPointsFilter(points, runs));
    return manager.makeDisplay(chain.get());
}

struct Drawn {
    COLORREF colour;
    PixelSegment segment;
    bool thin = false;
};

class RecordingDisplay : public WindowDisplayInterface {
  public:
    // Keeps references to the caller's vector and counter, so both must outlive this object.
    RecordingDisplay(int mode, const ViewTransform& view, const Rect& rect, std::vector<Drawn>& out,
                     int& finished)
        : WindowDisplayInterface(mode, view, rect), out(out), finished(finished) {}
    void finish() override { ++finished; }
    std::vector<Drawn>& out;
    int& finished;

  protected:
    void drawPixelSegment(const PixelSegment& s, COLORREF colour) override {
        // Stores the value thin has at this moment; changing it later leaves recorded lines as
        // they were.
        out.push_back({colour, s, thin});
    }
};

// Records pile up from one paint to the next: take a new surface, or clear the vectors, to look at
// one paint alone.
class RecordingSurface : public DisplaySurface {
  public:
    void fillRect(const Rect& rect, COLORREF colour) override {
        fills.push_back({rect, colour});
        // Runs parallel to fills: true if no line had been recorded when that fill came.
        fillsBeforeFirstLine.push_back(lines.empty());
    }
    RefCounterHolder<WindowDisplayInterface> createDisplayInterface(
        int mode, const ViewTransform& view, const Rect& clientRect) override {
        return RefCounterHolder<WindowDisplayInterface>(
            new RecordingDisplay(mode, view, clientRect, lines, finished));
    }
    std::vector<COLORREF> colours() const {
        std::vector<COLORREF> c;
        for (const Drawn& d : lines)
            c.push_back(d.colour);
        return c;
    }
    struct Fill {
        Rect rect;
        COLORREF colour;
    };
    std::vector<Fill> fills;
    std::vector<bool> fillsBeforeFirstLine;
    std::vector<Drawn> lines;
    int finished = 0;
};

// One correspondence per call: the first `primaryCount` primary points with
// the first `secondaryCount` secondary points.
class CountingMatchingFilter : public MatchingFilter<GPSPoint> {
  public:
    void match(PointBufferHolder primary, PointBufferHolder secondary,
               RefCounterHolder<Buffer<CrossInfo<GPSPoint>>>& out) override {
        ++calls;
        // A missing or too short track leaves out untouched, though the call has already been
        // counted.
        if (!primary || !secondary || primary->size() < 2 || secondary->size() < 2)
            return;
        out = new Buffer<CrossInfo<GPSPoint>>;
        CrossInfo<GPSPoint> info;
        // Both loops stop at the end of their track: with the defaults 2 and 3, a secondary of two
        // points gives 2 x 2 pairs instead of 2 x 3.
        for (size_t i = 0; i < primaryCount && i < primary->size(); ++i)
            info.primaryPoints.push_back((*primary)[i]);
        for (size_t i = 0; i < secondaryCount && i < secondary->size(); ++i)
            info.secondaryPoints.push_back((*secondary)[i]);
        out->push_back(info);
        out->push_back(CrossInfo<GPSPoint>());  // empty: draws nothing
    }
    size_t primaryCount = 2;
    size_t secondaryCount = 3;
    int calls = 0;
};

// Returns the primary track shifted one unit north, as a named or plain buffer.
class CountingMergingFilter : public MergingFilter<GPSPoint> {
  public:
    void merge(PointBufferHolder primary, RefCounterHolder<Buffer<MatchPair<GPSPoint>>> pairs,
               PointBufferHolder& out) override {
        ++calls;
        lastPairCount = pairs ? pairs->size() : 0;
        // Looks at the first pair only, once null and empty are ruled out.
        lastPairsHadCorrespondences = pairs && !pairs->empty() && (*pairs)[0].crossInfos;
        // Drops an earlier result, so that without a primary the caller gets an empty holder.
        out.reset();
        if (!primary)
            return;
        // Both kinds are filled through the base type; setting named to false shows how the caller
        // treats a result that is not a GPSPointBuffer.
        Buffer<GPSPoint>* result = named ? new GPSPointBuffer : new Buffer<GPSPoint>;
        // Taken by value, so the shift does not reach the primary's own points.
        for (GPSPoint p : *primary) {
            p.north += 1.0;
            result->push_back(p);
        }
        out = result;
    }
    bool named = true;
    int calls = 0;
    size_t lastPairCount = 0;
    bool lastPairsHadCorrespondences = false;
};

}  // namespace displaytest
