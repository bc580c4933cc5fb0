#include "matching/robust_merge.h"

#include "matching/positional_matching.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "core/messages.h"

namespace robust {

namespace {

// Below this scale (metres) the Huber weights do not shrink further: the
// recordings then agree better than any receiver can be trusted to.
constexpr double kMinScale = 1.0;
// Against the first result (the consensus), places farther than this are
// outliers, whatever the gate of the first pass.
constexpr double kConsensusGate = 10.0;
// Re-projection looks this many points either side of the place found before.
constexpr size_t kWindow = 8;
// From the second pass on, the merged line gets a node at least every this
// many metres.
constexpr double kMaxSpacing = 8.0;
// Altitudes below this (metres) are taken for an altimeter's offset.
constexpr double kLowestLand = -10.0;
// Between two nodes, a way this much longer than the straight line is taken
// from the recordings.
constexpr double kDetourFactor = 1.2;
constexpr double kDetourSlack = 10.0;
// A stretch of the primary is replaced by a secondary's points only when that
// secondary's path in between is at most this much longer than the stretch.
constexpr double kBridgeFactor = 1.5;
constexpr double kBridgeSlack = 50.0;
constexpr double kMaxBridge = 2000.0;

bool finitePoint(const GPSPoint& p) {
    return std::isfinite(p.north) && std::isfinite(p.east);
}

// Position in a buffer of the first point with a given `index`.
class IndexMap {
  public:
    explicit IndexMap(const Buffer<GPSPoint>& points) {
        map_.reserve(points.size());
        for (size_t k = 0; k < points.size(); ++k)
            map_.emplace(points[k].index, k);  // keeps the first
    }
    bool find(int32_t index, size_t& at) const {
        auto it = map_.find(index);
        if (it == map_.end())
            return false;
        at = it->second;
        return true;
    }

  private:
    std::unordered_map<int32_t, size_t> map_;
};

// A place on a recording: segment from point `k` to `k + 1` at `t`, or the
// point `k` itself for t = 0.
struct Place {
    bool valid = false;
    size_t k = 0;
    double t = 0.0;
    double north = 0.0, east = 0.0, altitude = 0.0, time = 0.0;
    double distance = 0.0;
};

Place placeOn(const Buffer<GPSPoint>& s, size_t k, double t) {
    Place p;
    p.valid = true;
    p.k = k;
    p.t = t;
    const GPSPoint& a = s[k];
    const GPSPoint& b = t > 0 && k + 1 < s.size() ? s[k + 1] : a;
    p.north = a.north + t * (b.north - a.north);
    p.east = a.east + t * (b.east - a.east);
    p.altitude = a.altitude + t * (b.altitude - a.altitude);
    p.time = a.reserved[1] + t * (b.reserved[1] - a.reserved[1]);
    return p;
}

// The nearest place to (north, east) on the segment from k to k + 1.
Place nearestOnSegment(const Buffer<GPSPoint>& s, size_t k, double north, double east) {
    const GPSPoint& a = s[k];
    double t = 0.0;
    if (k + 1 < s.size() && finitePoint(s[k + 1])) {
        const GPSPoint& b = s[k + 1];
        double dn = b.north - a.north, de = b.east - a.east;
        double len2 = dn * dn + de * de;
        if (len2 > 0)
            t = std::clamp(((north - a.north) * dn + (east - a.east) * de) / len2, 0.0, 1.0);
    }
    Place p = placeOn(s, k, t);
    p.distance = std::hypot(p.north - north, p.east - east);
    return p;
}

// The nearest place on the segments starting at points lo .. hi.
Place nearestIn(const Buffer<GPSPoint>& s, size_t lo, size_t hi, double north, double east) {
    Place best;
    hi = std::min(hi + 1, s.size());
    for (size_t k = lo; k < hi; ++k) {
        if (!finitePoint(s[k]))
            continue;
        Place p = nearestOnSegment(s, k, north, east);
        if (!best.valid || p.distance < best.distance)
            best = p;
    }
    return best;
}

bool hasAltitude(const Buffer<GPSPoint>& s) {
    for (const GPSPoint& p : s)
        if (p.altitude != 0 && std::isfinite(p.altitude))
            return true;
    return false;
}

double pathLength(const Buffer<GPSPoint>& s, size_t from, size_t to) {
    double length = 0.0;
    for (size_t k = std::min(from, to); k < std::max(from, to); ++k)
        length += planarDistance(s[k], s[k + 1]);
    return length;
}

}  // namespace

double median(std::vector<double> values) {
    if (values.empty())
        return 0.0;
    size_t mid = values.size() / 2;
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(mid),
                     values.end());
    double upper = values[mid];
    if (values.size() % 2 != 0)
        return upper;
    double lower =
        *std::max_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(mid));
    return 0.5 * (lower + upper);
}

