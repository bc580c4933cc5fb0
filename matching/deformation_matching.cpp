#include "matching/deformation_matching.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <new>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/messages.h"

// The table of the walk is filled one row of the secondary track at a time.
// Everything that depends on one point of one track (unit vectors, angle,
// quadrant, step length) is computed once per point; a cell then needs a few
// products, one division and, only where the zero-crossing test can come out
// 1, the mixed angle. Only two rows of costs are kept: each cell's step and
// whether it is acceptable are decided while filling and packed into half a
// byte, which is all the trace-back needs. Every value is computed with the
// same operations in the same order as a cell-by-cell evaluation would, so the
// walk and its correspondences are identical.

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

bool outerQuadrant(double d, double c) {
    // atan2(d, c) lies in (-1.5697, 1.5697) when c > 0 and |d| <= 1000·c, so
    // the pseudo-angle lies in (1.5702, 4.7098): quadrant 1 or 2, with a margin
    // far above any rounding. When c <= 0 the angle is at least π/2 in
    // magnitude (or 0 for two zeros), giving quadrant 0 or 3; a NaN gives
    // quadrant 0 as well. Only near the boundary is the angle needed.
    if (!(c > 0))
        return true;
    if (std::fabs(d) <= 1000 * c)
        return false;
    int q = quadrant(pseudoAngle(d, c));
    return q == 0 || q == 3;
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

namespace {
bool& vectorisedSlot() {
    static bool on = true;
    return on;
}
}  // namespace

bool vectorised() {
    return vectorisedSlot();
}

bool setVectorised(bool on) {
    bool old = vectorisedSlot();
    vectorisedSlot() = on;
    return old;
}

const char* const kRefusedCaption = "Deformační přiřazování";

std::string refusedText(size_t primaryPoints, size_t secondaryPoints, uint64_t limit) {
    constexpr uint64_t kMiB = uint64_t{1} << 20;
    // Rounded up, so a refused size never reads as fitting.
    unsigned long long neededMiB =
        (static_cast<unsigned long long>(rowBytes(primaryPoints)) * secondaryPoints + kMiB - 1) /
        kMiB;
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
constexpr uint8_t kLeft = DeformationMatchingFilter::StepLeft;
constexpr uint8_t kUp = DeformationMatchingFilter::StepUp;
constexpr uint8_t kDiagonal = DeformationMatchingFilter::StepDiagonal;

// Quadrant classes that matter to the zero-crossing test; a cell can cross
// zero only when one point is of class 1 and the other of class 2.
constexpr uint8_t kQuadrant0 = 1;
constexpr uint8_t kQuadrant3 = 2;

// std::min and std::max by value, with their results (`y` only if strictly
// less, or greater); unlike the library's, they leave no reference to chase.
inline double minOf(double x, double y) {
    return y < x ? y : x;
}
inline double maxOf(double x, double y) {
    return x < y ? y : x;
}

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
          oneMinusCs(1.0 - static_cast<double>(f.Cs)),  // in double, as every cost term
          zcpCrossing(static_cast<double>(f.ZCP) * 1),
          zcpNone(static_cast<double>(f.ZCP) * 0) {}

    double stretch(double l0, double l1) const {
        double den = oneMinusCs * minOf(l0, l1) + cs * maxOf(l0, l1);
        if (den == 0)
            den = 0.00001;
        return ks * std::fabs(l0 - l1) / den;
    }

    // Whether comparing the two points crosses zero; it can only when one
    // angle is of quadrant 0 and the other of quadrant 3.
    static bool crosses(const PointShape& a, const PointShape& b) {
        if ((a.cls ^ b.cls) != (kQuadrant0 ^ kQuadrant3))
            return false;
        double d = 0.5 * ((a.outE * b.inE + a.outN * b.inN) + (b.outE * a.inE + b.outN * a.inN));
        double c = 0.5 * ((b.inN * a.outE - b.inE * a.outN) + (a.inN * b.outE - a.inE * b.outN));
        return deformation::outerQuadrant(d, c);
    }

    // The bend cost from the two angles, the dot product of the two outgoing
    // unit vectors and the zero crossing.
    double bend(double thetaA, double thetaB, double outDot, bool crossing) const {
        double hi = maxOf(thetaA, thetaB);
        double lo = minOf(thetaA, thetaB);
        double delta = crossing ? lo + 6.28 - hi : hi - lo;
        double turn = std::fabs(outDot - 1);
        turn = turn < mpt ? 0.0 : turn;
        return acp * delta + (crossing ? zcpCrossing : zcpNone) + tp * turn;
    }

    double bend(const PointShape& a, const PointShape& b) const {
        return bend(a.theta, b.theta, a.outE * b.outE + a.outN * b.outN, crosses(a, b));
    }
};

// Fills the step table (row i of the secondary track, column j of the
// primary). Costs live in two rows only. Each row is done in three passes:
// the bend cost and the better of the steps from above and diagonally, which
// depend only on the previous row, for every cell without regard to zero
// crossings; then the few cells that may cross zero are corrected; then the
// step from the left, which depends on the cell before it, is compared in
// one short loop.
template <bool Finite>
class TableFiller {
  public:
    TableFiller(const Costs& k, const TrackData& a, const TrackData& b, double maxChange)
        : k_(k), a_(a), b_(b), maxChange_(maxChange), n_(a.shape.size()) {
        theta_.resize(n_);
        outE_.resize(n_);
        outN_.resize(n_);
        cls_.resize(n_);
        leftStretch_.resize(n_);
        for (size_t j = 0; j < n_; ++j) {
            theta_[j] = a.shape[j].theta;
            outE_[j] = a.shape[j].outE;
            outN_[j] = a.shape[j].outN;
            cls_[j] = a.shape[j].cls;
            // A step along the primary track alone costs the same in every row
            // when no secondary point is at a distance from itself.
            leftStretch_[j] = j == 0 ? 0.0 : k.stretch(a.step[j], 0.0);
        }
        prev_.resize(n_);
        cur_.resize(n_);
        w_.resize(n_);
        diagonalOrUp_.resize(n_);
        codeDiagonalOrUp_.resize(n_);
        candidates_.resize(n_);
        codes_.resize(n_);
        if (!Finite)
            s0_.resize(n_);
    }

    // Fills `table`, two cells to a byte (the even column in the low half),
    // `deformation::rowBytes(n)` bytes a row.
    void fill(uint8_t* table) {
        const size_t m = b_.shape.size();
        const size_t stride = deformation::rowBytes(n_);
        uint8_t* codes = codes_.data();
        // First row: only the primary track advances.
        prev_[0] = 0.0;
        codes[0] = kAcceptable;
        for (size_t j = 1; j < n_; ++j) {
            double cost = prev_[j - 1] + k_.bend(a_.shape[j], b_.shape[0]) +
                          k_.stretch(a_.step[j], b_.still[0]);
            prev_[j] = cost;
            codes[j] = kLeft | acceptable(cost, prev_[j - 1]);
        }
        pack(codes, table);
        for (size_t i = 1; i < m; ++i) {
            fillRow(i, codes);
            pack(codes, table + i * stride);
            std::swap(prev_, cur_);
        }
    }

  private:
    void pack(const uint8_t* __restrict codes, uint8_t* __restrict out) const {
        const size_t pairs = n_ / 2;
        for (size_t p = 0; p < pairs; ++p)
            out[p] = static_cast<uint8_t>(codes[2 * p] | (codes[2 * p + 1] << 4));
        if (n_ % 2 != 0)
            out[pairs] = codes[n_ - 1];
    }

    uint8_t acceptable(double cost, double from) const {
        return std::fabs(cost - from) <= maxChange_ ? kAcceptable : 0;
    }

    // The step from above or diagonally into (i, j), whichever wins, with its
    // code; `crossing` as the zero-crossing test of the cell gives it.
    template <bool Crossing>
    void fromAboveOrDiagonal(size_t j, const PointShape& bs, double bStep, double upStretch) {
        const double* up = prev_.data();
        const double w =
            k_.bend(theta_[j], bs.theta, outE_[j] * bs.outE + outN_[j] * bs.outN, Crossing);
        const double s1 = Finite ? upStretch : k_.stretch(a_.still[j], bStep);
        const double c1 = up[j] + w + s1;
        const double c2 = up[j - 1] + w + k_.stretch(a_.step[j], bStep);
        // The diagonal wins if strictly cheaper, or if the step from above is
        // NaN (which would lose every comparison that follows).
        const bool diagonal = c2 < c1 || c1 != c1;
        const double best = diagonal ? c2 : c1;
        const double from = diagonal ? up[j - 1] : up[j];
        w_[j] = w;
        diagonalOrUp_[j] = best;
        codeDiagonalOrUp_[j] = (diagonal ? kDiagonal : kUp) | acceptable(best, from);
    }

    // fromAboveOrDiagonal<false> for j = 1 ... n-1, written out over plain
    // arrays so that the compiler keeps everything in registers and may
    // vectorise it.
    void fromAboveOrDiagonalRow(const PointShape& bs, double bStep, double upStretch) {
        const double* __restrict up = prev_.data();
        const double* __restrict theta = theta_.data();
        const double* __restrict outE = outE_.data();
        const double* __restrict outN = outN_.data();
        const double* __restrict step = a_.step.data();
        const double* __restrict still = a_.still.data();
        double* __restrict wOut = w_.data();
        double* __restrict bestOut = diagonalOrUp_.data();
        uint8_t* __restrict codeOut = codeDiagonalOrUp_.data();
        const double bTheta = bs.theta, bOutE = bs.outE, bOutN = bs.outN;
        const double acp = k_.acp, tp = k_.tp, mpt = k_.mpt, zcpNone = k_.zcpNone;
        const double ks = k_.ks, cs = k_.cs, oneMinusCs = k_.oneMinusCs;
        const double maxChange = maxChange_;
        const size_t n = n_;
        size_t j = 1;
#if defined(__SSE2__)
        // Two cells at a time, with the same operations in the same order as
        // the loop below; the selections become masks.
        if (Finite && deformation::vectorised()) {
            const __m128d sign = _mm_set1_pd(-0.0);
            const __m128d vbTheta = _mm_set1_pd(bTheta), vbOutE = _mm_set1_pd(bOutE);
            const __m128d vbOutN = _mm_set1_pd(bOutN), vbStep = _mm_set1_pd(bStep);
            const __m128d vacp = _mm_set1_pd(acp), vtp = _mm_set1_pd(tp);
            const __m128d vmpt = _mm_set1_pd(mpt), vzcpNone = _mm_set1_pd(zcpNone);
            const __m128d vks = _mm_set1_pd(ks), vcs = _mm_set1_pd(cs);
            const __m128d voneMinusCs = _mm_set1_pd(oneMinusCs);
            const __m128d vmaxChange = _mm_set1_pd(maxChange), vs1 = _mm_set1_pd(upStretch);
            const __m128d one = _mm_set1_pd(1.0), zero = _mm_setzero_pd();
            const __m128d tiny = _mm_set1_pd(0.00001);
            for (; j + 1 < n; j += 2) {
                const __m128d th = _mm_loadu_pd(theta + j);
                const __m128d hi = _mm_max_pd(vbTheta, th);  // maxOf(th, bTheta)
                const __m128d lo = _mm_min_pd(vbTheta, th);  // minOf(th, bTheta)
                const __m128d dot = _mm_add_pd(_mm_mul_pd(_mm_loadu_pd(outE + j), vbOutE),
                                               _mm_mul_pd(_mm_loadu_pd(outN + j), vbOutN));
                __m128d turn = _mm_andnot_pd(sign, _mm_sub_pd(dot, one));
                turn = _mm_andnot_pd(_mm_cmplt_pd(turn, vmpt), turn);
                const __m128d w =
                    _mm_add_pd(_mm_add_pd(_mm_mul_pd(vacp, _mm_sub_pd(hi, lo)), vzcpNone),
                               _mm_mul_pd(vtp, turn));
                const __m128d l0 = _mm_loadu_pd(step + j);
                __m128d den = _mm_add_pd(_mm_mul_pd(voneMinusCs, _mm_min_pd(vbStep, l0)),
                                         _mm_mul_pd(vcs, _mm_max_pd(vbStep, l0)));
                const __m128d isZero = _mm_cmpeq_pd(den, zero);
                den = _mm_or_pd(_mm_and_pd(isZero, tiny), _mm_andnot_pd(isZero, den));
                const __m128d s2 =
                    _mm_div_pd(_mm_mul_pd(vks, _mm_andnot_pd(sign, _mm_sub_pd(l0, vbStep))), den);
                const __m128d above = _mm_loadu_pd(up + j);
                const __m128d aboveLeft = _mm_loadu_pd(up + j - 1);
                const __m128d c1 = _mm_add_pd(_mm_add_pd(above, w), vs1);
                const __m128d c2 = _mm_add_pd(_mm_add_pd(aboveLeft, w), s2);
                const __m128d diagonal = _mm_or_pd(_mm_cmplt_pd(c2, c1), _mm_cmpunord_pd(c1, c1));
                const __m128d best =
                    _mm_or_pd(_mm_and_pd(diagonal, c2), _mm_andnot_pd(diagonal, c1));
                const __m128d from =
                    _mm_or_pd(_mm_and_pd(diagonal, aboveLeft), _mm_andnot_pd(diagonal, above));
                const __m128d accepted =
                    _mm_cmple_pd(_mm_andnot_pd(sign, _mm_sub_pd(best, from)), vmaxChange);
                _mm_storeu_pd(wOut + j, w);
                _mm_storeu_pd(bestOut + j, best);
                const int d = _mm_movemask_pd(diagonal);
                const int a = _mm_movemask_pd(accepted);
                static_assert(kUp + 1 == kDiagonal && kAcceptable == 4);
                codeOut[j] = static_cast<uint8_t>(kUp + (d & 1) + ((a & 1) << 2));
                codeOut[j + 1] = static_cast<uint8_t>(kUp + ((d >> 1) & 1) + ((a & 2) << 1));
            }
        }
#endif
        for (; j < n; ++j) {
            const double hi = maxOf(theta[j], bTheta);
            const double lo = minOf(theta[j], bTheta);
            double turn = std::fabs(outE[j] * bOutE + outN[j] * bOutN - 1);
            turn = turn < mpt ? 0.0 : turn;
            const double w = acp * (hi - lo) + zcpNone + tp * turn;
            double s1 = upStretch;
            if (!Finite)
                s1 = k_.stretch(still[j], bStep);
            const double l0 = step[j];
            double den = oneMinusCs * minOf(l0, bStep) + cs * maxOf(l0, bStep);
            den = den == 0 ? 0.00001 : den;
            const double s2 = ks * std::fabs(l0 - bStep) / den;
            const double above = up[j];
            const double aboveLeft = up[j - 1];
            const double c1 = above + w + s1;
            const double c2 = aboveLeft + w + s2;
            const bool diagonal = (c2 < c1) | (c1 != c1);
            const double best = diagonal ? c2 : c1;
            const double from = diagonal ? aboveLeft : above;
            wOut[j] = w;
            bestOut[j] = best;
            codeOut[j] =
                static_cast<uint8_t>((diagonal ? kDiagonal : kUp) |
                                     (std::fabs(best - from) <= maxChange ? kAcceptable : 0));
        }
    }

    void fillRow(size_t i, uint8_t* row) {
        const PointShape bs = b_.shape[i];
        const double bStep = b_.step[i];
        const double bStill = b_.still[i];
        const double upStretch = k_.stretch(0.0, bStep);

        // First column: only the secondary track advances.
        double left = prev_[0] + k_.bend(a_.shape[0], bs) + k_.stretch(a_.still[0], bStep);
        cur_[0] = left;
        row[0] = kUp | acceptable(left, prev_[0]);

        fromAboveOrDiagonalRow(bs, bStep, upStretch);
        if (bs.cls != 0) {
            const uint8_t other = bs.cls ^ (kQuadrant0 ^ kQuadrant3);
            size_t count = 0;
            for (size_t j = 1; j < n_; ++j) {
                candidates_[count] = static_cast<uint32_t>(j);
                count += cls_[j] == other;
            }
            for (size_t c = 0; c < count; ++c) {
                size_t j = candidates_[c];
                if (Costs::crosses(a_.shape[j], bs))
                    fromAboveOrDiagonal<true>(j, bs, bStep, upStretch);
            }
        }
        if (!Finite)
            for (size_t j = 1; j < n_; ++j)
                s0_[j] = k_.stretch(a_.step[j], bStill);

        // The step from the left: c0 = C(i, j-1) + w + stretch, kept unless
        // the winner of the other two is strictly cheaper.
        const double* w = w_.data();
        const double* s0 = Finite ? leftStretch_.data() : s0_.data();
        const double* other = diagonalOrUp_.data();
        const uint8_t* otherCode = codeDiagonalOrUp_.data();
        double* cur = cur_.data();
        size_t j = 1;
#if defined(__SSE2__)
        // The same in scalar SSE2 operations: the minimum instruction takes the
        // other step exactly when it is strictly cheaper, and no branch is
        // taken on which step wins.
        const __m128d sign = _mm_set_sd(-0.0);
        const __m128d vmaxChange = _mm_set_sd(maxChange_);
        __m128d vleft = _mm_set_sd(left);
        for (; j < n_ && deformation::vectorised(); ++j) {
            const __m128d c0 =
                _mm_add_sd(_mm_add_sd(vleft, _mm_load_sd(w + j)), _mm_load_sd(s0 + j));
            const __m128d o = _mm_load_sd(other + j);
            const int notLeft = _mm_movemask_pd(_mm_cmplt_sd(o, c0)) & 1;
            const int accepted = _mm_movemask_pd(_mm_cmple_sd(
                                     _mm_andnot_pd(sign, _mm_sub_sd(c0, vleft)), vmaxChange)) &
                                 1;
            const uint8_t leftCode = static_cast<uint8_t>(kLeft | (accepted << 2));
            const uint8_t mask = static_cast<uint8_t>(0 - notLeft);
            vleft = _mm_min_sd(o, c0);
            _mm_store_sd(cur + j, vleft);
            row[j] = static_cast<uint8_t>((otherCode[j] & mask) | (leftCode & ~mask));
        }
#endif
        for (; j < n_; ++j) {
            const double c0 = left + w[j] + s0[j];
            const bool notLeft = other[j] < c0;
            const uint8_t leftCode = kLeft | acceptable(c0, left);
            left = std::min(c0, other[j]);  // other[j] if strictly cheaper
            cur[j] = left;
            row[j] = notLeft ? otherCode[j] : leftCode;
        }
    }

    const Costs& k_;
    const TrackData& a_;
    const TrackData& b_;
    const double maxChange_;
    const size_t n_;
    std::vector<double> theta_, outE_, outN_, leftStretch_;
    std::vector<uint8_t> cls_;
    std::vector<double> prev_, cur_;  // costs of the previous and the current row
    std::vector<double> w_, diagonalOrUp_, s0_;
    std::vector<uint8_t> codeDiagonalOrUp_;
    std::vector<uint32_t> candidates_;
    std::vector<uint8_t> codes_;  // the codes of the row being filled, one byte a cell
};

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

    // Half a byte per cell; the division keeps the size from overflowing.
    const uint64_t limit = deformation::memoryLimit();
    const size_t stride = deformation::rowBytes(n);
    std::unique_ptr<uint8_t[]> table;
    if (stride <= limit / m)
        table.reset(new (std::nothrow) uint8_t[stride * m]);
    if (!table) {
        if (refused_.sizes.insert({n, m}).second)
            showMessage(deformation::kRefusedCaption, deformation::refusedText(n, m, limit));
        return;
    }

    const TrackData a = trackData(pa);
    const TrackData b = trackData(pb);
    const Costs costs(*this);
    if (a.finite && b.finite)
        TableFiller<true>(costs, a, b, maxChange).fill(table.get());
    else
        TableFiller<false>(costs, a, b, maxChange).fill(table.get());

    // Trace the walk back from the last cell and cut it into correspondences.
    auto* result = new Buffer<CrossInfo<GPSPoint>>;
    out = result;
    size_t i = m - 1;
    size_t j = n - 1;
    bool primaryMoved = true;
    bool secondaryMoved = true;
    for (;;) {
        const uint8_t cell = (table[i * stride + j / 2] >> (j % 2 * 4)) & 0xF;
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
