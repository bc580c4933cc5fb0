#include "matching/deformation_matching.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

#include "core/cancellation.h"
#include "core/messages.h"
#include "core/text.h"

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
std::atomic<uint64_t>& limitSlot() {
    static std::atomic<uint64_t> limit{kDefaultMemoryLimit};
    return limit;
}
}  // namespace

uint64_t memoryLimit() {
    return limitSlot();
}

uint64_t setMemoryLimit(uint64_t bytes) {
    return limitSlot().exchange(bytes);
}

namespace {
std::atomic<Kernel>& kernelSlot() {
    static std::atomic<Kernel> slot{bestKernel()};
    return slot;
}
}  // namespace

bool kernelAvailable(Kernel k) {
    switch (k) {
        case Kernel::Plain:
            return true;
        case Kernel::Rows:
#if defined(__SSE2__)
            return true;
#else
            return false;
#endif
        case Kernel::Wavefront:
#if defined(__SSE2__)
            return __builtin_cpu_supports("avx2");
#else
            return false;
#endif
    }
    return false;
}

Kernel bestKernel() {
    for (Kernel k : {Kernel::Wavefront, Kernel::Rows})
        if (kernelAvailable(k))
            return k;
    return Kernel::Plain;
}

Kernel kernel() {
    return kernelSlot().load(std::memory_order_relaxed);
}

Kernel setKernel(Kernel k) {
    while (!kernelAvailable(k))
        k = static_cast<Kernel>(static_cast<int>(k) - 1);
    return kernelSlot().exchange(k);
}

const char* kernelName(Kernel k) {
    switch (k) {
        case Kernel::Plain:
            return "plain";
        case Kernel::Rows:
            return "rows";
        case Kernel::Wavefront:
            return "wavefront";
    }
    return "?";
}

const char* const kRefusedCaption = PW_TEXT("Deformační přiřazování");