Location robustLocation(const std::vector<double>& north, const std::vector<double>& east,
                        double huber, double minScale, double normalN, double normalE) {
    Location loc;
    const size_t n = north.size();
    if (n == 0)
        return loc;
    loc.north = median(north);
    loc.east = median(east);
    if (n == 1)
        return loc;
    std::vector<double> r(n), w(n, 1.0);
    auto residuals = [&] {
        for (size_t i = 0; i < n; ++i)
            r[i] = std::hypot(north[i] - loc.north, east[i] - loc.east);
    };
    residuals();
    const double scale = std::max(minScale, 1.4826 * median(r));
    const double limit = (huber > 0 ? huber : 1.5) * scale;
    for (int iteration = 0; iteration < 8; ++iteration) {
        double sw = 0, sn = 0, se = 0;
        for (size_t i = 0; i < n; ++i) {
            w[i] = r[i] <= limit ? 1.0 : limit / r[i];
            sw += w[i];
            sn += w[i] * north[i];
            se += w[i] * east[i];
        }
        double nn = sn / sw, ne = se / sw;
        bool settled = std::hypot(nn - loc.north, ne - loc.east) < 1e-3;
        loc.north = nn;
        loc.east = ne;
        residuals();
        if (settled)
            break;
    }
    double sw = 0, ss = 0;
    const bool across = normalN != 0 || normalE != 0;
    for (size_t i = 0; i < n; ++i) {
        double dn = north[i] - loc.north, de = east[i] - loc.east;
        double d2 = across ? std::pow(dn * normalN + de * normalE, 2) : dn * dn + de * de;
        sw += w[i];
        ss += w[i] * d2;
    }
    loc.spread = std::sqrt(ss / sw);
    return loc;
}

namespace {

// The local direction of a line of nodes, for the spread across the track.
void normalAt(const std::vector<double>& north, const std::vector<double>& east, size_t j,
              double& nn, double& ne) {
    const size_t size = north.size();
    size_t a = j == 0 ? 0 : j - 1, b = j + 1 < size ? j + 1 : j;
    double dn = north[b] - north[a], de = east[b] - east[a];
    double len = std::hypot(dn, de);
    if (!(len > 0)) {
        nn = ne = 0.0;
        return;
    }
    nn = -de / len;
    ne = dn / len;
}

// Whether a pair has a secondary to merge.
bool usable(const MatchPair<GPSPoint>& pair) {
    return pair.points && !pair.points->empty() && pair.crossInfos;
}

constexpr size_t kNoRange = static_cast<size_t>(-1);

// One merge: the recordings, where each shows every node of the merged line,
// and the results of the steps of mergeTracks() as they are made.
class Merger {
  public:
    Merger(const Buffer<GPSPoint>& primary, const Buffer<MatchPair<GPSPoint>>* pairs,
           const Parameters& parameters)
        : primary_(primary),
          pairs_(pairs),
          parameters_(parameters),
          n_(primary.size()),
          gate_(parameters.gate > 0 ? parameters.gate : 0.0),
          passes_(std::max(1, parameters.passes)) {}

    // Recording 0 is the primary itself, then the secondaries with points.
    void collectRecordings() {
        recordings_.push_back(&primary_);
        if (pairs_)
            for (const MatchPair<GPSPoint>& pair : *pairs_)
                if (usable(pair))
                    recordings_.push_back(pair.points.get());
        count_ = recordings_.size();
    }

    // places_[r][j]: where recording r shows primary point j; for the
    // secondaries the nearest of the points the match tied to it, or the
    // segment between two consecutive ones, within the gate.
    void placeFromMatches() {
        places_.assign(count_, std::vector<Place>(n_));
        for (size_t j = 0; j < n_; ++j)
            if (finitePoint(primary_[j]))
                places_[0][j] = placeOn(primary_, j, 0.0);
        if (!pairs_)
            return;
        const IndexMap primaryIndex(primary_);
        size_t r = 0;
        for (const MatchPair<GPSPoint>& pair : *pairs_) {
            if (!usable(pair))
                continue;
            ++r;
            placeFromMatch(pair, primaryIndex, places_[r]);
        }
    }

