// Merge quality on generated recordings with known truth and agreement on
// the real recordings: prints tables (not a timed test).
//
//   merge_quality_bench [DATA_FOLDER]   (default: the shared data beside the sources)
//
// Distances are counted per length of route: the median distance of the
// samples on each 5 m of the truth, each stretch once, then the median and
// 95th percentile over the stretches; "out" measures the track's points to
// the truth, "in" the truth to the track's line (so leaving out doubtful
// stretches is not rewarded), "both" pools the two.

#include <sys/resource.h>
#include <GeographicLib/UTMUPS.hpp>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "bench/matching/synthetic_recordings.h"
#include "matching/default_merge.h"
#include "matching/deformation_matching.h"
#include "matching/positional_matching.h"
#include "matching/primary_choice.h"
#include "matching/robust_merge.h"

namespace {

using Holder = RefCounterHolder<Buffer<GPSPoint>>;

// A place on the UTM plane in metres, north first. The braces that build it elsewhere rely on that
// order, so swapping the fields would silently exchange the axes.
struct P2 {
    double n, e;
};

// Nearest distance from a point to a polyline, with a grid of segments.
class Polyline {
  public:
    // Segment k joins point k to point k + 1. arc_ holds the running length up to each point, and
    // each segment is filed under the cells of its bounding box, so a search near a place finds
    // every segment that passes there.
    explicit Polyline(std::vector<P2> v) : v_(std::move(v)) {
        arc_.assign(v_.size(), 0.0);
        for (size_t k = 1; k < v_.size(); ++k)
            arc_[k] = arc_[k - 1] + std::hypot(v_[k].n - v_[k - 1].n, v_[k].e - v_[k - 1].e);
        for (size_t k = 0; k + 1 < v_.size(); ++k) {
            int64_t a0 = cell(std::min(v_[k].n, v_[k + 1].n)),
                    a1 = cell(std::max(v_[k].n, v_[k + 1].n));
            int64_t b0 = cell(std::min(v_[k].e, v_[k + 1].e)),
                    b1 = cell(std::max(v_[k].e, v_[k + 1].e));
            // A long slanting segment would fill a great block of cells: one going 400 m north and
            // 400 m east from a cell corner spans 21 x 21 = 441 cells and goes to long_ instead. A
            // straight 5 km leg due north takes about 251 x 1 cells and stays in the grid.
            if ((a1 - a0 + 1) * (b1 - b0 + 1) > 400) {
                long_.push_back(k);
                continue;
            }
            for (int64_t a = a0; a <= a1; ++a)
                for (int64_t b = b0; b <= b1; ++b)
                    grid_[key(a, b)].push_back(k);
        }
    }
    double length() const { return arc_.empty() ? 0 : arc_.back(); }
    // Distance and arc position of the nearest place (capped at `cap` metres).
    std::pair<double, double> nearest(double n, double e, double cap = 1000) const {
        // An arc of -1 tells the caller that nothing lies nearer than the cap; the distance
        // returned is then the cap itself.
        double best = cap, bestArc = -1;
        auto test = [&](size_t k) {
            double an = v_[k].n, ae = v_[k].e, dn = v_[k + 1].n - an, de = v_[k + 1].e - ae;
            double l2 = dn * dn + de * de;
            // The foot of the perpendicular, as a fraction of the segment and held to its ends.
            // For a segment from (0, 0) to (10, 0) and the point (3, 4), t is 0.3, the distance 4
            // and the arc 3 m past the segment's start. Repeated points have length zero and take
            // t = 0, which avoids a division by zero.
            double t = l2 > 0 ? std::clamp(((n - an) * dn + (e - ae) * de) / l2, 0.0, 1.0) : 0.0;
            double d = std::hypot(n - an - t * dn, e - ae - t * de);
            if (d < best) {
                best = d;
                bestArc = arc_[k] + t * (arc_[k + 1] - arc_[k]);
            }
        };
        // Square rings of cells are searched outwards from the point's own cell. With the default
        // cap of 1000 m the last ring is 50, since 51 * 20 is no longer below 1020.
        for (int ring = 0; ring * kCell < cap + kCell; ++ring) {
            int64_t cn = cell(n), ce = cell(e);
            for (int64_t a = cn - ring; a <= cn + ring; ++a)
                for (int64_t b = ce - ring; b <= ce + ring; ++b) {
                    // Only the rim of the square is new; its inner cells were looked up in earlier
                    // rings.
                    if (std::max(std::llabs(a - cn), std::llabs(b - ce)) != ring)
                        continue;
                    auto it = grid_.find(key(a, b));
                    if (it != grid_.end())
                        for (size_t k : it->second)
                            test(k);
                }
            // Cells beyond this ring are at least ring * 20 m away, wherever the point lies in its
            // own cell. A hit at 15 m in ring 0 therefore still needs ring 1, as a neighbouring
            // cell may hold something nearer, and the search ends after that.
            if (best < ring * kCell)
                break;
        }
        // These segments are absent from the grid, so every search must test them, even after an
        // early end of the rings.
        for (size_t k : long_)
            test(k);
        return {best, bestArc};
    }
    // The same within the stretch of arc lo .. hi of the line (brute force).
    std::pair<double, double> nearestWithin(double n, double e, double lo, double hi) const {
        // There is no cap here: a window that touches no segment gives 1e18 and an arc of -1.
        double best = 1e18, bestArc = -1;
        for (size_t k = 0; k + 1 < v_.size(); ++k) {
            // A segment that overlaps the window is tested over its whole length, so the place
            // found can lie somewhat outside lo .. hi.
            if (arc_[k + 1] < lo || arc_[k] > hi)
                continue;
            double an = v_[k].n, ae = v_[k].e, dn = v_[k + 1].n - an, de = v_[k + 1].e - ae;
            double l2 = dn * dn + de * de;
            double t = l2 > 0 ? std::clamp(((n - an) * dn + (e - ae) * de) / l2, 0.0, 1.0) : 0.0;
            double d = std::hypot(n - an - t * dn, e - ae - t * de);
            if (d < best) {
                best = d;
                bestArc = arc_[k] + t * (arc_[k + 1] - arc_[k]);
            }
        }
        return {best, bestArc};
    }
    // Samples every `step` metres along the line.
    std::vector<P2> samples(double step, double maxJump = 1e9) const {
        std::vector<P2> out;
        for (size_t k = 0; k + 1 < v_.size(); ++k) {
            double len = arc_[k + 1] - arc_[k];
            // A segment longer than maxJump is taken as a gap in the recording, and the straight
            // line across it yields no samples.
            if (len > maxJump)
                continue;
            // Rounding down makes the spacing at least `step` on longer segments: 12 m at a step
            // of 5 gives 2 parts of 6 m. A segment shorter than the step still gives its starting
            // point.
            int parts = std::max(1, static_cast<int>(len / step));
            for (int p = 0; p < parts; ++p) {
                double t = static_cast<double>(p) / parts;
                out.push_back(
                    {v_[k].n + t * (v_[k + 1].n - v_[k].n), v_[k].e + t * (v_[k + 1].e - v_[k].e)});
            }
        }
        // Each segment gives its start but not its end, which the next one supplies; the last
        // point of the line has no next segment and is added here.
        if (!v_.empty())
            out.push_back(v_.back());
        return out;
    }

