#include "matching/positional_matching.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>

namespace positional {

namespace {

// Costs are in units of `sigma` metres of distance.
constexpr double kHuge = std::numeric_limits<double>::infinity();
// A fix that moved less than this from the last counted one adds no progress:
// the jitter of a stop is not distance travelled.
constexpr double kProgressStep = 3.0;
// Progress differences up to this many metres are free (chords of sparse
// recordings cut corners).
constexpr double kProgressSlack = 2.0;
// Running ahead of a primary step this many times its length is free.
constexpr double kAheadFactor = 2.0;
// Going backwards along the secondary costs this much more than forwards.
constexpr double kBackwardFactor = 3.0;
// Leaving the other track (or joining it again) costs this much, so that a
// single doubtful point does not break a run.
constexpr double kLeaveCost = 1.0;
// Cost of a candidate running against the primary's direction, at 180°.
constexpr double kOppositeCost = 4.0;
// Seconds of differing fix time costing 1; capped, so a clock fault cannot
// outweigh the positions entirely.
constexpr double kTimeScale = 2.0;
constexpr double kTimeCap = 10.0;
// Candidates of one primary point: at most this many, none closer than
// kSameCandidate metres of progress to a better one.
constexpr size_t kMaxCandidates = 6;
constexpr double kSameCandidate = 8.0;
// The primary's direction at a point is taken over this much progress either
// side, looking at most this many points away.
constexpr double kHeadingReach = 6.0;
constexpr size_t kHeadingPoints = 30;
// A point before the first or after the last secondary point is no candidate
// when it lies more than this far beyond the end.
constexpr double kEndOverhang = 3.0;

struct Track {
    std::vector<double> north, east, time;
    std::vector<double> progress;   // stop-free distance travelled at each point
    std::vector<int32_t> original;  // index in the buffer
    bool hasTimes = true;
};

bool finitePoint(const GPSPoint& p) {
    return std::isfinite(p.north) && std::isfinite(p.east);
}

std::vector<double> progressOf(const std::vector<double>& north, const std::vector<double>& east) {
    std::vector<double> progress(north.size(), 0.0);
    if (north.empty())
        return progress;
    double total = 0.0;
    double anchorN = north[0], anchorE = east[0];
    for (size_t k = 1; k < north.size(); ++k) {
        double d = std::hypot(north[k] - anchorN, east[k] - anchorE);
        if (d >= kProgressStep) {
            total += d;
            anchorN = north[k];
            anchorE = east[k];
        }
        progress[k] = total;
    }
    return progress;
}

// The finite points of a buffer, forwards or backwards.
Track trackOf(const Buffer<GPSPoint>& points, bool backwards) {
    Track t;
    const size_t n = points.size();
    for (size_t k = 0; k < n; ++k) {
        size_t at = backwards ? n - 1 - k : k;
        const GPSPoint& p = points[at];
        if (!finitePoint(p))
            continue;
        t.north.push_back(p.north);
        t.east.push_back(p.east);
        t.time.push_back(p.reserved[1]);
        if (!(p.reserved[1] != 0 && std::isfinite(p.reserved[1])))
            t.hasTimes = false;
        t.original.push_back(static_cast<int32_t>(at));
    }
    t.progress = progressOf(t.north, t.east);
    return t;
}

// Segments of a track by grid cell of `cell` metres; segments spanning many
// cells (gaps in a recording) are kept apart and looked at by every query.
class SegmentGrid {
  public:
    SegmentGrid(const Track& track, double cell) : cell_(cell) {
        const size_t segments = track.north.size() < 2 ? 0 : track.north.size() - 1;
        for (size_t k = 0; k < segments; ++k) {
            double n0 = std::min(track.north[k], track.north[k + 1]);
            double n1 = std::max(track.north[k], track.north[k + 1]);
            double e0 = std::min(track.east[k], track.east[k + 1]);
            double e1 = std::max(track.east[k], track.east[k + 1]);
            int64_t cn0 = cellOf(n0), cn1 = cellOf(n1), ce0 = cellOf(e0), ce1 = cellOf(e1);
            if ((cn1 - cn0 + 1) * (ce1 - ce0 + 1) > kMaxCells) {
                long_.push_back(static_cast<int32_t>(k));
                continue;
            }
            for (int64_t a = cn0; a <= cn1; ++a)
                for (int64_t b = ce0; b <= ce1; ++b)
                    cells_[key(a, b)].push_back(static_cast<int32_t>(k));
        }
        seen_.assign(segments, 0);
    }