    // Pass 1: nodes at the primary's points, combined from the places.
    void combineAroundPrimary() {
        nodes_.resize(n_);
        for (size_t j = 0; j < n_; ++j)
            nodes_[j] = Node{primary_[j].north, primary_[j].east, j, 0.0};
        spread_.assign(n_, 0.0);
        contributors_.assign(n_, 0);
        std::vector<double> north(n_), east(n_);
        for (size_t j = 0; j < n_; ++j) {
            north[j] = primary_[j].north;
            east[j] = primary_[j].east;
        }
        for (size_t j = 0; j < n_; ++j)
            combine(j, north, east);
    }

    // From the second pass on, the merged line gets nodes added where the
    // first result's points lie far apart (a sparse primary would otherwise
    // cut every corner), and each node a range of points on each recording
    // to look for it in.
    void densify() {
        if (passes_ <= 1)
            return;
        Dense dense;
        dense.places.resize(count_);
        for (size_t j = 0; j < n_; ++j) {
            keepNode(j, dense);
            // Nodes are added only where another recording can place them.
            if (j + 1 == n_ || count_ == 1)
                continue;
            double gap = std::hypot(nodes_[j + 1].north - nodes_[j].north,
                                    nodes_[j + 1].east - nodes_[j].east);
            if (!(gap > kMaxSpacing) || gap > kMaxBridge)
                continue;
            if (!followDetour(j, gap, dense))
                addChordNodes(j, gap, dense);
        }
        nodes_.swap(dense.nodes);
        places_.swap(dense.places);
        range_.swap(dense.range);
    }

    // The remaining passes: every recording placed afresh against the
    // result so far, then combined again.
    void refine() {
        nodeCount_ = nodes_.size();
        spread_.resize(nodeCount_, 0.0);
        contributors_.resize(nodeCount_, 1);
        for (int pass = 1; pass < passes_; ++pass) {
            placeAgain();
            std::vector<double> north(nodeCount_), east(nodeCount_);
            for (size_t j = 0; j < nodeCount_; ++j) {
                north[j] = nodes_[j].north;
                east[j] = nodes_[j].east;
            }
            for (size_t j = 0; j < nodeCount_; ++j)
                combine(j, north, east);
        }
    }

    // Altitude: each recording shifted to the common level, then combined;
    // without merging, the primary's own.
    void mergeAltitudes() {
        shift_.assign(count_, 0.0);
        altitudeOf_.assign(count_, false);
        mergedAlt_.resize(nodeCount_);
        for (size_t j = 0; j < nodeCount_; ++j)
            mergedAlt_[j] =
                places_[0][j].valid ? places_[0][j].altitude : primary_[nodes_[j].base].altitude;
        if (!parameters_.mergeAltitude)
            return;
        std::vector<double> offsetOf(count_, 0.0);
        std::vector<double> levels = altitudeOffsets(offsetOf);
        const double level = commonLevel(levels);
        for (size_t r = 0; r < count_; ++r)
            shift_[r] = level - offsetOf[r];
        combineAltitudes();
    }

    // Merged points in the primary's order.
    void buildMergedPoints() {
        merged_.resize(nodeCount_);
        for (size_t j = 0; j < nodeCount_; ++j) {
            const GPSPoint& base = primary_[nodes_[j].base];
            GPSPoint p = base;
            if (nodes_[j].fraction > 0 && nodes_[j].base + 1 < n_)
                p.reserved[1] = base.reserved[1] +
                                nodes_[j].fraction *
                                    (primary_[nodes_[j].base + 1].reserved[1] - base.reserved[1]);
            p.kind = GPSPoint::KindUtm;
            p.north = nodes_[j].north;
            p.east = nodes_[j].east;
            p.altitude = mergedAlt_[j];
            p.reserved[2] = spread_[j];
            merged_[j] = p;
        }
        replacement_.resize(nodeCount_ + 1);
        replacementCounts_.resize(nodeCount_ + 1);
        dropped_.assign(nodeCount_, false);
    }

    // Stretches that only the primary shows, between nodes that one
    // secondary supports on both sides: that secondary's path instead.
    void bridgeLoneStretches() {
        for (size_t j = 1; j + 1 < nodeCount_;) {
            if (contributors_[j] > 1 || contributors_[j - 1] < 2) {
                ++j;
                continue;
            }
            size_t end = j;
            while (end < nodeCount_ && contributors_[end] <= 1)
                ++end;
            if (end == nodeCount_)
                break;
            // Nodes j .. end-1 stand alone, j-1 and end are supported.
            const size_t bestR = bridgeFor(j, end);
            if (bestR != 0) {
                between(bestR, places_[bestR][j - 1], places_[bestR][end], replacement_[j],
                        primary_[nodes_[j].base]);
                for (size_t k = j; k < end; ++k)
                    dropped_[k] = true;
            }
            j = end;
        }
    }