  private:
    // Cell size in metres. The stopping rule in nearest() depends on it as much as the grid does,
    // so both must use this one value.
    static constexpr double kCell = 20.0;
    // floor rather than a plain cast, which would round towards zero and merge the cells on both
    // sides of it: -5 m belongs to cell -1, not to cell 0.
    static int64_t cell(double v) { return static_cast<int64_t>(std::floor(v / kCell)); }
    // North cell in the upper 32 bits, east cell in the lower. The cast to 32 bits keeps the sign
    // bits of a negative b from spilling over the north half.
    static uint64_t key(int64_t a, int64_t b) {
        return (static_cast<uint64_t>(a) << 32) ^ static_cast<uint32_t>(b);
    }
    std::vector<P2> v_;
    // Length of the line from its start to each point, never decreasing; as long as v_.
    std::vector<double> arc_;
    // From cell key to the numbers of the segments whose bounding box touches the cell. A segment
    // can be listed in several cells and be tested more than once, which does not alter the
    // minimum.
    std::unordered_map<uint64_t, std::vector<size_t>> grid_;
    // Segments too spread out for the grid. Each segment is either here or in grid_, not in both.
    std::vector<size_t> long_;
};

// Altitude is dropped: the distances measured with Polyline are horizontal.
std::vector<P2> pointsOf(const Buffer<GPSPoint>& b) {
    std::vector<P2> v;
    for (const GPSPoint& p : b)
        v.push_back({p.north, p.east});
    return v;
}

// Takes its own copy because it sorts. Values between two ranks are interpolated: for {1, 2, 4,
// 10} and q = 0.5 the rank is 1.5 and the result 2 + 0.5 * (4 - 2) = 3. An empty list gives NAN,
// which the tables print as such.
double percentile(std::vector<double> v, double q) {
    if (v.empty())
        return NAN;
    std::sort(v.begin(), v.end());
    double at = q * static_cast<double>(v.size() - 1);
    size_t k = static_cast<size_t>(at);
    double f = at - static_cast<double>(k);
    return k + 1 < v.size() ? v[k] + f * (v[k + 1] - v[k]) : v[k];
}

// Distances are in metres; far20 is a fraction from 0 to 1, turned into percent only by printRow.
struct Quality {
    double outMedian, outP95, inMedian, inP95, bothMedian, bothP95;
    double far20 = 0;  // share of 5 m stretches (out) farther than 20 m
};

// Per length of the truth: `track` against `truth`.
Quality quality(const Buffer<GPSPoint>& track, const Polyline& truth) {
    Quality q{};
    Polyline line(pointsOf(track));
    std::map<long, std::vector<double>> bins;
    // Samples 1 m apart are grouped by the 5 m stretch of truth they fall on: arc 12.7 goes to bin
    // 2, which covers 10 to 15 m. A long halt puts many samples into one bin, but that bin adds a
    // single median below, so standing still does not weigh more than riding.
    for (const P2& s : line.samples(1.0, 200.0)) {
        auto [d, arc] = truth.nearest(s.n, s.e);
        bins[static_cast<long>((arc < 0 ? 0 : arc) / 5)].push_back(d);
    }
    std::vector<double> out, in;
    for (auto& [k, v] : bins)
        out.push_back(percentile(v, 0.5));
    // The other direction starts from the truth, so a part of the route the track leaves out shows
    // up as large distances, up to the cap of 1000 m. The track's line includes its long segments
    // here, although they gave no samples above.
    for (const P2& s : truth.samples(5.0))
        in.push_back(line.nearest(s.n, s.e).first);
    // Pooled value by value, so each direction weighs by its number of stretches or samples rather
    // than by half.
    std::vector<double> both = out;
    both.insert(both.end(), in.begin(), in.end());
    q.outMedian = percentile(out, 0.5);
    q.outP95 = percentile(out, 0.95);
    q.inMedian = percentile(in, 0.5);
    q.inP95 = percentile(in, 0.95);
    q.bothMedian = percentile(both, 0.5);
    q.bothP95 = percentile(both, 0.95);
    size_t far = 0;
    for (double d : out)
        far += d > 20;
    q.far20 = out.empty() ? 0 : static_cast<double>(far) / static_cast<double>(out.size());
    return q;
}

// Matches every other recording to the primary and merges them all in one call. The primary itself
// is left out of the pairs because merge() receives it separately.
Holder standardMerge(const std::vector<Holder>& recs, size_t primary) {
    ConfDeformationMatchingFilter matching;
    ConfDefaultMergeFilter merging;
    RefCounterHolder<Buffer<MatchPair<GPSPoint>>> pairs(new Buffer<MatchPair<GPSPoint>>);
    for (size_t r = 0; r < recs.size(); ++r) {
        if (r == primary)
            continue;
        MatchPair<GPSPoint> pair;
        pair.points = recs[r];
        matching.match(recs[primary], recs[r], pair.crossInfos);
        pairs->push_back(pair);
    }
    Holder out;
    merging.merge(recs[primary], pairs, out);
    return out;
}

// The counterpart of standardMerge with positional matching and the robust merge. The arguments
// after `primary` exist so that the tables can vary one setting at a time; the remaining
// parameters keep their defaults. `detail` may be null when the contributor counts are not wanted.
Holder newMerge(const std::vector<Holder>& recs, size_t primary, bool useTimes = true,
                int passes = 2, robust::Detail* detail = nullptr, double huber = 1.5) {
    ConfPositionalMatchingFilter matching;
    matching.useTimes = useTimes ? 1 : 0;
    RefCounterHolder<Buffer<MatchPair<GPSPoint>>> pairs(new Buffer<MatchPair<GPSPoint>>);
    for (size_t r = 0; r < recs.size(); ++r) {
        if (r == primary)
            continue;
        MatchPair<GPSPoint> pair;
        pair.points = recs[r];
        matching.match(recs[primary], recs[r], pair.crossInfos);
        pairs->push_back(pair);
    }
    robust::Parameters parameters;
    parameters.passes = passes;
    parameters.huber = huber;
    return robust::mergeTracks(*recs[primary], pairs.get(), parameters, detail);
}

// Passes plain pointers, which stay valid because the holders in `recs` outlive the call. The
// result is an index into `recs`, since the order is kept.
size_t autoPrimary(const std::vector<Holder>& recs) {
    std::vector<const Buffer<GPSPoint>*> v;
    for (const Holder& h : recs)
        v.push_back(h.get());
    return choosePrimary(v, positional::Parameters{});
}

// The last three arguments are reference values from the single recordings. A ratio below 1 means
// better than that reference: a both-way p95 of 3 m against a mean of 6 m and a best of 4 m prints
// 0.50 and 0.75. The column widths must agree with the heading printed in generated().
void printRow(const char* name, const Quality& q, double meanBoth95, double bestBoth95,
              double bestBothMedian) {
    std::printf("  %-34s %6.2f %6.2f  %6.2f %6.2f  %6.2f %6.2f   %5.2f %5.2f %5.2f  %5.1f%%\n",
                name, q.outMedian, q.outP95, q.inMedian, q.inP95, q.bothMedian, q.bothP95,
                q.bothP95 / meanBoth95, q.bothP95 / bestBoth95, q.bothMedian / bestBothMedian,
                100 * q.far20);
}

// Altitude error of a track against the truth (median, p95 of |dz|), each
// point compared with the truth where it is, followed along the route so that
// a place the route passes twice is not taken for the other pass.
std::pair<double, double> altitudeError(const Buffer<GPSPoint>& track,
                                        const synthetic::Route& route, const Polyline& truth) {
    std::vector<double> e;
    // Arc position of the last point accepted, or -1 before the first one.
    double at = -1;
    for (const GPSPoint& p : track) {
        // The search is limited to 20 m behind and 60 m ahead of the last accepted place. From arc
        // 500 it looks at about 480 to 560, so a return over the same road at arc 1500 is not
        // picked up with its own altitude.
        auto [d, arc] = at < 0 ? truth.nearest(p.north, p.east)
                               : truth.nearestWithin(p.north, p.east, at - 20, at + 60);
        if (arc < 0 || d > 20)  // lost (an outlier, a detour): found afresh
            std::tie(d, arc) = truth.nearest(p.north, p.east);
        // A point more than 20 m from the whole truth is left out, and `at` keeps its value, so
        // the next point is again sought from the last good place.
        if (arc < 0 || d > 20)
            continue;
        at = arc;
        // The arc is measured on `truth` but looked up in `route`, so the two must describe the
        // same line; generated() builds one from the points of the other.
        e.push_back(std::fabs(p.altitude - synthetic::along(route, arc).altitude));
    }
    return {percentile(e, 0.5), percentile(e, 0.95)};
}

// The farthest merged point from the truth among those at least two
// recordings contributed to.
double farthestSupported(const Buffer<GPSPoint>& merged, const robust::Detail& detail,
                         const Polyline& truth) {
    // contributors[k] belongs to merged[k], and the loop stops at the shorter of the two. Points
    // resting on one recording are passed over, as no second one could have corrected them.
    double far = 0;
    for (size_t k = 0; k < merged.size() && k < detail.contributors.size(); ++k)
        if (detail.contributors[k] >= 2)
            far = std::max(far, truth.nearest(merged[k].north, merged[k].east).first);
    return far;
}

// For each route length, every receiver records the same route, and each single recording and each
// merge is measured against that known truth.
void generated() {
    std::printf(
        "Generated recordings (6 receivers: 1 s watch; 5 s phone starting late; 2 s with a "
        "detour, outliers and an altimeter 175 m off; 1 s reversed, ending early; 30 s with a "
        "stationary start; 10 s poor receiver)\n");
    std::printf(
        "distances in m per 5 m of route; ratios of both-way p95 to the mean and best "
        "single recording, of both-way median to the best single one\n");
    for (double length : {2000.0, 5000.0, 20000.0}) {
        synthetic::Route route = synthetic::makeRoute(length);
        std::vector<P2> tv;
        for (const auto& p : route.points)
            tv.push_back({p.north, p.east});
        Polyline truth(tv);
        std::vector<Holder> recs;
        for (const synthetic::Receiver& rx : synthetic::scenario())
            recs.push_back(synthetic::record(route, rx));
        std::printf("\nroute %.0f m\n", route.length());
        std::printf("  %-34s %13s  %13s  %13s   %5s %5s %5s  %6s\n", "", "out med  p95",
                    "in med  p95", "both med  p95", "/mean", "/best", "m/bst", ">20m");
        std::vector<Quality> singles;
        double mean95 = 0, best95 = 1e9, bestMed = 1e9;
        // All single recordings are measured before a row is printed, because each row needs the
        // mean and best over all of them.
        for (const Holder& h : recs) {
            singles.push_back(quality(*h, truth));
            mean95 += singles.back().bothP95 / static_cast<double>(recs.size());
            best95 = std::min(best95, singles.back().bothP95);
            bestMed = std::min(bestMed, singles.back().bothMedian);
        }
        for (size_t r = 0; r < recs.size(); ++r) {
            char name[64];
            std::snprintf(name, sizeof name, "single %zu (%zu points)", r, recs[r]->size());
            printRow(name, singles[r], mean95, best95, bestMed);
        }
        {
            Holder m = standardMerge(recs, 0);
            printRow("deformation + standard (primary 0)", quality(*m, truth), mean95, best95,
                     bestMed);
        }
        // Only the choice of the primary and the match with merge lie between the clock readings;
        // measuring the quality comes after and is not counted.
        auto t0 = std::chrono::steady_clock::now();
        size_t chosen = autoPrimary(recs);
        auto t1 = std::chrono::steady_clock::now();
        robust::Detail detail;
        // true and 2 are the default values, written out only to reach the `detail` argument.
        Holder m = newMerge(recs, chosen, true, 2, &detail);
        auto t2 = std::chrono::steady_clock::now();
        char name[64];
        std::snprintf(name, sizeof name, "new, chosen primary %zu", chosen);
        printRow(name, quality(*m, truth), mean95, best95, bestMed);
        printRow("new, chosen, without times", quality(*newMerge(recs, chosen, false), truth),
                 mean95, best95, bestMed);
        printRow("new, chosen, one pass", quality(*newMerge(recs, chosen, true, 1), truth), mean95,
                 best95, bestMed);
        // The combination itself: Huber at 1.5 robust standard deviations
        // against nearly a median (0.1) and nearly a mean (100).
        printRow("new, chosen, near-median",
                 quality(*newMerge(recs, chosen, true, 2, nullptr, 0.1), truth), mean95, best95,
                 bestMed);
        printRow("new, chosen, near-mean",
                 quality(*newMerge(recs, chosen, true, 2, nullptr, 100), truth), mean95, best95,
                 bestMed);
        // Every recording takes a turn as primary, to show how much the result depends on that
        // choice. The worst p95 and the worst median are tracked separately and may come from
        // different primaries.
        double worst95 = 0, worstMed = 0;
        size_t worstAt = 0;
        for (size_t p = 0; p < recs.size(); ++p) {
            Quality q = quality(*newMerge(recs, p), truth);
            if (q.bothP95 > worst95) {
                worst95 = q.bothP95;
                worstAt = p;
            }
            worstMed = std::max(worstMed, q.bothMedian);
        }
        std::snprintf(name, sizeof name, "new, worst primary (%zu)", worstAt);
        robust::Detail worstDetail;
        // Merged again because the loop kept only figures, while the line on the farthest point
        // needs the track and its contributor counts.
        Holder worst = newMerge(recs, worstAt, true, 2, &worstDetail);
        printRow(name, quality(*worst, truth), mean95, best95, bestMed);
        std::snprintf(name, sizeof name, "new, worst primary (%zu), one pass", worstAt);
        printRow(name, quality(*newMerge(recs, worstAt, true, 1), truth), mean95, best95, bestMed);
        std::printf(
            "  farthest merged point with 2+ recordings: chosen %.1f m, worst primary "
            "%.1f m\n",
            farthestSupported(*m, detail, truth), farthestSupported(*worst, worstDetail, truth));
        std::printf("  worst median over all primaries %.2f m (best single %.2f m)\n", worstMed,
                    bestMed);
        auto [altMed, alt95] = altitudeError(*m, route, truth);
        // Recording 0, the watch, serves as the yardstick for the merged altitude.
        auto [goodMed, good95] = altitudeError(*recs[0], route, truth);
        std::printf(
            "  altitude |error|: merged median %.2f p95 %.2f m; watch (0) median %.2f p95 "
            "%.2f m\n",
            altMed, alt95, goodMed, good95);
        std::printf("  time: primary choice %.0f ms, match + merge %.0f ms\n",
                    std::chrono::duration<double, std::milli>(t1 - t0).count(),
                    std::chrono::duration<double, std::milli>(t2 - t1).count());
    }
}

// Peak resident memory of the process so far, in kilobytes on Linux. It never falls, so a
// difference between two readings shows only growth beyond the earlier peak.
long peakKiB() {
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

void speed() {
    std::printf("\nSpeed: positional matching of two 30,000-point recordings (1 s, one ride)\n");
    // 5.5 m for each of 30,000 points makes a route of 165 km.
    synthetic::Route route = synthetic::makeRoute(5.5 * 30000);
    synthetic::Receiver a, b;
    a.seed = 11;
    b.seed = 12;
    b.bias = 2;
    Holder ra = synthetic::record(route, a);
    Holder rb = synthetic::record(route, b);
    ConfPositionalMatchingFilter matching;
    RefCounterHolder<Buffer<CrossInfo<GPSPoint>>> out;
    // Read after both recordings exist, so that their memory is not counted as the matching's.
    const long before = peakKiB();
    auto t0 = std::chrono::steady_clock::now();
    matching.match(ra, rb, out);
    auto t1 = std::chrono::steady_clock::now();
    double ms = std::chrono::duration<double, std::milli>(t1 - t0).count();
    std::printf("  %zu x %zu points: %.0f ms (both directions tried), %zu correspondences\n",
                ra->size(), rb->size(), ms, out ? out->size() : 0);
    // The same match without trying the second recording backwards, to show what that attempt
    // costs.
    matching.detectReversed = 0;
    t0 = std::chrono::steady_clock::now();
    matching.match(ra, rb, out);
    t1 = std::chrono::steady_clock::now();
    std::printf("  one direction: %.0f ms\n",
                std::chrono::duration<double, std::milli>(t1 - t0).count());
    std::printf(
        "  peak resident memory %.1f MiB before matching, %.1f MiB after (this program "
        "holds the generated recordings and earlier tables too)\n",
        static_cast<double>(before) / 1024, static_cast<double>(peakKiB()) / 1024);
}

// Real recordings: trace id -> points in UTM of the first point's zone.
std::map<std::string, Holder> readCsv(const std::string& path) {
    // The map keeps the traces sorted by id, which settles the order of the recordings and thus
    // which one is primary 0. A file that cannot be opened gives an empty map, which real()
    // reports.
    std::map<std::string, Holder> traces;
    std::ifstream in(path);
    std::string line;
    // The first line holds the column names and is skipped.
    std::getline(in, line);
    int zone = -1;
    bool north = true;
    while (std::getline(in, line)) {
        std::stringstream ss(line);
        std::string id, lat, lon, ele, time;
        std::getline(ss, id, ',');
        std::getline(ss, lat, ',');
        std::getline(ss, lon, ',');
        std::getline(ss, ele, ',');
        std::getline(ss, time, ',');
        if (lat.empty() || lon.empty())
            continue;
        double x, y, la = std::stod(lat), lo = std::stod(lon);
        bool n;
        int z;
        if (zone < 0) {
            // Only the first usable point picks a zone, the standard one for its position.
            GeographicLib::UTMUPS::Forward(la, lo, zone, north, x, y);
        }
        // Every point, the first included, is projected into that one zone. Were a route across a
        // zone border to switch zones, its eastings would jump and the distances between its
        // points would mean nothing.
        GeographicLib::UTMUPS::Forward(la, lo, z, n, x, y, zone);
        Holder& h = traces[id];
        if (!h)
            h = new GPSPointBuffer;
        GPSPoint p;
        // Forward gives easting in x and northing in y, while setUtm takes north first. A missing
        // elevation becomes 0.
        p.setUtm(y, x, ele.empty() ? 0.0 : std::stod(ele));
        h->push_back(p);
    }
    // Done once per trace after its last point, since both cover the whole buffer.
    for (auto& [id, h] : traces) {
        h->recompute(GPSPointBuffer::RecomputeIndices);
        h->recompute(GPSPointBuffer::RecomputeDistances);
    }
    return traces;
}

// Each recording against the merge of the others: per 5 m of the recording,
// the median distance of its samples to the merged line.
void real(const std::string& folder) {
    std::printf(
        "\nReal recordings: each recording's distance to the merge of the others "
        "(per 5 m of the recording; m)\n");
    for (const char* file : {"guichet_climb.csv", "average_tracks_nl.csv"}) {
        std::map<std::string, Holder> traces = readCsv(folder + "/" + file);
        // With three traces, leaving one out still leaves two to merge.
        if (traces.size() < 3) {
            std::printf("  %s: not found or fewer than 3 traces\n", file);
            continue;
        }
        std::printf("  %s\n  %-34s %16s %16s\n", file, "recording", "deformation+std",
                    "new (chosen)");
        std::vector<std::string> ids;
        std::vector<Holder> all;
        for (auto& [id, h] : traces) {
            ids.push_back(id);
            all.push_back(h);
        }
        // The recording under test is kept out of the merge, which would otherwise be drawn
        // towards it and look better than it is.
        for (size_t r = 0; r < all.size(); ++r) {
            std::vector<Holder> others;
            for (size_t o = 0; o < all.size(); ++o)
                if (o != r)
                    others.push_back(all[o]);
            // Median and p95 of method 0 (deformation with standard merge), then the same two of
            // method 1 (positional with robust merge).
            double cells[4];
            for (int method = 0; method < 2; ++method) {
                Holder m =
                    method == 0 ? standardMerge(others, 0) : newMerge(others, autoPrimary(others));
                Polyline merged(pointsOf(*m));
                Polyline self(pointsOf(*all[r]));
                std::map<long, std::vector<double>> bins;
                for (const P2& s : self.samples(1.0, 200.0)) {
                    // Finds only where along its own recording the sample lies, to choose the 5 m
                    // bin. The sample is on that line, so a cap of 1 m is enough and the search
                    // ends after two rings.
                    auto [d, arc] = self.nearest(s.n, s.e, 1);
                    // The distance that counts is the one to the merged line, which uses the
                    // default cap of 1000 m.
                    bins[static_cast<long>(std::max(0.0, arc) / 5)].push_back(
                        merged.nearest(s.n, s.e).first);
                }
                std::vector<double> v;
                for (auto& [k, b] : bins)
                    v.push_back(percentile(b, 0.5));
                cells[2 * method] = percentile(v, 0.5);
                cells[2 * method + 1] = percentile(v, 0.95);
            }
            std::printf("  %-34s %7.2f %7.2f  %7.2f %7.2f\n", ids[r].c_str(), cells[0], cells[1],
                        cells[2], cells[3]);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    generated();
    // Runs after generated(), so its memory figures start from the peak already reached there.
    speed();
#ifdef PATHWEAVE_REAL_DATA
    // The folder set at build time is only the default; an argument on the command line takes
    // precedence.
    real(argc > 1 ? argv[1] : PATHWEAVE_REAL_DATA);
#else
    // Without that setting the default is relative to the working directory, so it depends on
    // where the program is started.
    real(argc > 1 ? argv[1] : "../shared/data");
#endif
    return 0;
}
