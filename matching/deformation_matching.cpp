#include "matching/deformation_matching.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <new>
#include <vector>

#include "core/messages.h"

// The table of the walk is filled one row of the secondary track at a time.
// Everything that depends on one point of one track (unit vectors, angle,
// quadrant, step length) is computed once per point; a cell then needs a few
// products, one division and, only where the zero-crossing test can come out
// 1, the mixed angle. Only two rows of costs are kept: each cell's step and
// whether it is acceptable are decided while filling and packed into one byte,
// which is all the trace-back needs. Every value is computed with the same
// operations in the same order as a cell-by-cell evaluation would, so the walk
// and its correspondences are identical.

namespace deformation {

double pseudoAngle(double d, double c) {
    if (d == 0 && c == 0)
        return 0.0;
    return std::atan2(d, c) + 3.14;
}

int quadrant(double a) {
    if (a >= 1.57 && a < 3.14)
        return 1;
    if (a >= 3.14 && a < 4.71)
        return 2;
    if (a >= 4.71 && a < 6.28)
        return 3;
    return 0;
}

namespace {
uint64_t& limitSlot() {
    static uint64_t limit = kDefaultMemoryLimit;
    return limit;
}
}  // namespace

uint64_t memoryLimit() {
    return limitSlot();
}

uint64_t setMemoryLimit(uint64_t bytes) {
    uint64_t old = limitSlot();
    limitSlot() = bytes;
    return old;
}

const char* const kRefusedCaption = "Deformační přiřazování";

std::string refusedText(size_t primaryPoints, size_t secondaryPoints, uint64_t limit) {
    constexpr uint64_t kMiB = uint64_t{1} << 20;
    // Rounded up, so a refused size never reads as fitting.
    unsigned long long neededMiB =
        (static_cast<unsigned long long>(primaryPoints) * secondaryPoints + kMiB - 1) / kMiB;
    unsigned long long limitMiB = limit / kMiB;
    char text[512];
    std::snprintf(text, sizeof text,
                  "Křivky jsou pro deformační přiřazování příliš dlouhé: %zu × %zu bodů by "
                  "potřebovalo %llu MB paměti, povoleno je nejvýše %llu MB. Odpovídající si části "
                  "nebyly hledány. Zřeďte křivky filtrem (např. Odstranění blizkých bodů).",
                  primaryPoints, secondaryPoints, neededMiB, limitMiB);
    return text;
}

}  // namespace deformation