    // Where the primary starts late or ends early, the secondary that goes
    // on farthest beyond its first or last supported node continues it.
    void extend(bool atStart) {
        const size_t edge = supportedEdge(atStart);
        if (edge == nodeCount_)
            return;
        // A node some way inwards tells each secondary's direction.
        size_t inward =
            atStart ? std::min(nodeCount_ - 1, edge + 20) : (edge >= 20 ? edge - 20 : 0);
        const size_t bestR = farthestBeyond(atStart, edge, inward);
        if (bestR == 0)
            return;
        // `down`: the points beyond the edge have the lower indices.
        const bool down = places_[bestR][inward].k > places_[bestR][edge].k;
        std::vector<GPSPoint> points = pointsBeyond(atStart, edge, bestR, down);
        std::vector<int32_t> pointCounts(points.size(), 1);
        if (parameters_.extendEnds && points.size() >= 2)
            mergeExtension(bestR, points, pointCounts);
        if (atStart) {
            for (size_t k = 0; k < edge; ++k)
                dropped_[k] = true;
            replacement_[0].insert(replacement_[0].begin(), points.begin(), points.end());
            replacementCounts_[0].insert(replacementCounts_[0].begin(), pointCounts.begin(),
                                         pointCounts.end());
        } else {
            for (size_t k = edge + 1; k < nodeCount_; ++k)
                dropped_[k] = true;
            replacement_[nodeCount_] = points;
            replacementCounts_[nodeCount_] = pointCounts;
        }
    }

    // The merged line: the kept nodes with the replacements before them.
    RefCounterHolder<Buffer<GPSPoint>> assemble(Detail* detail) const {
        auto* result = new GPSPointBuffer;
        RefCounterHolder<Buffer<GPSPoint>> out(result);
        std::vector<int32_t> counts;
        for (size_t j = 0; j <= nodeCount_; ++j) {
            for (size_t m = 0; m < replacement_[j].size(); ++m) {
                result->push_back(replacement_[j][m]);
                counts.push_back(m < replacementCounts_[j].size() ? replacementCounts_[j][m] : 1);
            }
            if (j == nodeCount_ || dropped_[j])
                continue;
            result->push_back(merged_[j]);
            counts.push_back(contributors_[j]);
        }
        result->recompute(GPSPointBuffer::RecomputeIndices);
        result->recompute(GPSPointBuffer::RecomputeDistances);
        if (detail)
            detail->contributors = std::move(counts);
        return out;
    }

  private:
    // A node of the merged line.
    struct Node {
        double north, east;
        size_t base;      // the primary point at or before it
        double fraction;  // 0 at the primary point, towards the next one
    };
    // The merged line with added nodes, built by densify().
    struct Dense {
        std::vector<Node> nodes;
        std::vector<std::vector<Place>> places;
        std::vector<std::pair<size_t, size_t>> range;
    };

    // Per node and recording: the points lo .. hi to look for it in.
    std::pair<size_t, size_t>& rangeOf(size_t node, size_t r) { return range_[node * count_ + r]; }

    // The places of one secondary from the points its match tied to each
    // primary point.
    void placeFromMatch(const MatchPair<GPSPoint>& pair, const IndexMap& primaryIndex,
                        std::vector<Place>& at) const {
        const Buffer<GPSPoint>& s = *pair.points;
        const IndexMap secondaryIndex(s);
        std::vector<size_t> ks;
        for (const CrossInfo<GPSPoint>& info : *pair.crossInfos) {
            ks.clear();
            for (const GPSPoint& q : info.secondaryPoints) {
                size_t k;
                if (secondaryIndex.find(q.index, k) && finitePoint(s[k]))
                    ks.push_back(k);
            }
            if (ks.empty())
                continue;
            std::sort(ks.begin(), ks.end());
            ks.erase(std::unique(ks.begin(), ks.end()), ks.end());
            for (const GPSPoint& p : info.primaryPoints) {
                size_t j;
                if (!primaryIndex.find(p.index, j) || !finitePoint(primary_[j]))
                    continue;
                Place best = nearestOf(s, ks, primary_[j]);
                if (best.valid && best.distance <= gate_ &&
                    (!at[j].valid || best.distance < at[j].distance))
                    at[j] = best;
            }
        }
    }