    // The segments whose cells lie within `radius` of the point, each once.
    const std::vector<int32_t>& near(double north, double east, double radius) {
        found_.clear();
        ++stamp_;
        int64_t cn0 = cellOf(north - radius), cn1 = cellOf(north + radius);
        int64_t ce0 = cellOf(east - radius), ce1 = cellOf(east + radius);
        for (int64_t a = cn0; a <= cn1; ++a)
            for (int64_t b = ce0; b <= ce1; ++b) {
                auto it = cells_.find(key(a, b));
                if (it == cells_.end())
                    continue;
                for (int32_t k : it->second)
                    take(k);
            }
        for (int32_t k : long_)
            take(k);
        return found_;
    }

  private:
    static constexpr int64_t kMaxCells = 64;
    int64_t cellOf(double v) const { return static_cast<int64_t>(std::floor(v / cell_)); }
    static uint64_t key(int64_t a, int64_t b) {
        return (static_cast<uint64_t>(a) << 32) ^ static_cast<uint32_t>(b);
    }
    void take(int32_t k) {
        if (seen_[static_cast<size_t>(k)] == stamp_)
            return;
        seen_[static_cast<size_t>(k)] = stamp_;
        found_.push_back(k);
    }

    double cell_;
    std::unordered_map<uint64_t, std::vector<int32_t>> cells_;
    std::vector<int32_t> long_;
    std::vector<uint32_t> seen_;
    uint32_t stamp_ = 0;
    std::vector<int32_t> found_;
};

struct Candidate {
    int32_t segment;
    double t;
    double progress;  // along the secondary
    double cost;      // emission
};

struct Projection {
    double t;     // clamped to [0, 1]
    double rawT;  // unclamped
    double distance;
    double length;
};

Projection project(const Track& q, size_t k, double north, double east) {
    double an = q.north[k], ae = q.east[k];
    double dn = q.north[k + 1] - an, de = q.east[k + 1] - ae;
    double len2 = dn * dn + de * de;
    Projection p;
    p.length = std::sqrt(len2);
    p.rawT = len2 > 0 ? ((north - an) * dn + (east - ae) * de) / len2 : 0.0;
    p.t = std::clamp(p.rawT, 0.0, 1.0);
    p.distance = std::hypot(north - (an + p.t * dn), east - (ae + p.t * de));
    return p;
}

// The primary's direction at a point, over a few metres of progress either
// side; `valid` when it moves enough to have one (not within a stop).
struct Heading {
    double north, east, length;
    bool valid;
};

Heading headingAt(const Track& a, size_t j) {
    const size_t n = a.north.size();
    size_t jb = j, jf = j;
    while (jb > 0 && j - jb < kHeadingPoints && a.progress[j] - a.progress[jb] < kHeadingReach)
        --jb;
    while (jf + 1 < n && jf - j < kHeadingPoints && a.progress[jf] - a.progress[j] < kHeadingReach)
        ++jf;
    double hn = a.north[jf] - a.north[jb], he = a.east[jf] - a.east[jb];
    double hl = std::hypot(hn, he);
    return Heading{hn, he, hl, hl >= kHeadingReach};
}

// One direction of the secondary track against the primary: the candidates
// of every primary point (places on the secondary within the gate), the
// cheapest path through them and the unmatched states, and that path traced
// back into places.
class DirectionMatch {
  public:
    DirectionMatch(const Track& a, const Track& q, const Parameters& par, bool times)
        : a_(a),
          q_(q),
          n_(a.north.size()),
          gate_(par.gate),
          sigma_(par.sigma > 0 ? par.sigma : 1.0),
          tau_(par.progressScale > 0 ? par.progressScale : 1.0),
          unmatched_(gate_ / sigma_),
          times_(times),
          grid_(q, std::max(gate_, 1.0)),
          lastSegment_(q.north.size() - 2) {}

