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

RefCounterHolder<Buffer<GPSPoint>> mergeTracks(const Buffer<GPSPoint>& primary,
                                               const Buffer<MatchPair<GPSPoint>>* pairs,
                                               const Parameters& parameters, Detail* detail) {
    RefCounterHolder<Buffer<GPSPoint>> none;
    const size_t n = primary.size();
    if (n == 0)
        return none;
    const double gate = parameters.gate > 0 ? parameters.gate : 0.0;

    // Recording 0 is the primary itself, then the secondaries with points.
    std::vector<const Buffer<GPSPoint>*> recordings{&primary};
    if (pairs)
        for (const MatchPair<GPSPoint>& pair : *pairs)
            if (pair.points && !pair.points->empty() && pair.crossInfos)
                recordings.push_back(pair.points.get());
    const size_t count = recordings.size();
    // places[r][j]: where recording r shows primary point j.
    std::vector<std::vector<Place>> places(count, std::vector<Place>(n));
    for (size_t j = 0; j < n; ++j)
        if (finitePoint(primary[j]))
            places[0][j] = placeOn(primary, j, 0.0);

    const IndexMap primaryIndex(primary);
    if (pairs) {
        size_t r = 0;
        for (const MatchPair<GPSPoint>& pair : *pairs) {
            if (!(pair.points && !pair.points->empty() && pair.crossInfos))
                continue;
            ++r;
            const Buffer<GPSPoint>& s = *pair.points;
            const IndexMap secondaryIndex(s);
            std::vector<size_t> ks;
            for (const CrossInfo<GPSPoint>& info : *pair.crossInfos) {
                ks.clear();
                for (const GPSPoint& q : info.secondaryPoints) {
                    size_t at;
                    if (secondaryIndex.find(q.index, at) && finitePoint(s[at]))
                        ks.push_back(at);
                }
                if (ks.empty())
                    continue;
                std::sort(ks.begin(), ks.end());
                ks.erase(std::unique(ks.begin(), ks.end()), ks.end());
                for (const GPSPoint& p : info.primaryPoints) {
                    size_t j;
                    if (!primaryIndex.find(p.index, j) || !finitePoint(primary[j]))
                        continue;
                    const GPSPoint& pj = primary[j];
                    Place best;
                    for (size_t c = 0; c < ks.size(); ++c) {
                        Place place = c + 1 < ks.size() && ks[c + 1] == ks[c] + 1
                                          ? nearestOnSegment(s, ks[c], pj.north, pj.east)
                                          : placeOn(s, ks[c], 0.0);
                        place.distance = std::hypot(place.north - pj.north, place.east - pj.east);
                        if (!best.valid || place.distance < best.distance)
                            best = place;
                    }
                    if (best.valid && best.distance <= gate &&
                        (!places[r][j].valid || best.distance < places[r][j].distance))
                        places[r][j] = best;
                }
            }
        }
    }

    // The local direction of a line of nodes, for the spread across the track.
    auto normalAt = [](const std::vector<double>& north, const std::vector<double>& east, size_t j,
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
    };

    // The merged line as nodes: first the primary's points; from the second
    // pass on, with nodes added where the first result's points lie far apart
    // (a sparse primary would otherwise cut every corner). Each node knows
    // where on each recording to look for it (`lo`..`hi`, points).
    struct Node {
        double north, east;
        size_t base;      // the primary point at or before it
        double fraction;  // 0 at the primary point, towards the next one
    };
    std::vector<Node> nodes(n);
    for (size_t j = 0; j < n; ++j)
        nodes[j] = Node{primary[j].north, primary[j].east, j, 0.0};
    std::vector<double> spread(n, 0.0);
    std::vector<int32_t> contributors(n, 0);
    std::vector<double> vn, ve;
    auto combine = [&](const std::vector<std::vector<Place>>& at, size_t j,
                       const std::vector<double>& north, const std::vector<double>& east,
                       Node& node, double& nodeSpread, int32_t& nodeCount) {
        vn.clear();
        ve.clear();
        for (size_t r = 0; r < count; ++r)
            if (at[r][j].valid) {
                vn.push_back(at[r][j].north);
                ve.push_back(at[r][j].east);
            }
        nodeCount = static_cast<int32_t>(vn.size());
        if (vn.empty())
            return;
        double nn, ne;
        normalAt(north, east, j, nn, ne);
        Location loc = robustLocation(vn, ve, parameters.huber, kMinScale, nn, ne);
        node.north = loc.north;
        node.east = loc.east;
        nodeSpread = loc.spread;
    };
    // Pass 1: around the primary's points.
    {
        std::vector<double> north(n), east(n);
        for (size_t j = 0; j < n; ++j) {
            north[j] = primary[j].north;
            east[j] = primary[j].east;
        }
        for (size_t j = 0; j < n; ++j)
            combine(places, j, north, east, nodes[j], spread[j], contributors[j]);
    }
    const int passes = std::max(1, parameters.passes);
    std::vector<std::pair<size_t, size_t>> range;  // per node and recording: lo, hi
    auto rangeOf = [&](size_t node, size_t r) -> std::pair<size_t, size_t>& {
        return range[node * count + r];
    };
    constexpr size_t kNoRange = static_cast<size_t>(-1);
    if (passes > 1) {
        std::vector<Node> dense;
        std::vector<std::vector<Place>> densePlaces(count);
        std::vector<std::pair<size_t, size_t>> denseRange;
        for (size_t j = 0; j < n; ++j) {
            dense.push_back(nodes[j]);
            for (size_t r = 0; r < count; ++r) {
                const Place& p = places[r][j];
                densePlaces[r].push_back(p);
                if (p.valid)
                    denseRange.push_back({p.k > kWindow ? p.k - kWindow : 0, p.k + kWindow});
                else
                    denseRange.push_back({kNoRange, kNoRange});
            }
            // Nodes are added only where another recording can place them.
            if (j + 1 == n || count == 1)
                continue;
            double gap =
                std::hypot(nodes[j + 1].north - nodes[j].north, nodes[j + 1].east - nodes[j].east);
            if (!(gap > kMaxSpacing) || gap > kMaxBridge)
                continue;
            // Where the recordings agree that the way between the two nodes
            // is much longer than the straight line (a sparse primary cut a
            // hairpin or skipped a spur), the nodes follow the path of the
            // shorter of the middle recordings instead; at least two must
            // say so, so that one detour is never taken for the road.
            std::vector<std::pair<double, size_t>> paths;
            for (size_t r = 1; r < count; ++r)
                if (places[r][j].valid && places[r][j + 1].valid)
                    paths.push_back(
                        {pathLength(*recordings[r], places[r][j].k, places[r][j + 1].k), r});
            std::sort(paths.begin(), paths.end());
            if (paths.size() >= 2 &&
                paths[(paths.size() - 1) / 2].first > kDetourFactor * gap + kDetourSlack) {
                const size_t via = paths[(paths.size() - 1) / 2].second;
                const Buffer<GPSPoint>& s = *recordings[via];
                const Place& a = places[via][j];
                const Place& b = places[via][j + 1];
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
                    dense.push_back(Node{q.north, q.east, j, f});
                    for (size_t r = 0; r < count; ++r) {
                        const Place& pa = places[r][j];
                        const Place& pb = places[r][j + 1];
                        densePlaces[r].push_back(Place{});
                        if (pa.valid && pb.valid)
                            denseRange.push_back({std::min(pa.k, pb.k), std::max(pa.k, pb.k) + 1});
                        else
                            denseRange.push_back({kNoRange, kNoRange});
                    }
                }
                continue;
            }
            const size_t added = static_cast<size_t>(std::ceil(gap / kMaxSpacing)) - 1;
            for (size_t m = 1; m <= added; ++m) {
                double f = static_cast<double>(m) / static_cast<double>(added + 1);
                dense.push_back(Node{nodes[j].north + f * (nodes[j + 1].north - nodes[j].north),
                                     nodes[j].east + f * (nodes[j + 1].east - nodes[j].east), j,
                                     f});
                for (size_t r = 0; r < count; ++r) {
                    const Place& a = places[r][j];
                    const Place& b = places[r][j + 1];
                    Place none;
                    if (r == 0) {
                        // The primary's own chord, as a place to keep.
                        none = placeOn(primary, j, f);
                        none.k = j;
                    }
                    densePlaces[r].push_back(none);
                    if (a.valid && b.valid)
                        denseRange.push_back({std::min(a.k, b.k), std::max(a.k, b.k) + 1});
                    else
                        denseRange.push_back({kNoRange, kNoRange});
                }
            }
        }
        nodes.swap(dense);
        places.swap(densePlaces);
        range.swap(denseRange);
    }
    const size_t nodeCount = nodes.size();
    spread.resize(nodeCount, 0.0);
    contributors.resize(nodeCount, 1);
    for (int pass = 1; pass < passes; ++pass) {
        // Every recording placed afresh against the result so far.
        for (size_t r = 0; r < count; ++r)
            for (size_t j = 0; j < nodeCount; ++j) {
                auto [lo, hi] = rangeOf(j, r);
                if (lo == kNoRange)
                    continue;
                Place again = nearestIn(*recordings[r], lo, hi, nodes[j].north, nodes[j].east);
                Place& p = places[r][j];
                if (again.valid && again.distance <= std::min(gate, kConsensusGate))
                    p = again;
                else if (r != 0)
                    p.valid = false;
            }
        std::vector<double> north(nodeCount), east(nodeCount);
        for (size_t j = 0; j < nodeCount; ++j) {
            north[j] = nodes[j].north;
            east[j] = nodes[j].east;
        }
        for (size_t j = 0; j < nodeCount; ++j)
            combine(places, j, north, east, nodes[j], spread[j], contributors[j]);
    }

    // Altitude: each recording shifted to the common level, then combined.
    std::vector<double> shift(count, 0.0);
    std::vector<bool> altitudeOf(count, false);
    std::vector<double> mergedAlt(nodeCount);
    for (size_t j = 0; j < nodeCount; ++j)
        mergedAlt[j] = places[0][j].valid ? places[0][j].altitude : primary[nodes[j].base].altitude;
    if (parameters.mergeAltitude) {
        std::vector<double> offsets, levels;
        std::vector<double> offsetOf(count, 0.0);
        for (size_t r = 0; r < count; ++r) {
            altitudeOf[r] = hasAltitude(*recordings[r]);
            if (!altitudeOf[r])
                continue;
            offsets.clear();
            for (size_t j = 0; j < nodeCount; ++j)
                if (places[r][j].valid && std::isfinite(places[r][j].altitude))
                    offsets.push_back(places[r][j].altitude - mergedAlt[j]);
            if (offsets.empty()) {
                altitudeOf[r] = false;
                continue;
            }
            offsetOf[r] = median(offsets);
            levels.push_back(offsetOf[r]);
        }
        // The common level is one recording's own (never the mean of two
        // that disagree). With an even count the two middle levels are
        // equally likely; the one that leaves fewer altitudes below sea
        // level wins, since an altimeter off by a constant shows as such.
        std::sort(levels.begin(), levels.end());
        double level = levels.empty() ? 0.0 : levels[(levels.size() - 1) / 2];
        if (levels.size() >= 2 && levels.size() % 2 == 0) {
            const double other = levels[levels.size() / 2];
            auto belowSea = [&](double at) {
                size_t below = 0;
                for (size_t j = 0; j < nodeCount; ++j)
                    below += mergedAlt[j] + at < kLowestLand;
                return below;
            };
            if (belowSea(other) < belowSea(level))
                level = other;
        }
        for (size_t r = 0; r < count; ++r)
            shift[r] = level - offsetOf[r];
        std::vector<double> zeros;
        std::vector<double> combined(mergedAlt);
        for (size_t j = 0; j < nodeCount; ++j) {
            vn.clear();
            for (size_t r = 0; r < count; ++r)
                if (altitudeOf[r] && places[r][j].valid && std::isfinite(places[r][j].altitude))
                    vn.push_back(places[r][j].altitude + shift[r]);
            if (vn.empty())
                continue;
            zeros.assign(vn.size(), 0.0);
            combined[j] = robustLocation(vn, zeros, parameters.huber, kMinScale, 0, 0).north;
        }
        mergedAlt.swap(combined);
    }

    // Merged points in the primary's order.
    std::vector<GPSPoint> merged(nodeCount);
    for (size_t j = 0; j < nodeCount; ++j) {
        const GPSPoint& base = primary[nodes[j].base];
        GPSPoint p = base;
        if (nodes[j].fraction > 0 && nodes[j].base + 1 < n)
            p.reserved[1] =
                base.reserved[1] +
                nodes[j].fraction * (primary[nodes[j].base + 1].reserved[1] - base.reserved[1]);
        p.kind = GPSPoint::KindUtm;
        p.north = nodes[j].north;
        p.east = nodes[j].east;
        p.altitude = mergedAlt[j];
        p.reserved[2] = spread[j];
        merged[j] = p;
    }
    auto adopt = [&](GPSPoint q, size_t r, const GPSPoint& like) {
        double time = q.reserved[1];
        q.reserved[0] = like.reserved[0];
        q.reserved[1] = time;
        q.reserved[2] = 0.0;
        q.kind = GPSPoint::KindUtm;
        if (parameters.mergeAltitude && altitudeOf[r])
            q.altitude += shift[r];
        else
            q.altitude = like.altitude;
        return q;
    };
    // The points of recording r strictly between two of its places, in the
    // merged line's direction.
    auto between = [&](size_t r, const Place& a, const Place& b, std::vector<GPSPoint>& in,
                       const GPSPoint& like) {
        const Buffer<GPSPoint>& s = *recordings[r];
        if (a.k <= b.k) {
            for (size_t k = a.k + 1; k <= b.k; ++k)
                if (finitePoint(s[k]) && !(k == b.k && b.t == 0))
                    in.push_back(adopt(s[k], r, like));
        } else {
            for (size_t k = a.k; k > b.k; --k)
                if (finitePoint(s[k]) && !(k == a.k && a.t == 0))
                    in.push_back(adopt(s[k], r, like));
        }
    };

    // Stretches that only the primary shows, between nodes that one
    // secondary supports on both sides: that secondary's path instead.
    std::vector<std::vector<GPSPoint>> replacement(nodeCount + 1);
    std::vector<std::vector<int32_t>> replacementCounts(nodeCount + 1);
    std::vector<bool> dropped(nodeCount, false);
    auto lineLength = [&](size_t from, size_t to) {
        double length = 0.0;
        for (size_t k = from; k < to; ++k)
            length +=
                std::hypot(nodes[k + 1].north - nodes[k].north, nodes[k + 1].east - nodes[k].east);
        return length;
    };
    for (size_t j = 1; j + 1 < nodeCount;) {
        if (contributors[j] > 1 || contributors[j - 1] < 2) {
            ++j;
            continue;
        }
        size_t end = j;
        while (end < nodeCount && contributors[end] <= 1)
            ++end;
        if (end == nodeCount)
            break;
        // Nodes j .. end-1 stand alone, j-1 and end are supported.
        double stretch = lineLength(j - 1, end);
        size_t bestR = 0;
        double bestLength = 0.0;
        for (size_t r = 1; r < count; ++r) {
            const Place& a = places[r][j - 1];
            const Place& b = places[r][end];
            if (!a.valid || !b.valid)
                continue;
            double length = pathLength(*recordings[r], a.k, b.k);
            if (length <= kMaxBridge && length <= kBridgeFactor * stretch + kBridgeSlack &&
                (bestR == 0 || length < bestLength)) {
                bestR = r;
                bestLength = length;
            }
        }
        if (bestR != 0) {
            between(bestR, places[bestR][j - 1], places[bestR][end], replacement[j],
                    primary[nodes[j].base]);
            for (size_t k = j; k < end; ++k)
                dropped[k] = true;
        }
        j = end;
    }

    // Where the primary starts late or ends early, the secondary that goes
    // on farthest beyond its first or last supported node continues it.
    auto extend = [&](bool atStart) {
        size_t edge = nodeCount;
        for (size_t m = 0; m < nodeCount; ++m) {
            size_t j = atStart ? m : nodeCount - 1 - m;
            if (contributors[j] >= 2) {
                edge = j;
                break;
            }
        }
        if (edge == nodeCount)
            return;
        // The primary's own line beyond the edge.
        double own = atStart ? lineLength(0, edge) : lineLength(edge, nodeCount - 1);
        // A node some way inwards tells each secondary's direction.
        size_t inward = atStart ? std::min(nodeCount - 1, edge + 20) : (edge >= 20 ? edge - 20 : 0);
        size_t bestR = 0;
        double bestLength = own + kBridgeSlack;
        for (size_t r = 1; r < count; ++r) {
            const Place& e = places[r][edge];
            const Place& i = places[r][inward];
            if (!e.valid || !i.valid || e.k == i.k)
                continue;
            const Buffer<GPSPoint>& s = *recordings[r];
            // Beyond the edge lie the points with indices away from `inward`.
            bool down = i.k > e.k;
            double length = down ? pathLength(s, 0, e.k) : pathLength(s, e.k + 1, s.size() - 1);
            if (length > bestLength) {
                bestLength = length;
                bestR = r;
            }
        }
        if (bestR == 0)
            return;
        const Buffer<GPSPoint>& s = *recordings[bestR];
        const Place& e = places[bestR][edge];
        // `down`: the points beyond the edge have the lower indices.
        const bool down = places[bestR][inward].k > e.k;
        const GPSPoint& like = primary[atStart ? 0 : n - 1];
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
        // In the merged line's direction: towards the edge at the start, away
        // from it at the end.
        if (down != atStart)
            std::reverse(points.begin(), points.end());
        // That stretch merged in turn with every other recording that covers
        // it, so that it is no worse than the rest (once: it does not extend).
        std::vector<int32_t> pointCounts(points.size(), 1);
        if (parameters.extendEnds && points.size() >= 2) {
            RefCounterHolder<Buffer<GPSPoint>> stretch(new GPSPointBuffer);
            for (const GPSPoint& q : points)
                stretch->push_back(q);
            stretch->recompute(GPSPointBuffer::RecomputeIndices);
            PositionalMatchingFilter matcher;
            matcher.gate = static_cast<float>(gate);
            RefCounterHolder<Buffer<MatchPair<GPSPoint>>> others(new Buffer<MatchPair<GPSPoint>>);
            for (size_t r = 0; r < count; ++r) {
                if (r == bestR)
                    continue;
                MatchPair<GPSPoint> pair;
                auto* copy = new GPSPointBuffer;
                pair.points = copy;
                for (const GPSPoint& q : *recordings[r])
                    copy->push_back(q);
                copy->recompute(GPSPointBuffer::RecomputeIndices);
                matcher.match(stretch, pair.points, pair.crossInfos);
                others->push_back(pair);
            }
            Parameters once = parameters;
            once.extendEnds = false;
            Detail inner;
            RefCounterHolder<Buffer<GPSPoint>> better =
                mergeTracks(*stretch, others.get(), once, &inner);
            if (better && !better->empty()) {
                points.assign(better->begin(), better->end());
                pointCounts = inner.contributors;
            }
        }
        if (atStart) {
            for (size_t k = 0; k < edge; ++k)
                dropped[k] = true;
            replacement[0].insert(replacement[0].begin(), points.begin(), points.end());
            replacementCounts[0].insert(replacementCounts[0].begin(), pointCounts.begin(),
                                        pointCounts.end());
        } else {
            for (size_t k = edge + 1; k < nodeCount; ++k)
                dropped[k] = true;
            replacement[nodeCount] = points;
            replacementCounts[nodeCount] = pointCounts;
        }
    };
    extend(true);
    extend(false);

    auto* result = new GPSPointBuffer;
    RefCounterHolder<Buffer<GPSPoint>> out(result);
    std::vector<int32_t> counts;
    for (size_t j = 0; j <= nodeCount; ++j) {
        for (size_t m = 0; m < replacement[j].size(); ++m) {
            result->push_back(replacement[j][m]);
            counts.push_back(m < replacementCounts[j].size() ? replacementCounts[j][m] : 1);
        }
        if (j == nodeCount || dropped[j])
            continue;
        result->push_back(merged[j]);
        counts.push_back(contributors[j]);
    }
    result->recompute(GPSPointBuffer::RecomputeIndices);
    result->recompute(GPSPointBuffer::RecomputeDistances);
    if (detail)
        detail->contributors = std::move(counts);
    return out;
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
        {{IdGate, ParameterSpec::Type::Float, 0, 100000}, &RobustMergeFilter::gate, 0},
        {{IdPasses, ParameterSpec::Type::Int, 1, 10}, &RobustMergeFilter::passes, 1},
        {{IdHuber, ParameterSpec::Type::Float, 0.1, 100}, &RobustMergeFilter::huber, 2},
        {{IdMergeAltitude, ParameterSpec::Type::Check, 0, 0}, &RobustMergeFilter::mergeAltitude, 3},
    };
    return list;
}

MergingFilter<GPSPoint>* ConfRobustMergeFilter::cloneMergingFilter() const {
    return new ConfRobustMergeFilter(*this);
}