    // The nearest to pj of the points ks of s, or of the segments between
    // two consecutive ones.
    static Place nearestOf(const Buffer<GPSPoint>& s, const std::vector<size_t>& ks,
                           const GPSPoint& pj) {
        Place best;
        for (size_t c = 0; c < ks.size(); ++c) {
            Place place = c + 1 < ks.size() && ks[c + 1] == ks[c] + 1
                              ? nearestOnSegment(s, ks[c], pj.north, pj.east)
                              : placeOn(s, ks[c], 0.0);
            place.distance = std::hypot(place.north - pj.north, place.east - pj.east);
            if (!best.valid || place.distance < best.distance)
                best = place;
        }
        return best;
    }

    // Node j from the places of all recordings that show it: its position
    // and spread across the line of nodes (north, east), and how many
    // recordings it stands on.
    void combine(size_t j, const std::vector<double>& north, const std::vector<double>& east) {
        vn_.clear();
        ve_.clear();
        for (size_t r = 0; r < count_; ++r)
            if (places_[r][j].valid) {
                vn_.push_back(places_[r][j].north);
                ve_.push_back(places_[r][j].east);
            }
        contributors_[j] = static_cast<int32_t>(vn_.size());
        if (vn_.empty())
            return;
        double nn, ne;
        normalAt(north, east, j, nn, ne);
        Location loc = robustLocation(vn_, ve_, parameters_.huber, kMinScale, nn, ne);
        nodes_[j].north = loc.north;
        nodes_[j].east = loc.east;
        spread_[j] = loc.spread;
    }

    // Primary node j into the dense line, looked for around its places.
    void keepNode(size_t j, Dense& dense) const {
        dense.nodes.push_back(nodes_[j]);
        for (size_t r = 0; r < count_; ++r) {
            const Place& p = places_[r][j];
            dense.places[r].push_back(p);
            if (p.valid)
                dense.range.push_back({p.k > kWindow ? p.k - kWindow : 0, p.k + kWindow});
            else
                dense.range.push_back({kNoRange, kNoRange});
        }
    }

    // Where node j and the next one are placed on recording r, the points
    // between them; no range otherwise.
    void pushRangeBetween(size_t j, size_t r, Dense& dense) const {
        const Place& a = places_[r][j];
        const Place& b = places_[r][j + 1];
        if (a.valid && b.valid)
            dense.range.push_back({std::min(a.k, b.k), std::max(a.k, b.k) + 1});
        else
            dense.range.push_back({kNoRange, kNoRange});
    }

    // Where the recordings agree that the way between nodes j and j + 1 is
    // much longer than the straight line (a sparse primary cut a hairpin or
    // skipped a spur), the nodes follow the path of the shorter of the
    // middle recordings instead; at least two must say so, so that one
    // detour is never taken for the road. Whether it did.
    bool followDetour(size_t j, double gap, Dense& dense) const {
        std::vector<std::pair<double, size_t>> paths;
        for (size_t r = 1; r < count_; ++r)
            if (places_[r][j].valid && places_[r][j + 1].valid)
                paths.push_back(
                    {pathLength(*recordings_[r], places_[r][j].k, places_[r][j + 1].k), r});
        std::sort(paths.begin(), paths.end());
        if (!(paths.size() >= 2 &&
              paths[(paths.size() - 1) / 2].first > kDetourFactor * gap + kDetourSlack))
            return false;
        const size_t via = paths[(paths.size() - 1) / 2].second;
        const Buffer<GPSPoint>& s = *recordings_[via];
        const Place& a = places_[via][j];
        const Place& b = places_[via][j + 1];
        std::vector<size_t> ks;
        if (a.k <= b.k) {
            for (size_t k = a.k + 1; k <= b.k; ++k)
                ks.push_back(k);
        } else {
            for (size_t k = a.k; k > b.k; --k)
                ks.push_back(k);
        }
        for (size_t m = 0; m < ks.size(); ++m) {
            const GPSPoint& q = s[ks[m]];
            if (!finitePoint(q))
                continue;
            double f = static_cast<double>(m + 1) / static_cast<double>(ks.size() + 1);
            dense.nodes.push_back(Node{q.north, q.east, j, f});
            for (size_t r = 0; r < count_; ++r) {
                dense.places[r].push_back(Place{});
                pushRangeBetween(j, r, dense);
            }
        }
        return true;
    }