std::string refusedText(size_t primaryPoints, size_t secondaryPoints, uint64_t limit) {
    constexpr uint64_t kMiB = uint64_t{1} << 20;
    // Rounded up, so a refused size never reads as fitting.
    unsigned long long neededMiB =
        (static_cast<unsigned long long>(rowBytes(primaryPoints)) * secondaryPoints + kMiB - 1) /
        kMiB;
    unsigned long long limitMiB = limit / kMiB;
    return text::format(
        "Křivky jsou pro deformační přiřazování příliš dlouhé: %1 × %2 bodů by potřebovalo %3 MB "
        "paměti, povoleno je nejvýše %4 MB. Odpovídající si části nebyly hledány. Zřeďte křivky "
        "filtrem (např. Odstranění blizkých bodů).",
        {std::to_string(primaryPoints), std::to_string(secondaryPoints), std::to_string(neededMiB),
         std::to_string(limitMiB)});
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
    TableFiller(const Costs& k, const TrackData& a, const TrackData& b, double maxChange,
                deformation::Kernel kernel)
        : k_(k), a_(a), b_(b), maxChange_(maxChange), n_(a.shape.size()), kernel_(kernel) {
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
        // The wavefront reads the row above a strip a little beyond its end.
        prev_.resize(n_ + kRowPadding);
        cur_.resize(n_ + kRowPadding);
        w_.resize(n_);
        diagonalOrUp_.resize(n_);
        codeDiagonalOrUp_.resize(n_);
        candidates_.resize(n_);
        codes_.resize(n_);
        if (!Finite)
            s0_.resize(n_);
    }

    // Fills `table`, two cells to a byte (the even column in the low half),
    // `deformation::rowBytes(n)` bytes a row; false when cancelled first.
    bool fill(uint8_t* table) {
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
        size_t i = 1;
#if defined(__SSE2__)
        if (Finite && kernel_ == deformation::Kernel::Wavefront) {
            i = fillStrips(table, stride);
            if (i == 0)
                return false;
        }
#endif
        for (; i < m; ++i) {
            if (i % kRowsBetweenChecks == 0 && cancellation::requested())
                return false;
            fillRow(i, codes);
            pack(codes, table + i * stride);
            std::swap(prev_, cur_);
        }
        return true;
    }

#if defined(__SSE2__)
    // ------------------------------------------------------------ wavefront
    //
    // A strip of R = 4·G rows below row i0-1 is filled along its skewed
    // anti-diagonals: at step t, lane k of the G vectors holds cell
    // (i0+k, t-k). The cell to the left is the lane's own previous value,
    // the one above is the previous value of lane k-1 (for lane 0 the row
    // above the strip), and the diagonal one is the value above of the
    // previous step. Every cell of a step is independent of the others, so
    // the recurrence runs four cells to an instruction with the same
    // operations, in the same order, as the row loops. The primary track's
    // per-point values are kept reversed, so that the lanes of one step read
    // consecutive elements.

    static constexpr size_t kStripPadding = 16;  // at least R, on both sides

    void prepareWavefront() {
        const size_t size = n_ + 2 * kStripPadding;
        for (auto* v : {&rTheta_, &rOutE_, &rOutN_, &rInE_, &rInN_, &rStep_, &rLeft_, &rCls_})
            v->assign(size, 0.0);
        for (size_t j = 0; j < n_; ++j) {
            const size_t r = kStripPadding + (n_ - 1 - j);
            rTheta_[r] = theta_[j];
            rOutE_[r] = outE_[j];
            rOutN_[r] = outN_[j];
            rInE_[r] = a_.shape[j].inE;
            rInN_[r] = a_.shape[j].inN;
            rStep_[r] = a_.step[j];
            rLeft_[r] = leftStretch_[j];
            rCls_[r] = cls_[j];
        }
        stripOut_.assign(n_ + 2 * kStripPadding, 0.0);
    }

    // Fills rows 1 ... in strips; returns the first row left to the row
    // loops (prev_ holds the row before it), or 0 when cancelled.
    __attribute__((target("avx2"))) size_t fillStrips(uint8_t* table, size_t stride) {
        const size_t m = b_.shape.size();
        if (n_ < 2 || m < 5)
            return 1;
        prepareWavefront();
        size_t i0 = 1;
        while (i0 + 12 <= m) {
            if (cancellation::requested())
                return 0;
            strip<3>(i0, table, stride);
            i0 += 12;
        }
        while (i0 + 4 <= m) {
            strip<1>(i0, table, stride);
            i0 += 4;
        }
        return i0;
    }

    template <int G>
    __attribute__((target("avx2"))) void strip(size_t i0, uint8_t* table, size_t stride) {
        constexpr size_t R = 4 * G;
        static_assert(R <= kStripPadding);
        const size_t n = n_;
        const size_t steps = n + R - 1;  // t = 1 ... n + R - 2
        if (stripCodes_.size() < steps * R)
            stripCodes_.resize(steps * R);
        uint8_t* sc = stripCodes_.data();

        // Per-row values of the strip, and its first column.
        alignas(32) double bInE[R], bInN[R], bTheta[R], bOutE[R], bOutN[R], bStep[R], bUp[R],
            bCls[R], first[R], laneIndex[R];
        uint8_t firstCode[R];
        double above = prev_[0];
        for (size_t k = 0; k < R; ++k) {
            const size_t i = i0 + k;
            const PointShape& bs = b_.shape[i];
            bTheta[k] = bs.theta;
            bOutE[k] = bs.outE;
            bInE[k] = bs.inE;
            bInN[k] = bs.inN;
            bOutN[k] = bs.outN;
            bStep[k] = b_.step[i];
            bUp[k] = k_.stretch(0.0, b_.step[i]);
            bCls[k] = bs.cls;
            laneIndex[k] = static_cast<double>(k);
            const double left =
                above + k_.bend(a_.shape[0], bs) + k_.stretch(a_.still[0], bStep[k]);
            first[k] = left;
            firstCode[k] = kUp | acceptable(left, above);
            above = left;
        }

        const __m256d sign = _mm256_set1_pd(-0.0);
        const __m256d vacp = _mm256_set1_pd(k_.acp), vtp = _mm256_set1_pd(k_.tp);
        const __m256d vmpt = _mm256_set1_pd(k_.mpt), vzcpNone = _mm256_set1_pd(k_.zcpNone);
        const __m256d vzcpCrossing = _mm256_set1_pd(k_.zcpCrossing);
        const __m256d vks = _mm256_set1_pd(k_.ks), vcs = _mm256_set1_pd(k_.cs);
        const __m256d voneMinusCs = _mm256_set1_pd(k_.oneMinusCs);
        const __m256d vmaxChange = _mm256_set1_pd(maxChange_);
        const __m256d one = _mm256_set1_pd(1.0), zero = _mm256_setzero_pd();
        const __m256d tiny = _mm256_set1_pd(0.00001), turnAround = _mm256_set1_pd(6.28);
        const __m256d three = _mm256_set1_pd(3.0), half = _mm256_set1_pd(0.5);
        const __m256d thousand = _mm256_set1_pd(1000.0);

        __m256d vbInE[G], vbInN[G], vbTheta[G], vbOutE[G], vbOutN[G], vbStep[G], vbUp[G], vbCls[G],
            vfirst[G], vlane[G], value[G], up[G];
        for (int g = 0; g < G; ++g) {
            vbTheta[g] = _mm256_load_pd(bTheta + 4 * g);
            vbOutE[g] = _mm256_load_pd(bOutE + 4 * g);
            vbInE[g] = _mm256_load_pd(bInE + 4 * g);
            vbInN[g] = _mm256_load_pd(bInN + 4 * g);
            vbOutN[g] = _mm256_load_pd(bOutN + 4 * g);
            vbStep[g] = _mm256_load_pd(bStep + 4 * g);
            vbUp[g] = _mm256_load_pd(bUp + 4 * g);
            vbCls[g] = _mm256_load_pd(bCls + 4 * g);
            vfirst[g] = _mm256_load_pd(first + 4 * g);
            vlane[g] = _mm256_load_pd(laneIndex + 4 * g);
            value[g] = vfirst[g];  // step 0: lane 0 in column 0, the others not started
        }
        // The values above at step 0, the diagonal ones of step 1.
        {
            __m256d carry = _mm256_broadcast_sd(&prev_[0]);
            for (int g = 0; g < G; ++g) {
                const __m256d rotated = _mm256_permute4x64_pd(value[g], 0x93);
                up[g] = _mm256_blend_pd(rotated, carry, 1);
                carry = rotated;
            }
        }

        const double* rTheta = rTheta_.data() + kStripPadding + (n - 1);
        const double* rOutE = rOutE_.data() + kStripPadding + (n - 1);
        const double* rOutN = rOutN_.data() + kStripPadding + (n - 1);
        const double* rInE = rInE_.data() + kStripPadding + (n - 1);
        const double* rInN = rInN_.data() + kStripPadding + (n - 1);
        const double* rStep = rStep_.data() + kStripPadding + (n - 1);
        const double* rLeft = rLeft_.data() + kStripPadding + (n - 1);
        const double* rCls = rCls_.data() + kStripPadding + (n - 1);
        double* out = stripOut_.data() + kStripPadding;
        uint32_t lastCode[G] = {};

        for (size_t t = 1; t < steps; ++t) {
            __m256d carry = _mm256_broadcast_sd(&prev_[t]);
            for (int g = 0; g < G; ++g) {
                // Lane l of vector g: row i0 + 4g + l, column t - 4g - l.
                const ptrdiff_t at = 4 * g - static_cast<ptrdiff_t>(t);
                const __m256d rotated = _mm256_permute4x64_pd(value[g], 0x93);
                const __m256d above = _mm256_blend_pd(rotated, carry, 1);
                carry = rotated;
                const __m256d aboveLeft = up[g];
                const __m256d left = value[g];

                const __m256d th = _mm256_loadu_pd(rTheta + at);
                const __m256d hi = _mm256_max_pd(vbTheta[g], th);
                const __m256d lo = _mm256_min_pd(vbTheta[g], th);
                const __m256d dot =
                    _mm256_add_pd(_mm256_mul_pd(_mm256_loadu_pd(rOutE + at), vbOutE[g]),
                                  _mm256_mul_pd(_mm256_loadu_pd(rOutN + at), vbOutN[g]));
                __m256d turn = _mm256_andnot_pd(sign, _mm256_sub_pd(dot, one));
                turn = _mm256_andnot_pd(_mm256_cmp_pd(turn, vmpt, _CMP_LT_OQ), turn);
                const __m256d tpTurn = _mm256_mul_pd(vtp, turn);
                __m256d w = _mm256_add_pd(
                    _mm256_add_pd(_mm256_mul_pd(vacp, _mm256_sub_pd(hi, lo)), vzcpNone), tpTurn);
                // Cells that may cross zero: one point of quadrant class 1,
                // the other of class 2.
                const __m256d candidate = _mm256_cmp_pd(
                    _mm256_add_pd(_mm256_loadu_pd(rCls + at), vbCls[g]), three, _CMP_EQ_OQ);
                // The zero-crossing test of Costs::crosses, in the same
                // operations; only where the angle is near a quadrant
                // boundary is it left to the scalar test.
                if (_mm256_movemask_pd(candidate) != 0) {
                    const __m256d aOutE = _mm256_loadu_pd(rOutE + at);
                    const __m256d aOutN = _mm256_loadu_pd(rOutN + at);
                    const __m256d aInE = _mm256_loadu_pd(rInE + at);
                    const __m256d aInN = _mm256_loadu_pd(rInN + at);
                    const __m256d d = _mm256_mul_pd(
                        half, _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(aOutE, vbInE[g]),
                                                          _mm256_mul_pd(aOutN, vbInN[g])),
                                            _mm256_add_pd(_mm256_mul_pd(vbOutE[g], aInE),
                                                          _mm256_mul_pd(vbOutN[g], aInN))));
                    const __m256d c = _mm256_mul_pd(
                        half, _mm256_add_pd(_mm256_sub_pd(_mm256_mul_pd(vbInN[g], aOutE),
                                                          _mm256_mul_pd(vbInE[g], aOutN)),
                                            _mm256_sub_pd(_mm256_mul_pd(aInN, vbOutE[g]),
                                                          _mm256_mul_pd(aInE, vbOutN[g]))));
                    const __m256d positive = _mm256_cmp_pd(c, zero, _CMP_GT_OQ);
                    const __m256d inner = _mm256_cmp_pd(_mm256_andnot_pd(sign, d),
                                                        _mm256_mul_pd(thousand, c), _CMP_LE_OQ);
                    // Outer quadrant for sure where c is not positive; near
                    // the boundary where c is positive but the angle not clearly inner.
                    __m256d crossing = _mm256_andnot_pd(positive, candidate);
                    const int near = _mm256_movemask_pd(
                        _mm256_andnot_pd(inner, _mm256_and_pd(positive, candidate)));
                    if (near != 0) [[unlikely]] {
                        alignas(32) double dl[4], cl[4];
                        alignas(32) int64_t outer[4] = {0, 0, 0, 0};
                        _mm256_store_pd(dl, d);
                        _mm256_store_pd(cl, c);
                        for (int l = 0; l < 4; ++l)
                            if ((near >> l & 1) && deformation::outerQuadrant(dl[l], cl[l]))
                                outer[l] = -1;
                        crossing =
                            _mm256_or_pd(crossing, _mm256_castsi256_pd(_mm256_load_si256(
                                                       reinterpret_cast<const __m256i*>(outer))));
                    }
                    const __m256d wCross = _mm256_add_pd(
                        _mm256_add_pd(
                            _mm256_mul_pd(vacp, _mm256_sub_pd(_mm256_add_pd(lo, turnAround), hi)),
                            vzcpCrossing),
                        tpTurn);
                    w = _mm256_blendv_pd(w, wCross, crossing);
                }

                const __m256d l0 = _mm256_loadu_pd(rStep + at);
                __m256d den =
                    _mm256_add_pd(_mm256_mul_pd(voneMinusCs, _mm256_min_pd(vbStep[g], l0)),
                                  _mm256_mul_pd(vcs, _mm256_max_pd(vbStep[g], l0)));
                den = _mm256_blendv_pd(den, tiny, _mm256_cmp_pd(den, zero, _CMP_EQ_OQ));
                const __m256d s2 = _mm256_div_pd(
                    _mm256_mul_pd(vks, _mm256_andnot_pd(sign, _mm256_sub_pd(l0, vbStep[g]))), den);
                const __m256d c1 = _mm256_add_pd(_mm256_add_pd(above, w), vbUp[g]);
                const __m256d c2 = _mm256_add_pd(_mm256_add_pd(aboveLeft, w), s2);
                const __m256d diagonal = _mm256_or_pd(_mm256_cmp_pd(c2, c1, _CMP_LT_OQ),
                                                      _mm256_cmp_pd(c1, c1, _CMP_UNORD_Q));
                const __m256d best = _mm256_blendv_pd(c1, c2, diagonal);
                const __m256d from = _mm256_blendv_pd(above, aboveLeft, diagonal);
                const __m256d acceptedOther = _mm256_cmp_pd(
                    _mm256_andnot_pd(sign, _mm256_sub_pd(best, from)), vmaxChange, _CMP_LE_OQ);
                const __m256d c0 =
                    _mm256_add_pd(_mm256_add_pd(left, w), _mm256_loadu_pd(rLeft + at));
                const __m256d notLeft = _mm256_cmp_pd(best, c0, _CMP_LT_OQ);
                const __m256d acceptedLeft = _mm256_cmp_pd(
                    _mm256_andnot_pd(sign, _mm256_sub_pd(c0, left)), vmaxChange, _CMP_LE_OQ);
                __m256d next = _mm256_min_pd(best, c0);  // best if strictly cheaper
                if (t < R) {
                    // Lanes in column 0 take the first column, lanes not
                    // started anything harmless.
                    const __m256d notStarted =
                        _mm256_cmp_pd(vlane[g], _mm256_set1_pd(static_cast<double>(t)), _CMP_GE_OQ);
                    next = _mm256_blendv_pd(next, vfirst[g], notStarted);
                }
                up[g] = above;
                value[g] = next;

                const uint32_t nl = kSpread[_mm256_movemask_pd(notLeft)] * 0xFFu;
                const uint32_t code = (nl & (0x01010101u + kSpread[_mm256_movemask_pd(diagonal)] +
                                             (kSpread[_mm256_movemask_pd(acceptedOther)] << 2))) |
                                      (~nl & (kSpread[_mm256_movemask_pd(acceptedLeft)] << 2));
                // Each lane's byte: the code of the cell before in the low
                // half, this one's in the high half, as the table packs an
                // even column with the odd one after it.
                const uint32_t pair = lastCode[g] | (code << 4);
                lastCode[g] = code;
                std::memcpy(sc + t * R + 4 * g, &pair, 4);
            }
            // The strip's last row, for the strip below.
            _mm_storeh_pd(out + (static_cast<ptrdiff_t>(t) - static_cast<ptrdiff_t>(R - 1)),
                          _mm256_extractf128_pd(value[G - 1], 1));
        }

        // Each row's bytes lie along a diagonal of the strip's code buffer:
        // the byte of columns j-1 and j at step j + k, for odd j.
        for (size_t k = 0; k < R; ++k) {
            uint8_t* row = table + (i0 + k) * stride;
            const uint8_t* pairs = sc + k * R + k;  // columns j-1, j at pairs[j * R]
            const size_t full = n / 2;
            for (size_t p = 0; p < full; ++p)
                row[p] = pairs[(2 * p + 1) * R];
            row[0] = static_cast<uint8_t>((row[0] & 0xF0) | firstCode[k]);
            if (n % 2 != 0)  // the last, even column alone
                row[full] = static_cast<uint8_t>(pairs[(n - 1) * R] >> 4);
        }
        prev_[0] = first[R - 1];
        std::memcpy(prev_.data() + 1, out + 1, (n - 1) * sizeof(double));
    }

    // Byte l of kSpread[b] is bit l of b.
    static constexpr uint32_t kSpread[16] = {0x00000000, 0x00000001, 0x00000100, 0x00000101,
                                             0x00010000, 0x00010001, 0x00010100, 0x00010101,
                                             0x01000000, 0x01000001, 0x01000100, 0x01000101,
                                             0x01010000, 0x01010001, 0x01010100, 0x01010101};

    std::vector<double> rTheta_, rOutE_, rOutN_, rInE_, rInN_, rStep_, rLeft_, rCls_, stripOut_;
    std::vector<uint8_t> stripCodes_;