    Result run() {
        findCandidates();
        findPath();
        return tracePath();
    }

  private:
    // Back pointers of the path: from "not yet matched" (u0) or from
    // "unmatched after a match" (u1); otherwise a candidate's position.
    static constexpr int32_t kFromU0 = -1;
    static constexpr int32_t kFromU1 = -2;

    // Candidates of every primary point, one flat array: those of point j
    // are cands_[first_[j]] .. cands_[first_[j + 1] - 1].
    void findCandidates() {
        first_.assign(n_ + 1, 0);
        std::vector<Candidate> local;
        for (size_t j = 0; j < n_; ++j) {
            first_[j] = cands_.size();
            placesNear(j, local);
            keepDistinctMinima(j, local);
        }
        first_[n_] = cands_.size();
    }

    // Every place on the secondary within the gate of primary point j, with
    // its emission cost.
    void placesNear(size_t j, std::vector<Candidate>& local) {
        const double pn = a_.north[j], pe = a_.east[j];
        const Heading heading = headingAt(a_, j);
        local.clear();
        for (int32_t k : grid_.near(pn, pe, gate_)) {
            Projection p = project(q_, static_cast<size_t>(k), pn, pe);
            if (!(p.distance <= gate_))
                continue;
            if (beyondEnd(k, p, pn, pe))
                continue;
            double cost = emission(j, k, p, heading);
            double progress = q_.progress[k] + p.t * (q_.progress[k + 1] - q_.progress[k]);
            local.push_back({k, p.t, progress, cost});
        }
    }

    // A place clamped to a segment's end is taken only in the wedge of a
    // corner, where the neighbouring segment clamps to it as well: otherwise
    // the neighbour offers the place across the road, or the point lies
    // before the start or after the end of the track.
    bool beyondEnd(int32_t k, const Projection& p, double pn, double pe) const {
        if (p.rawT < 0 && -p.rawT * p.length > kEndOverhang &&
            (k == 0 || project(q_, static_cast<size_t>(k) - 1, pn, pe).rawT <= 1))
            return true;
        if (p.rawT > 1 && (p.rawT - 1) * p.length > kEndOverhang &&
            (static_cast<size_t>(k) == lastSegment_ ||
             project(q_, static_cast<size_t>(k) + 1, pn, pe).rawT >= 0))
            return true;
        return false;
    }

    // Distance, running against the primary's direction, and differing fix
    // times (when used) all cost.
    double emission(size_t j, int32_t k, const Projection& p, const Heading& heading) const {
        double cost = p.distance / sigma_;
        if (heading.valid && p.length >= 0.5) {
            double cosine = (heading.north * (q_.north[k + 1] - q_.north[k]) +
                             heading.east * (q_.east[k + 1] - q_.east[k])) /
                            (heading.length * p.length);
            if (cosine < 0)
                cost += kOppositeCost * -cosine;
        }
        if (times_) {
            double tc = q_.time[k] + p.t * (q_.time[k + 1] - q_.time[k]);
            cost += std::min(std::fabs(a_.time[j] - tc) / kTimeScale, kTimeCap);
        }
        return cost;
    }