namespace {

using deformation::pseudoAngle;
using deformation::quadrant;

// Bit of a table byte set when the cell's step costs at most `maxChange`; the
// two low bits hold the step.
constexpr uint8_t kAcceptable = 4;
constexpr uint8_t kStepMask = 3;

// Quadrant classes that matter to the zero-crossing test; a cell can cross
// zero only when one point is of class 1 and the other of class 2.
constexpr uint8_t kQuadrant0 = 1;
constexpr uint8_t kQuadrant3 = 2;

// The shape of a track at one point: unit vectors to the previous and the next
// point, the pseudo-angle between them and its quadrant class.
struct PointShape {
    double inE, inN;
    double outE, outN;
    double theta;
    uint8_t cls;
};

void unit(double e, double n, double& ue, double& un) {
    double length = std::sqrt(e * e + n * n);
    if (length == 0) {
        ue = 0.0;
        un = 0.0;
    } else {
        ue = e / length;
        un = n / length;
    }
}

PointShape shapeAt(const GPSPoint& prev, const GPSPoint& cur, const GPSPoint& next) {
    PointShape s;
    unit(prev.east - cur.east, prev.north - cur.north, s.inE, s.inN);
    unit(next.east - cur.east, next.north - cur.north, s.outE, s.outN);
    double d = s.inE * s.outE + s.inN * s.outN;
    double c = s.inN * s.outE - s.inE * s.outN;
    s.theta = pseudoAngle(d, c);
    int q = quadrant(s.theta);
    s.cls = q == 0 ? kQuadrant0 : (q == 3 ? kQuadrant3 : 0);
    return s;
}

// The point before the first (`first` true) or after the last one: the end
// step repeated outwards.
GPSPoint virtualEnd(const Buffer<GPSPoint>& track, bool first) {
    size_t n = track.size();
    const GPSPoint& end = first ? track[0] : track[n - 1];
    const GPSPoint& inner = first ? track[1] : track[n - 2];
    GPSPoint v = end;
    if (first) {
        v.north = end.north - (inner.north - end.north);
        v.east = end.east - (inner.east - end.east);
        v.altitude = end.altitude - (inner.altitude - end.altitude);
    } else {
        v.north = end.north + (end.north - inner.north);
        v.east = end.east + (end.east - inner.east);
        v.altitude = end.altitude + (end.altitude - inner.altitude);
    }
    return v;
}

// Per-point data of one track.
struct TrackData {
    std::vector<PointShape> shape;
    std::vector<double> step;   // planarDistance(X[k-1], X[k]); 0 for k = 0
    std::vector<double> still;  // planarDistance(X[k], X[k]): 0 unless a coordinate is not finite
    bool finite = true;         // every north and east is finite, so `still` is all 0
};

TrackData trackData(const Buffer<GPSPoint>& track) {
    size_t n = track.size();
    TrackData t;
    t.shape.resize(n);
    t.step.resize(n);
    t.still.resize(n);
    GPSPoint before = virtualEnd(track, true);
    GPSPoint after = virtualEnd(track, false);
    for (size_t k = 0; k < n; ++k) {
        const GPSPoint& prev = k == 0 ? before : track[k - 1];
        const GPSPoint& next = k + 1 == n ? after : track[k + 1];
        t.shape[k] = shapeAt(prev, track[k], next);
        t.step[k] = k == 0 ? 0.0 : planarDistance(track[k - 1], track[k]);
        t.still[k] = planarDistance(track[k], track[k]);
        if (!std::isfinite(track[k].north) || !std::isfinite(track[k].east))
            t.finite = false;
    }
    return t;
}

// The parameters converted once, and the two per-cell costs.
struct Costs {
    double acp, tp, mpt, ks, cs, oneMinusCs;
    double zcpCrossing, zcpNone;  // ZCP·1 and ZCP·0

    explicit Costs(const DeformationMatchingFilter& f)
        : acp(f.ACP),
          tp(f.TP),
          mpt(f.MPT),
          ks(f.Ks),
          cs(f.Cs),
          oneMinusCs(1.0f - f.Cs),
          zcpCrossing(static_cast<double>(f.ZCP) * 1),
          zcpNone(static_cast<double>(f.ZCP) * 0) {}

    double stretch(double l0, double l1) const {
        double den = oneMinusCs * std::min(l0, l1) + cs * std::max(l0, l1);
        if (den == 0)
            den = 0.00001;
        return ks * std::fabs(l0 - l1) / den;
    }