#endif

  private:
    static constexpr size_t kRowPadding = 32;
    static constexpr size_t kRowsBetweenChecks = 16;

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
        if (Finite && kernel_ != deformation::Kernel::Plain) {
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
        for (; j < n_ && kernel_ != deformation::Kernel::Plain; ++j) {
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
    const deformation::Kernel kernel_;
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
    const deformation::Kernel kernel = deformation::kernel();
    const bool filled = a.finite && b.finite
                            ? TableFiller<true>(costs, a, b, maxChange, kernel).fill(table.get())
                            : TableFiller<false>(costs, a, b, maxChange, kernel).fill(table.get());
    if (!filled)
        return;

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

const ParameterList<ConfDeformationMatchingFilter>& ConfDeformationMatchingFilter::parameterList() {
    static const ParameterList<ConfDeformationMatchingFilter> list{
        {{IdACP, ParameterDeclaration::Type::Float, 0, 999999.875},
         &DeformationMatchingFilter::ACP,
         0},
        {{IdCs, ParameterDeclaration::Type::Float, 0, 10000000}, &DeformationMatchingFilter::Cs, 5},
        {{IdKs, ParameterDeclaration::Type::Float, 0, 10000000}, &DeformationMatchingFilter::Ks, 4},
        {{IdMPT, ParameterDeclaration::Type::Float, 0, 99999}, &DeformationMatchingFilter::MPT, 3},
        {{IdTP, ParameterDeclaration::Type::Float, 0, 99999}, &DeformationMatchingFilter::TP, 2},
        {{IdZCP, ParameterDeclaration::Type::Float, 0, 999999}, &DeformationMatchingFilter::ZCP, 1},
        {{IdMaxChange, ParameterDeclaration::Type::Float, 0, 10000000},
         &DeformationMatchingFilter::maxChange,
         6},
    };
    return list;
}

MatchingFilter<GPSPoint>* ConfDeformationMatchingFilter::cloneMatchingFilter() const {
    return new ConfDeformationMatchingFilter(*this);
}
