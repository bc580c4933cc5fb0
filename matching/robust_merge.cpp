#include "matching/robust_merge.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace robust {

namespace {

// Below this scale (metres) the Huber weights do not shrink further: the
// recordings then agree better than any receiver can be trusted to.
constexpr double kMinScale = 1.0;
// Re-projection looks this many points either side of the place found before.
constexpr size_t kWindow = 8;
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

// The nearest place within `window` points of `around`.
Place nearestAround(const Buffer<GPSPoint>& s, size_t around, double north, double east) {
    Place best;
    size_t lo = around > kWindow ? around - kWindow : 0;
    size_t hi = std::min(s.size(), around + kWindow + 1);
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

    // The local direction of the primary, for the spread across the track.
    auto normalAt = [&](const std::vector<double>& north, const std::vector<double>& east, size_t j,
                        double& nn, double& ne) {
        size_t a = j == 0 ? 0 : j - 1, b = j + 1 < n ? j + 1 : j;
        double dn = north[b] - north[a], de = east[b] - east[a];
        double len = std::hypot(dn, de);
        if (!(len > 0)) {
            nn = ne = 0.0;
            return;
        }
        nn = -de / len;
        ne = dn / len;
    };

    std::vector<double> mergedN(n), mergedE(n), spread(n, 0.0);
    std::vector<int32_t> contributors(n, 0);
    for (size_t j = 0; j < n; ++j) {
        mergedN[j] = primary[j].north;
        mergedE[j] = primary[j].east;
    }
    std::vector<double> primaryN(mergedN), primaryE(mergedE);
    std::vector<double> vn, ve;
    const int passes = std::max(1, parameters.passes);
    for (int pass = 0; pass < passes; ++pass) {
        // From the second pass on, every recording is placed afresh against
        // the result so far, near where it was placed before.
        if (pass > 0)
            for (size_t r = 0; r < count; ++r)
                for (size_t j = 0; j < n; ++j) {
                    Place& p = places[r][j];
                    if (!p.valid)
                        continue;
                    Place again = nearestAround(*recordings[r], p.k, mergedN[j], mergedE[j]);
                    if (again.valid && again.distance <= gate)
                        p = again;
                    else if (r != 0)
                        p.valid = false;
                }
        std::vector<double> nextN(mergedN), nextE(mergedE);
        for (size_t j = 0; j < n; ++j) {
            vn.clear();
            ve.clear();
            for (size_t r = 0; r < count; ++r)
                if (places[r][j].valid) {
                    vn.push_back(places[r][j].north);
                    ve.push_back(places[r][j].east);
                }
            contributors[j] = static_cast<int32_t>(vn.size());
            if (vn.empty())
                continue;
            double nn, ne;
            normalAt(mergedN, mergedE, j, nn, ne);
            Location loc = robustLocation(vn, ve, parameters.huber, kMinScale, nn, ne);
            nextN[j] = loc.north;
            nextE[j] = loc.east;
            spread[j] = loc.spread;
        }
        mergedN.swap(nextN);
        mergedE.swap(nextE);
    }

    // Altitude: each recording shifted to the common level, then combined.
    std::vector<double> shift(count, 0.0);
    std::vector<bool> altitudeOf(count, false);
    std::vector<double> mergedAlt(n);
    for (size_t j = 0; j < n; ++j)
        mergedAlt[j] = primary[j].altitude;
    if (parameters.mergeAltitude) {
        std::vector<double> offsets, levels;
        std::vector<double> offsetOf(count, 0.0);
        for (size_t r = 0; r < count; ++r) {
            altitudeOf[r] = hasAltitude(*recordings[r]);
            if (!altitudeOf[r])
                continue;
            offsets.clear();
            for (size_t j = 0; j < n; ++j)
                if (places[r][j].valid && std::isfinite(places[r][j].altitude))
                    offsets.push_back(places[r][j].altitude - primary[j].altitude);
            if (offsets.empty()) {
                altitudeOf[r] = false;
                continue;
            }
            offsetOf[r] = median(offsets);
            levels.push_back(offsetOf[r]);
        }
        const double level = median(levels);
        for (size_t r = 0; r < count; ++r)
            shift[r] = level - offsetOf[r];
        std::vector<double> zeros;
        for (size_t j = 0; j < n; ++j) {
            vn.clear();
            for (size_t r = 0; r < count; ++r)
                if (altitudeOf[r] && places[r][j].valid && std::isfinite(places[r][j].altitude))
                    vn.push_back(places[r][j].altitude + shift[r]);
            if (vn.empty())
                continue;
            zeros.assign(vn.size(), 0.0);
            mergedAlt[j] = robustLocation(vn, zeros, parameters.huber, kMinScale, 0, 0).north;
        }
    }

    // Merged points in the primary's order.
    std::vector<GPSPoint> merged(n);
    for (size_t j = 0; j < n; ++j) {
        GPSPoint p = primary[j];
        p.kind = GPSPoint::KindUtm;
        p.north = mergedN[j];
        p.east = mergedE[j];
        p.altitude = mergedAlt[j];
        p.reserved[2] = spread[j];
        merged[j] = p;
    }

    // Stretches that only the primary shows, between points that one
    // secondary supports on both sides: that secondary's path instead.
    std::vector<std::vector<GPSPoint>> replacement(n);
    std::vector<bool> dropped(n, false);
    for (size_t j = 1; j + 1 < n;) {
        if (contributors[j] > 1 || contributors[j - 1] < 2) {
            ++j;
            continue;
        }
        size_t end = j;
        while (end < n && contributors[end] <= 1)
            ++end;
        if (end == n)
            break;
        // Primary points j .. end-1 stand alone, j-1 and end are supported.
        double stretch = 0.0;
        for (size_t k = j - 1; k < end; ++k)
            stretch += std::hypot(primaryN[k + 1] - primaryN[k], primaryE[k + 1] - primaryE[k]);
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
            const Buffer<GPSPoint>& s = *recordings[bestR];
            const Place& a = places[bestR][j - 1];
            const Place& b = places[bestR][end];
            std::vector<GPSPoint>& in = replacement[j];
            // The secondary's points strictly between the two places, in the
            // primary's direction.
            if (a.k <= b.k) {
                for (size_t k = a.k + 1; k <= b.k; ++k)
                    if (finitePoint(s[k]) && !(k == b.k && b.t == 0))
                        in.push_back(s[k]);
            } else {
                for (size_t k = a.k; k > b.k; --k)
                    if (finitePoint(s[k]) && !(k == a.k && a.t == 0))
                        in.push_back(s[k]);
            }
            for (GPSPoint& q : in) {
                double time = q.reserved[1];
                q.reserved[0] = primary[j].reserved[0];
                q.reserved[1] = time;
                q.reserved[2] = 0.0;
                q.kind = GPSPoint::KindUtm;
                if (parameters.mergeAltitude && altitudeOf[bestR])
                    q.altitude += shift[bestR];
                else
                    q.altitude = primary[j].altitude;
            }
            for (size_t k = j; k < end; ++k)
                dropped[k] = true;
        }
        j = end;
    }