    // One candidate per pass near the point: the local minima of the
    // distance along the secondary track, best first, spaced apart.
    void keepDistinctMinima(size_t j, std::vector<Candidate>& local) {
        std::sort(local.begin(), local.end(),
                  [](const Candidate& x, const Candidate& y) { return x.segment < y.segment; });
        std::vector<Candidate> minima;
        for (size_t c = 0; c < local.size(); ++c) {
            bool prevBetter = c > 0 && local[c - 1].segment + 1 == local[c].segment &&
                              local[c - 1].cost <= local[c].cost;
            bool nextBetter = c + 1 < local.size() &&
                              local[c + 1].segment == local[c].segment + 1 &&
                              local[c + 1].cost < local[c].cost;
            if (!prevBetter && !nextBetter)
                minima.push_back(local[c]);
        }
        std::sort(minima.begin(), minima.end(),
                  [](const Candidate& x, const Candidate& y) { return x.cost < y.cost; });
        size_t kept = 0;
        for (const Candidate& c : minima) {
            if (kept == kMaxCandidates)
                break;
            bool duplicate = false;
            for (size_t o = first_[j]; o < cands_.size(); ++o)
                duplicate |= std::fabs(cands_[o].progress - c.progress) < kSameCandidate;
            if (duplicate)
                continue;
            cands_.push_back(c);
            ++kept;
        }
    }

    // Running behind the primary costs at once; running ahead only beyond
    // twice the primary's step, since the way between two fixes of a sparse
    // recording can be far longer than their distance (a hairpin, a spur).
    double progressCost(double ds, double dp) const {
        double excess = ds >= dp ? std::max(0.0, ds - dp - kAheadFactor * dp) : dp - ds;
        double c = std::max(0.0, excess - kProgressSlack) / tau_;
        if (ds < -kProgressSlack)
            c += kBackwardFactor * (-ds - kProgressSlack) / tau_;
        return c;
    }

    // The path, point by point. States of a point: "not yet matched" (u0),
    // "unmatched after a match" (u1, remembering where the last match was)
    // and its candidates.
    void findPath() {
        back_.assign(cands_.size(), kFromU0);
        u1Back_.assign(n_, kFromU1);
        cost_.assign(cands_.size(), kHuge);
        for (size_t j = 0; j < n_; ++j) {
            const double dp = j == 0 ? 0.0 : a_.progress[j] - a_.progress[j - 1];
            for (size_t c = first_[j]; c < first_[j + 1]; ++c)
                reachCandidate(j, c, dp);
            reachUnmatched(j);
        }
    }

    // The cheapest way to candidate c of point j: from u0, by rejoining
    // from u1, or on from a candidate of the point before.
    void reachCandidate(size_t j, size_t c, double dp) {
        double best = u0_;
        int32_t from = kFromU0;
        if (u1_ < kHuge) {
            double ds = cands_[c].progress - u1Progress_;
            double dq = a_.progress[j] - u1Primary_;
            double rejoin = u1_ + kLeaveCost;
            if (ds < -10.0)
                rejoin += 50.0;  // never back onto a stretch already passed
            rejoin += std::fabs(ds - dq) / std::max(50.0, 0.5 * dq) * 2.0;
            if (rejoin < best) {
                best = rejoin;
                from = kFromU1;
            }
        }
        if (j > 0)
            for (size_t p = first_[j - 1]; p < first_[j]; ++p) {
                double v = cost_[p] + progressCost(cands_[c].progress - cands_[p].progress, dp);
                if (v < best) {
                    best = v;
                    from = static_cast<int32_t>(p);
                }
            }
        cost_[c] = best + cands_[c].cost;
        back_[c] = from;
    }