    // Nodes evenly on the chord between nodes j and j + 1, at most
    // kMaxSpacing apart.
    void addChordNodes(size_t j, double gap, Dense& dense) const {
        const size_t added = static_cast<size_t>(std::ceil(gap / kMaxSpacing)) - 1;
        for (size_t m = 1; m <= added; ++m) {
            double f = static_cast<double>(m) / static_cast<double>(added + 1);
            dense.nodes.push_back(
                Node{nodes_[j].north + f * (nodes_[j + 1].north - nodes_[j].north),
                     nodes_[j].east + f * (nodes_[j + 1].east - nodes_[j].east), j, f});
            for (size_t r = 0; r < count_; ++r) {
                Place none;
                if (r == 0) {
                    // The primary's own chord, as a place to keep.
                    none = placeOn(primary_, j, f);
                    none.k = j;
                }
                dense.places[r].push_back(none);
                pushRangeBetween(j, r, dense);
            }
        }
    }

    // Every recording placed afresh against the nodes, within its range; a
    // secondary too far from a node no longer shows it.
    void placeAgain() {
        for (size_t r = 0; r < count_; ++r)
            for (size_t j = 0; j < nodeCount_; ++j) {
                auto [lo, hi] = rangeOf(j, r);
                if (lo == kNoRange)
                    continue;
                Place again = nearestIn(*recordings_[r], lo, hi, nodes_[j].north, nodes_[j].east);
                Place& p = places_[r][j];
                if (again.valid && again.distance <= std::min(gate_, kConsensusGate))
                    p = again;
                else if (r != 0)
                    p.valid = false;
            }
    }

    // Each recording's altitude offset from the primary's (offsetOf, the
    // median over its places); the offsets of those with altitudes.
    std::vector<double> altitudeOffsets(std::vector<double>& offsetOf) {
        std::vector<double> offsets, levels;
        for (size_t r = 0; r < count_; ++r) {
            altitudeOf_[r] = hasAltitude(*recordings_[r]);
            if (!altitudeOf_[r])
                continue;
            offsets.clear();
            for (size_t j = 0; j < nodeCount_; ++j)
                if (places_[r][j].valid && std::isfinite(places_[r][j].altitude))
                    offsets.push_back(places_[r][j].altitude - mergedAlt_[j]);
            if (offsets.empty()) {
                altitudeOf_[r] = false;
                continue;
            }
            offsetOf[r] = median(offsets);
            levels.push_back(offsetOf[r]);
        }
        return levels;
    }

    // The common level is one recording's own (never the mean of two that
    // disagree). With an even count the two middle levels are equally
    // likely; the one that leaves fewer altitudes below sea level wins,
    // since an altimeter off by a constant shows as such.
    double commonLevel(std::vector<double>& levels) const {
        std::sort(levels.begin(), levels.end());
        double level = levels.empty() ? 0.0 : levels[(levels.size() - 1) / 2];
        if (levels.size() >= 2 && levels.size() % 2 == 0) {
            const double other = levels[levels.size() / 2];
            auto belowSea = [&](double at) {
                size_t below = 0;
                for (size_t j = 0; j < nodeCount_; ++j)
                    below += mergedAlt_[j] + at < kLowestLand;
                return below;
            };
            if (belowSea(other) < belowSea(level))
                level = other;
        }
        return level;
    }

    // Each node's altitude from the shifted altitudes of its places.
    void combineAltitudes() {
        std::vector<double> zeros;
        std::vector<double> combined(mergedAlt_);
        for (size_t j = 0; j < nodeCount_; ++j) {
            vn_.clear();
            for (size_t r = 0; r < count_; ++r)
                if (altitudeOf_[r] && places_[r][j].valid && std::isfinite(places_[r][j].altitude))
                    vn_.push_back(places_[r][j].altitude + shift_[r]);
            if (vn_.empty())
                continue;
            zeros.assign(vn_.size(), 0.0);
            combined[j] = robustLocation(vn_, zeros, parameters_.huber, kMinScale, 0, 0).north;
        }
        mergedAlt_.swap(combined);
    }

    // The length of the line of nodes from `from` to `to`.
    double lineLength(size_t from, size_t to) const {
        double length = 0.0;
        for (size_t k = from; k < to; ++k)
            length += std::hypot(nodes_[k + 1].north - nodes_[k].north,
                                 nodes_[k + 1].east - nodes_[k].east);
        return length;
    }

    // The secondary with the shortest path between nodes j - 1 and end,
    // when it is not much longer than the nodes' own line; 0 for none.
    size_t bridgeFor(size_t j, size_t end) const {
        double stretch = lineLength(j - 1, end);
        size_t bestR = 0;
        double bestLength = 0.0;
        for (size_t r = 1; r < count_; ++r) {
            const Place& a = places_[r][j - 1];
            const Place& b = places_[r][end];
            if (!a.valid || !b.valid)
                continue;
            double length = pathLength(*recordings_[r], a.k, b.k);
            if (length <= kMaxBridge && length <= kBridgeFactor * stretch + kBridgeSlack &&
                (bestR == 0 || length < bestLength)) {
                bestR = r;
                bestLength = length;
            }
        }
        return bestR;
    }