    double bend(const PointShape& a, const PointShape& b) const {
        bool crossing = false;
        if ((a.cls ^ b.cls) == (kQuadrant0 ^ kQuadrant3)) {
            double d =
                0.5 * ((a.outE * b.inE + a.outN * b.inN) + (b.outE * a.inE + b.outN * a.inN));
            double c =
                0.5 * ((b.inN * a.outE - b.inE * a.outN) + (a.inN * b.outE - a.inE * b.outN));
            int q = quadrant(pseudoAngle(d, c));
            crossing = q == 0 || q == 3;
        }
        double hi = std::max(a.theta, b.theta);
        double lo = std::min(a.theta, b.theta);
        double delta = crossing ? lo + 6.28 - hi : hi - lo;
        double turn = std::fabs(a.outE * b.outE + a.outN * b.outN - 1);
        if (turn < mpt)
            turn = 0.0;
        return acp * delta + (crossing ? zcpCrossing : zcpNone) + tp * turn;
    }
};

// Fills the step table (row i of the secondary track, column j of the
// primary) and returns nothing else: costs live in two rows only.
template <bool Finite>
void fillTable(const Costs& k, const TrackData& a, const TrackData& b, double maxChange,
               uint8_t* table) {
    const size_t n = a.shape.size();
    const size_t m = b.shape.size();
    std::vector<double> prevRow(n), curRow(n);
    // Stretch of a step along the primary track alone, the same in every row
    // when no point stands still at a non-zero distance from itself.
    std::vector<double> leftStretch(n);
    for (size_t j = 1; j < n; ++j)
        leftStretch[j] = k.stretch(a.step[j], 0.0);
    auto acceptable = [maxChange](double cost, double from) -> uint8_t {
        return std::fabs(cost - from) <= maxChange ? kAcceptable : 0;
    };

    // First row: only the primary track advances.
    prevRow[0] = 0.0;
    table[0] = kAcceptable;
    for (size_t j = 1; j < n; ++j) {
        double cost =
            prevRow[j - 1] + k.bend(a.shape[j], b.shape[0]) + k.stretch(a.step[j], b.still[0]);
        prevRow[j] = cost;
        table[j] = DeformationMatchingFilter::StepLeft | acceptable(cost, prevRow[j - 1]);
    }

    for (size_t i = 1; i < m; ++i) {
        const PointShape& bs = b.shape[i];
        const double bStep = b.step[i];
        const double bStill = b.still[i];
        const double upStretch = k.stretch(a.still[0], bStep);  // the primary does not move
        const double upStretchAll = k.stretch(0.0, bStep);
        uint8_t* row = table + i * n;
        const double* up = prevRow.data();
        double* cur = curRow.data();

        // First column: only the secondary track advances.
        double left = up[0] + k.bend(a.shape[0], bs) + upStretch;
        cur[0] = left;
        row[0] = DeformationMatchingFilter::StepUp | acceptable(left, up[0]);

        for (size_t j = 1; j < n; ++j) {
            const double w = k.bend(a.shape[j], bs);
            const double s0 = Finite ? leftStretch[j] : k.stretch(a.step[j], bStill);
            const double s1 = Finite ? upStretchAll : k.stretch(a.still[j], bStep);
            const double c0 = left + w + s0;
            const double c1 = up[j] + w + s1;
            const double c2 = up[j - 1] + w + k.stretch(a.step[j], bStep);
            double best = c0;
            double from = left;
            uint8_t step = DeformationMatchingFilter::StepLeft;
            if (c1 < best) {
                best = c1;
                from = up[j];
                step = DeformationMatchingFilter::StepUp;
            }
            if (c2 < best) {
                best = c2;
                from = up[j - 1];
                step = DeformationMatchingFilter::StepDiagonal;
            }
            cur[j] = best;
            left = best;
            row[j] = step | acceptable(best, from);
        }
        std::swap(prevRow, curRow);
    }
}

}  // namespace

double DeformationMatchingFilter::stretchCost(double l0, double l1) const {
    return Costs(*this).stretch(l0, l1);
}

double DeformationMatchingFilter::bendCost(const GPSPoint& aPrev, const GPSPoint& a,
                                           const GPSPoint& aNext, const GPSPoint& bPrev,
                                           const GPSPoint& b, const GPSPoint& bNext) const {
    return Costs(*this).bend(shapeAt(aPrev, a, aNext), shapeAt(bPrev, b, bNext));
}