    // The unmatched states after point j: u1 stays, or is entered by
    // leaving a candidate of the point before.
    void reachUnmatched(size_t j) {
        double nextU1 = u1_;
        int32_t u1From = kFromU1;
        if (j > 0)
            for (size_t p = first_[j - 1]; p < first_[j]; ++p)
                if (cost_[p] + kLeaveCost < nextU1) {
                    nextU1 = cost_[p] + kLeaveCost;
                    u1From = static_cast<int32_t>(p);
                }
        if (u1From != kFromU1) {
            u1Progress_ = cands_[static_cast<size_t>(u1From)].progress;
            u1Primary_ = a_.progress[j - 1];
        }
        u1Back_[j] = u1From;
        u1_ = nextU1 + unmatched_;
        u0_ += unmatched_;
    }

    // The cheapest end state, then back to the start.
    Result tracePath() const {
        Result r;
        r.places.assign(n_, Place{});
        double best = u0_;
        int state = 0;  // 0: u0, 1: u1, 2: candidate
        int32_t at = -1;
        if (u1_ < best) {
            best = u1_;
            state = 1;
        }
        for (size_t c = first_[n_ - 1]; c < first_[n_]; ++c)
            if (cost_[c] < best) {
                best = cost_[c];
                state = 2;
                at = static_cast<int32_t>(c);
            }
        r.cost = best;
        for (size_t j = n_; j-- > 0;) {
            if (state == 0)
                break;  // nothing matched before this point
            if (state == 1) {
                int32_t from = u1Back_[j];
                if (from != kFromU1) {
                    state = 2;
                    at = from;
                }
                continue;
            }
            const Candidate& c = cands_[static_cast<size_t>(at)];
            r.places[j] = Place{c.segment, c.t};
            ++r.matched;
            int32_t from = back_[static_cast<size_t>(at)];
            if (from == kFromU0)
                state = 0;
            else if (from == kFromU1)
                state = 1;
            else
                at = from;
        }
        return r;
    }

    const Track& a_;
    const Track& q_;
    const size_t n_;
    const double gate_;
    const double sigma_;
    const double tau_;
    const double unmatched_;  // cost of a point in an unmatched state
    const bool times_;
    SegmentGrid grid_;
    const size_t lastSegment_;

