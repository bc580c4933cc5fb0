#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <utility>

#include "core/buffer.h"
#include "core/cross_info.h"
#include "core/text.h"
#include "filters/configurable_filter.h"
#include "filters/matching_filter.h"

// Deformation matching: finds which parts of a secondary track belong to which
// parts of the primary track by dynamic programming over all pairs of points,
// walking both tracks at once and paying for differing bends (bend cost) and
// differing step lengths (stretch cost). The cheapest walk is cut into
// correspondences; steps dearer than `maxChange` are left out.
class DeformationMatchingFilter : public MatchingFilter<GPSPoint> {
  public:
    // Step codes of the walk: how a cell of the table was reached.
    enum Step : uint8_t { StepLeft = 0, StepUp = 1, StepDiagonal = 2 };

    // Leaves `out` as it was when the computation is cancelled
    // (core/cancellation.h); the table is checked every few rows.
    void match(RefCounterHolder<Buffer<GPSPoint>> primary,
               RefCounterHolder<Buffer<GPSPoint>> secondary,
               RefCounterHolder<Buffer<CrossInfo<GPSPoint>>>& out) override;

    // Cost of a step in which the primary track moves by `l0` and the secondary
    // track by `l1` (0 for a track that does not advance).
    double stretchCost(double l0, double l1) const;
    double stretchCost(const GPSPoint& p0, const GPSPoint& p1, const GPSPoint& q0,
                       const GPSPoint& q1) const {
        return stretchCost(planarDistance(p0, p1), planarDistance(q0, q1));
    }
    // Cost of comparing primary point `a` (between `aPrev` and `aNext`) with
    // secondary point `b` (between `bPrev` and `bNext`).
    double bendCost(const GPSPoint& aPrev, const GPSPoint& a, const GPSPoint& aNext,
                    const GPSPoint& bPrev, const GPSPoint& b, const GPSPoint& bNext) const;

    float ACP = 40.0f;
    float ZCP = 70.0f;
    float TP = 200.0f;
    float MPT = 0.1f;
    float Ks = 10.0f;
    float Cs = 0.8f;
    float maxChange = 600.0f;

  private:
    // Track sizes already refused for lack of memory: each is reported once,
    // since the display asks again at every repaint while the result is empty.
    // A copy of the filter starts with none.
    struct RefusalLog {
        RefusalLog() = default;
        RefusalLog(const RefusalLog&) {}
        RefusalLog& operator=(const RefusalLog&) { return *this; }
        std::set<std::pair<size_t, size_t>> sizes;
    };
    RefusalLog refused_;
};

namespace deformation {

// atan2(d, c) + 3.14 (not pi), or 0 when both are 0.
double pseudoAngle(double d, double c);
// 1 for [1.57, 3.14), 2 for [3.14, 4.71), 3 for [4.71, 6.28), otherwise 0.
int quadrant(double a);
// Whether quadrant(pseudoAngle(d, c)) is 0 or 3, mostly without the angle.
bool outerQuadrant(double d, double c);

// The step table of one match keeps half a byte per cell, `rowBytes(N)` for
// each of the M rows; above this many bytes the match is refused and reported
// instead of attempted.
constexpr uint64_t kDefaultMemoryLimit = uint64_t{2} << 30;
constexpr size_t rowBytes(size_t primaryPoints) {
    return primaryPoints / 2 + primaryPoints % 2;
}
uint64_t memoryLimit();
// Sets the limit for every later match and returns the previous one.
uint64_t setMemoryLimit(uint64_t bytes);

// The loops that fill the step table, all giving the same table bit for bit:
// the plain loops of any processor, the row loops with SSE2, and the
// anti-diagonal wavefront with AVX2, which fills strips of rows with several
// rows' cells at once. The default is the fastest the processor has; tests
// and benchmarks choose each in turn.
enum class Kernel { Plain, Rows, Wavefront };
bool kernelAvailable(Kernel k);
Kernel bestKernel();
Kernel kernel();
// Selects a kernel for every later match (an unavailable one: the best
// available below it) and returns the previous one.
Kernel setKernel(Kernel k);
const char* kernelName(Kernel k);

// Caption and text of the message shown when a match is refused.
extern const char* const kRefusedCaption;
std::string refusedText(size_t primaryPoints, size_t secondaryPoints, uint64_t limit);

}  // namespace deformation

// The deformation matching as the user picks and edits it.
class ConfDeformationMatchingFilter : public DeformationMatchingFilter,
                                      public ConfigurableFilter<ConfDeformationMatchingFilter> {
  public:
    // Control ids of the parameter dialog (resource 141).
    enum Control {
        IdACP = 1022,
        IdCs = 1023,
        IdZCP = 1024,
        IdTP = 1025,
        IdKs = 1026,
        IdMPT = 1027,
        IdMaxChange = 1041,
    };
    static constexpr int kDialogResource = 141;

    ConfDeformationMatchingFilter() = default;
    // Same parameters, empty configuration part (no dialog, parent or caches).
    ConfDeformationMatchingFilter(const ConfDeformationMatchingFilter&) = default;

    const char* className() const override { return "ConfDeformationMatchingFilter"; }
    bool acceptsVersion(int v) const override { return v == 1; }
    int version() const override { return 1; }
    void abandon() override {}

    Kind filterKind() const override { return KindMatching; }
    MatchingFilter<GPSPoint>* cloneMatchingFilter() const override;
    const char* displayName() const override { return PW_TEXT("Deformační přiřazování"); }
    int dialogResource() const override { return kDialogResource; }
    // Control ids, types, valid ranges, members and archive order.
    static const ParameterList<ConfDeformationMatchingFilter>& parameterList();
};