    // A point of recording r as a merged point, with the time of its own
    // and the altitude shifted to the common level (or like's).
    GPSPoint adopt(GPSPoint q, size_t r, const GPSPoint& like) const {
        double time = q.reserved[1];
        q.reserved[0] = like.reserved[0];
        q.reserved[1] = time;
        q.reserved[2] = 0.0;
        q.kind = GPSPoint::KindUtm;
        if (parameters_.mergeAltitude && altitudeOf_[r])
            q.altitude += shift_[r];
        else
            q.altitude = like.altitude;
        return q;
    }

    // The points of recording r strictly between two of its places, in the
    // merged line's direction.
    void between(size_t r, const Place& a, const Place& b, std::vector<GPSPoint>& in,
                 const GPSPoint& like) const {
        const Buffer<GPSPoint>& s = *recordings_[r];
        if (a.k <= b.k) {
            for (size_t k = a.k + 1; k <= b.k; ++k)
                if (finitePoint(s[k]) && !(k == b.k && b.t == 0))
                    in.push_back(adopt(s[k], r, like));
        } else {
            for (size_t k = a.k; k > b.k; --k)
                if (finitePoint(s[k]) && !(k == a.k && a.t == 0))
                    in.push_back(adopt(s[k], r, like));
        }
    }

    // The first (or last) node that two recordings support; nodeCount_ for
    // none.
    size_t supportedEdge(bool atStart) const {
        for (size_t m = 0; m < nodeCount_; ++m) {
            size_t j = atStart ? m : nodeCount_ - 1 - m;
            if (contributors_[j] >= 2)
                return j;
        }
        return nodeCount_;
    }

    // The secondary that goes on farthest beyond the edge, farther than the
    // primary's own line there; 0 for none.
    size_t farthestBeyond(bool atStart, size_t edge, size_t inward) const {
        // The primary's own line beyond the edge.
        double own = atStart ? lineLength(0, edge) : lineLength(edge, nodeCount_ - 1);
        size_t bestR = 0;
        double bestLength = own + kBridgeSlack;
        for (size_t r = 1; r < count_; ++r) {
            const Place& e = places_[r][edge];
            const Place& i = places_[r][inward];
            if (!e.valid || !i.valid || e.k == i.k)
                continue;
            const Buffer<GPSPoint>& s = *recordings_[r];
            // Beyond the edge lie the points with indices away from `inward`.
            bool down = i.k > e.k;
            double length = down ? pathLength(s, 0, e.k) : pathLength(s, e.k + 1, s.size() - 1);
            if (length > bestLength) {
                bestLength = length;
                bestR = r;
            }
        }
        return bestR;
    }

    // The points of recording bestR beyond the edge, in the merged line's
    // direction: towards the edge at the start, away from it at the end.
    std::vector<GPSPoint> pointsBeyond(bool atStart, size_t edge, size_t bestR, bool down) const {
        const Buffer<GPSPoint>& s = *recordings_[bestR];
        const Place& e = places_[bestR][edge];
        const GPSPoint& like = primary_[atStart ? 0 : n_ - 1];
        std::vector<GPSPoint> points;
        if (down) {
            for (size_t k = 0; k <= e.k; ++k)
                if (finitePoint(s[k]) && !(k == e.k && e.t == 0))
                    points.push_back(adopt(s[k], bestR, like));
        } else {
            for (size_t k = e.k + 1; k < s.size(); ++k)
                if (finitePoint(s[k]))
                    points.push_back(adopt(s[k], bestR, like));
        }
        if (down != atStart)
            std::reverse(points.begin(), points.end());
        return points;
    }

    // That stretch merged in turn with every other recording that covers
    // it, so that it is no worse than the rest (once: it does not extend).
    void mergeExtension(size_t bestR, std::vector<GPSPoint>& points,
                        std::vector<int32_t>& pointCounts) const {
        RefCounterHolder<Buffer<GPSPoint>> stretch(new GPSPointBuffer);
        for (const GPSPoint& q : points)
            stretch->push_back(q);
        stretch->recompute(GPSPointBuffer::RecomputeIndices);
        PositionalMatchingFilter matcher;
        matcher.gate = static_cast<float>(gate_);
        RefCounterHolder<Buffer<MatchPair<GPSPoint>>> others(new Buffer<MatchPair<GPSPoint>>);
        for (size_t r = 0; r < count_; ++r) {
            if (r == bestR)
                continue;
            MatchPair<GPSPoint> pair;
            auto* copy = new GPSPointBuffer;
            pair.points = copy;
            for (const GPSPoint& q : *recordings_[r])
                copy->push_back(q);
            copy->recompute(GPSPointBuffer::RecomputeIndices);
            matcher.match(stretch, pair.points, pair.crossInfos);
            others->push_back(pair);
        }
        Parameters once = parameters_;
        once.extendEnds = false;
        Detail inner;
        RefCounterHolder<Buffer<GPSPoint>> better =
            mergeTracks(*stretch, others.get(), once, &inner);
        if (better && !better->empty()) {
            points.assign(better->begin(), better->end());
            pointCounts = inner.contributors;
        }
    }