    std::vector<Candidate> cands_;
    std::vector<size_t> first_;
    std::vector<int32_t> back_;
    std::vector<int32_t> u1Back_;  // a candidate of j-1, or kFromU1
    std::vector<double> cost_;
    double u0_ = 0.0, u1_ = kHuge;
    double u1Progress_ = 0.0, u1Primary_ = 0.0;
};

// One direction of the secondary track against the primary.
Result viterbi(const Track& a, const Track& q, const Parameters& par, bool times) {
    return DirectionMatch(a, q, par, times).run();
}

}  // namespace

bool timesOverlap(const Buffer<GPSPoint>& a, const Buffer<GPSPoint>& b) {
    auto span = [](const Buffer<GPSPoint>& t, double& lo, double& hi) {
        lo = kHuge;
        hi = -kHuge;
        for (const GPSPoint& p : t) {
            double v = p.reserved[1];
            if (!(v != 0 && std::isfinite(v)))
                return false;
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
        return !t.empty();
    };
    double a0, a1, b0, b1;
    if (!span(a, a0, a1) || !span(b, b0, b1))
        return false;
    double overlap = std::min(a1, b1) - std::max(a0, b0);
    double shorter = std::min(a1 - a0, b1 - b0);
    return overlap > 0 && overlap >= 0.5 * shorter;
}

Result matchTracks(const Buffer<GPSPoint>& primary, const Buffer<GPSPoint>& secondary,
                   const Parameters& parameters) {
    Result none;
    none.places.assign(primary.size(), Place{});
    const Track a = trackOf(primary, false);
    if (a.north.size() < 2)
        return none;
    const bool times = parameters.useTimes && timesOverlap(primary, secondary);
    Result best;
    bool haveBest = false;
    for (int backwards = 0; backwards < (parameters.detectReversed ? 2 : 1); ++backwards) {
        const Track q = trackOf(secondary, backwards != 0);
        if (q.north.size() < 2)
            return none;
        Result r = viterbi(a, q, parameters, times);
        r.reversed = backwards != 0;
        // Back to the buffers' own numbering: primary positions and segments
        // named by their first point in the secondary's order.
        Result mapped = none;
        mapped.reversed = r.reversed;
        mapped.cost = r.cost;
        mapped.matched = r.matched;
        for (size_t j = 0; j < r.places.size(); ++j) {
            const Place& p = r.places[j];
            if (p.segment < 0)
                continue;
            int32_t from = q.original[static_cast<size_t>(p.segment)];
            int32_t to = q.original[static_cast<size_t>(p.segment) + 1];
            Place out;
            if (from < to) {
                out = Place{from, p.t};
            } else {
                out = Place{to, 1.0 - p.t};
            }
            mapped.places[static_cast<size_t>(a.original[j])] = out;
        }
        if (!haveBest || mapped.cost < best.cost) {
            best = std::move(mapped);
            haveBest = true;
        }
    }
    return best;
}

}  // namespace positional

void PositionalMatchingFilter::match(RefCounterHolder<Buffer<GPSPoint>> primary,
                                     RefCounterHolder<Buffer<GPSPoint>> secondary,
                                     RefCounterHolder<Buffer<CrossInfo<GPSPoint>>>& out) {
    if (!primary || !secondary || primary->size() < 2 || secondary->size() < 2)
        return;
    positional::Parameters parameters;
    parameters.gate = gate;
    parameters.sigma = sigma;
    parameters.progressScale = progressScale;
    parameters.useTimes = useTimes != 0;
    parameters.detectReversed = detectReversed != 0;
    // A gate that is not a positive number matches nothing.
    if (!(parameters.gate > 0))
        parameters.gate = 0.0;
    positional::Result r = positional::matchTracks(*primary, *secondary, parameters);
    auto* result = new Buffer<CrossInfo<GPSPoint>>;
    out = result;
    const Buffer<GPSPoint>& pb = *secondary;
    for (size_t j = 0; j < r.places.size(); ++j) {
        const positional::Place& p = r.places[j];
        if (p.segment < 0)
            continue;
        CrossInfo<GPSPoint> info;
        info.primaryPoints.push_back((*primary)[j]);
        // The segment's later point follows the first one in the buffer
        // (non-finite points in between were skipped).
        size_t k = static_cast<size_t>(p.segment);
        size_t next = k + 1;
        while (next + 1 < pb.size() && !std::isfinite(pb[next].north + pb[next].east))
            ++next;
        info.secondaryPoints.push_back(pb[k]);
        if (next < pb.size() && next != k)
            info.secondaryPoints.push_back(pb[next]);
        result->push_back(std::move(info));
    }
}

// ---------------------------------------------------------------- configurable

const ParameterList<ConfPositionalMatchingFilter>& ConfPositionalMatchingFilter::parameterList() {
    static const ParameterList<ConfPositionalMatchingFilter> list{
        {{IdGate, ParameterDeclaration::Type::Float, 0, 100000},
         &PositionalMatchingFilter::gate,
         0},
        {{IdSigma, ParameterDeclaration::Type::Float, 0.01, 100000},
         &PositionalMatchingFilter::sigma,
         1},
        {{IdProgressScale, ParameterDeclaration::Type::Float, 0.01, 100000},
         &PositionalMatchingFilter::progressScale,
         2},
        {{IdUseTimes, ParameterDeclaration::Type::Check, 0, 0},
         &PositionalMatchingFilter::useTimes,
         3},
        {{IdDetectReversed, ParameterDeclaration::Type::Check, 0, 0},
         &PositionalMatchingFilter::detectReversed,
         4},
    };
    return list;
}

MatchingFilter<GPSPoint>* ConfPositionalMatchingFilter::cloneMatchingFilter() const {
    return new ConfPositionalMatchingFilter(*this);
}