    auto* result = new GPSPointBuffer;
    RefCounterHolder<Buffer<GPSPoint>> out(result);
    std::vector<int32_t> counts;
    for (size_t j = 0; j < n; ++j) {
        for (const GPSPoint& q : replacement[j]) {
            result->push_back(q);
            counts.push_back(1);
        }
        if (dropped[j])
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
    robust::Parameters parameters;
    parameters.gate = gate;
    parameters.passes = passes;
    parameters.huber = huber;
    parameters.mergeAltitude = mergeAltitude != 0;
    out = robust::mergeTracks(*primary, pairs.get(), parameters, nullptr);
}

// ---------------------------------------------------------------- configurable

Archivable* ConfRobustMergeFilter::create() {
    return new ConfRobustMergeFilter(*this);
}

MergingFilter<GPSPoint>* ConfRobustMergeFilter::cloneMergingFilter() const {
    return new ConfRobustMergeFilter(*this);
}

void ConfRobustMergeFilter::serialize(ExtendedArchive& archive, int /*version*/) {
    archive.serializeInt(gate);
    archive.serializeInt(passes);
    archive.serializeInt(huber);
    archive.serializeInt(mergeAltitude);
}

void ConfRobustMergeFilter::exchangeData(ParameterDialog& dialog, bool toDialog) {
    if (toDialog) {
        dialog.setFloat(IdGate, gate);
        dialog.setInt(IdPasses, passes);
        dialog.setFloat(IdHuber, huber);
        dialog.setCheck(IdMergeAltitude, mergeAltitude != 0);
        dialog.refreshControls();
        return;
    }
    if (!dialog.readControls())
        return;
    gate = dialog.floatValue(IdGate);
    passes = dialog.intValue(IdPasses);
    huber = dialog.floatValue(IdHuber);
    mergeAltitude = dialog.checkValue(IdMergeAltitude) ? 1 : 0;
}