    const Buffer<GPSPoint>& primary_;
    const Buffer<MatchPair<GPSPoint>>* pairs_;
    const Parameters& parameters_;
    const size_t n_;
    const double gate_;
    const int passes_;

    std::vector<const Buffer<GPSPoint>*> recordings_;
    size_t count_ = 0;
    std::vector<std::vector<Place>> places_;  // [recording][node]
    std::vector<Node> nodes_;
    std::vector<double> spread_;
    std::vector<int32_t> contributors_;
    std::vector<std::pair<size_t, size_t>> range_;  // see rangeOf()
    size_t nodeCount_ = 0;
    std::vector<double> vn_, ve_;  // scratch of combine() and combineAltitudes()

    std::vector<double> shift_;     // per recording: to the common altitude level
    std::vector<bool> altitudeOf_;  // per recording: its altitudes are merged
    std::vector<double> mergedAlt_;
    std::vector<GPSPoint> merged_;
    // Before node j (at nodeCount_: after the last), points put in its place.
    std::vector<std::vector<GPSPoint>> replacement_;
    std::vector<std::vector<int32_t>> replacementCounts_;
    std::vector<bool> dropped_;
};

}  // namespace

RefCounterHolder<Buffer<GPSPoint>> mergeTracks(const Buffer<GPSPoint>& primary,
                                               const Buffer<MatchPair<GPSPoint>>* pairs,
                                               const Parameters& parameters, Detail* detail) {
    if (primary.empty())
        return RefCounterHolder<Buffer<GPSPoint>>();
    Merger merger(primary, pairs, parameters);
    merger.collectRecordings();
    merger.placeFromMatches();
    merger.combineAroundPrimary();
    merger.densify();
    merger.refine();
    merger.mergeAltitudes();
    merger.buildMergedPoints();
    merger.bridgeLoneStretches();
    merger.extend(true);
    merger.extend(false);
    return merger.assemble(detail);
}

}  // namespace robust

void RobustMergeFilter::merge(RefCounterHolder<Buffer<GPSPoint>> primary,
                              RefCounterHolder<Buffer<MatchPair<GPSPoint>>> pairs,
                              RefCounterHolder<Buffer<GPSPoint>>& out) {
    out.reset();
    if (!primary || primary->empty())
        return;
    // Every pass goes over all the points: the budget bounds them together.
    const size_t work = mergeWorkPoints(primary.get(), pairs.get()) *
                        static_cast<size_t>(std::max<int32_t>(passes, 1));
    if (work > workBudget().blockPoints) {
        if (refused_.first(work))
            showMessage(PW_TEXT("Chyba"), mergeOutOfMemoryText(work));
        return;
    }
    robust::Parameters parameters;
    parameters.gate = gate;
    parameters.passes = passes;
    parameters.huber = huber;
    parameters.mergeAltitude = mergeAltitude != 0;
    out = robust::mergeTracks(*primary, pairs.get(), parameters, nullptr);
}

// ---------------------------------------------------------------- configurable

const ParameterList<ConfRobustMergeFilter>& ConfRobustMergeFilter::parameterList() {
    static const ParameterList<ConfRobustMergeFilter> list{
        {{IdGate, ParameterDeclaration::Type::Float, 0, 100000}, &RobustMergeFilter::gate, 0},
        {{IdPasses, ParameterDeclaration::Type::Int, 1, 10}, &RobustMergeFilter::passes, 1},
        {{IdHuber, ParameterDeclaration::Type::Float, 0.1, 100}, &RobustMergeFilter::huber, 2},
        {{IdMergeAltitude, ParameterDeclaration::Type::Check, 0, 0},
         &RobustMergeFilter::mergeAltitude,
         3},
    };
    return list;
}

MergingFilter<GPSPoint>* ConfRobustMergeFilter::cloneMergingFilter() const {
    return new ConfRobustMergeFilter(*this);
}