void DeformationMatchingFilter::match(RefCounterHolder<Buffer<GPSPoint>> primary,
                                      RefCounterHolder<Buffer<GPSPoint>> secondary,
                                      RefCounterHolder<Buffer<CrossInfo<GPSPoint>>>& out) {
    if (!primary || !secondary || primary->size() < 2 || secondary->size() < 2)
        return;
    const Buffer<GPSPoint>& pa = *primary;
    const Buffer<GPSPoint>& pb = *secondary;
    const size_t n = pa.size();
    const size_t m = pb.size();

    // One byte per cell; the division keeps N·M from overflowing.
    const uint64_t limit = deformation::memoryLimit();
    std::unique_ptr<uint8_t[]> table;
    if (n <= limit / m)
        table.reset(new (std::nothrow) uint8_t[n * m]);
    if (!table) {
        if (refused_.sizes.insert({n, m}).second)
            showMessage(deformation::kRefusedCaption, deformation::refusedText(n, m, limit));
        return;
    }

    const TrackData a = trackData(pa);
    const TrackData b = trackData(pb);
    const Costs costs(*this);
    if (a.finite && b.finite)
        fillTable<true>(costs, a, b, maxChange, table.get());
    else
        fillTable<false>(costs, a, b, maxChange, table.get());

    // Trace the walk back from the last cell and cut it into correspondences.
    auto* result = new Buffer<CrossInfo<GPSPoint>>;
    out = result;
    size_t i = m - 1;
    size_t j = n - 1;
    bool primaryMoved = true;
    bool secondaryMoved = true;
    for (;;) {
        const uint8_t cell = table[i * n + j];
        const bool origin = i == 0 && j == 0;
        const bool acceptable = origin || (cell & kAcceptable) != 0;
        if (primaryMoved && secondaryMoved) {
            if (acceptable || result->empty()) {
                CrossInfo<GPSPoint> info;
                info.primaryPoints.push_back(pa[j]);
                info.secondaryPoints.push_back(pb[i]);
                result->push_front(info);
            }
            primaryMoved = false;
            secondaryMoved = false;
        } else if (primaryMoved) {
            if (acceptable)
                result->elements.front().primaryPoints.push_back(pa[j]);
        } else if (secondaryMoved) {
            if (acceptable)
                result->elements.front().secondaryPoints.push_back(pb[i]);
        }
        if (origin)
            break;
        switch (cell & kStepMask) {
            case StepLeft:
                --j;
                primaryMoved = true;
                break;
            case StepUp:
                --i;
                secondaryMoved = true;
                break;
            default:
                --i;
                --j;
                primaryMoved = true;
                secondaryMoved = true;
                break;
        }
    }
}

// ---------------------------------------------------------------- configurable

Archivable* ConfDeformationMatchingFilter::create() {
    return new ConfDeformationMatchingFilter(*this);
}

MatchingFilter<GPSPoint>* ConfDeformationMatchingFilter::cloneMatchingFilter() const {
    return new ConfDeformationMatchingFilter(*this);
}

void ConfDeformationMatchingFilter::serialize(ExtendedArchive& archive, int /*version*/) {
    archive.serializeInt(ACP);
    archive.serializeInt(ZCP);
    archive.serializeInt(TP);
    archive.serializeInt(MPT);
    archive.serializeInt(Ks);
    archive.serializeInt(Cs);
    archive.serializeInt(maxChange);
}

void ConfDeformationMatchingFilter::exchangeData(ParameterDialog& dialog, bool toDialog) {
    if (toDialog) {
        dialog.setFloat(IdACP, ACP);
        dialog.setFloat(IdCs, Cs);
        dialog.setFloat(IdKs, Ks);
        dialog.setFloat(IdMPT, MPT);
        dialog.setFloat(IdTP, TP);
        dialog.setFloat(IdZCP, ZCP);
        dialog.setFloat(IdMaxChange, maxChange);
        dialog.refreshControls();
        return;
    }
    if (!dialog.readControls())
        return;
    ACP = dialog.floatValue(IdACP);
    Cs = dialog.floatValue(IdCs);
    Ks = dialog.floatValue(IdKs);
    MPT = dialog.floatValue(IdMPT);
    TP = dialog.floatValue(IdTP);
    ZCP = dialog.floatValue(IdZCP);
    maxChange = dialog.floatValue(IdMaxChange);
}
