#include "filters/plavouci_prumer.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The coordinates of a track, each in one contiguous array.
struct Coordinates {
    explicit Coordinates(const Buffer<GPSPoint>& in)
        : north(in.size()), east(in.size()), altitude(in.size()) {
        size_t i = 0;
        for (const GPSPoint& p : in) {
            north[i] = p.north;
            east[i] = p.east;
            altitude[i] = p.altitude;
            ++i;
        }
    }
    std::vector<double> north, east, altitude;
};

// The mean as the filter states it: own point, then forward, then backward,
// each sum stored after every addition, times the reciprocal of the count.
void directMeans(const Buffer<GPSPoint>& in, int32_t h, GPSPointBuffer& out) {
    const Coordinates xyz(in);
    const double* north = xyz.north.data();
    const double* east = xyz.east.data();
    const double* altitude = xyz.altitude.data();
    const size_t n = in.size();
    const size_t half = static_cast<size_t>(h);
    auto it = in.begin();
    for (size_t i = 0; i < n; ++i, ++it) {
        double sn = north[i];
        double se = east[i];
        double sa = altitude[i];
        const size_t forward = std::min(half, n - 1 - i);
        for (size_t k = 1; k <= forward; ++k) {
            sn += north[i + k];
            se += east[i + k];
            sa += altitude[i + k];
        }
        const size_t backward = std::min(half, i);
        for (size_t k = 1; k <= backward; ++k) {
            sn += north[i - k];
            se += east[i - k];
            sa += altitude[i - k];
        }
        const int c = static_cast<int>(1 + forward + backward);
        double r = 1.0 / c;
        GPSPoint q = *it;
        q.north = sn * r;
        q.east = se * r;
        q.altitude = sa * r;
        out.push_back(q);
    }
}

// A sum over a sliding window of one coordinate. Values are taken relative to
// a reference (so that sums of coordinates of UTM size stay small) and summed
// with compensation, so that adding and removing a million values leaves no
// drift. Values that are not finite are counted instead of summed, giving the
// same NaN or infinity a plain sum would.
class WindowSum {
  public:
    explicit WindowSum(double reference) : reference_(reference) {}

    void add(double value) {
        if (!std::isfinite(value)) {
            count(value, 1);
            return;
        }
        twoSum(value - reference_);
    }
    void remove(double value) {
        if (!std::isfinite(value)) {
            count(value, -1);
            return;
        }
        twoSum(-(value - reference_));
    }
    double mean(double reciprocal) const {
        if (nan_ > 0 || (posInf_ > 0 && negInf_ > 0))
            return std::nan("");
        if (posInf_ > 0)
            return HUGE_VAL;
        if (negInf_ > 0)
            return -HUGE_VAL;
        return reference_ + (sum_ + error_) * reciprocal;
    }

  private:
    void twoSum(double v) {
        double t = sum_ + v;
        double bp = t - sum_;
        error_ += (sum_ - (t - bp)) + (v - bp);
        sum_ = t;
    }
    void count(double value, int delta) {
        if (std::isnan(value))
            nan_ += delta;
        else if (value > 0)
            posInf_ += delta;
        else
            negInf_ += delta;
    }

    double reference_;
    double sum_ = 0.0;
    double error_ = 0.0;
    int64_t nan_ = 0, posInf_ = 0, negInf_ = 0;
};

double firstFinite(const std::vector<double>& values) {
    for (double v : values)
        if (std::isfinite(v))
            return v;
    return 0.0;
}

// Running window sums: each point costs one addition and one removal per
// coordinate, whatever the window's width.
void runningMeans(const Buffer<GPSPoint>& in, int32_t h, GPSPointBuffer& out) {
    const Coordinates xyz(in);
    const std::vector<double>& north = xyz.north;
    const std::vector<double>& east = xyz.east;
    const std::vector<double>& altitude = xyz.altitude;
    const size_t n = in.size();
    WindowSum sn(firstFinite(north)), se(firstFinite(east)), sa(firstFinite(altitude));
    const size_t half = static_cast<size_t>(h);
    // The window of point i is [lo, hi); it starts as that of point 0.
    size_t lo = 0;
    size_t hi = std::min(n, half + 1);
    for (size_t k = 0; k < hi; ++k) {
        sn.add(north[k]);
        se.add(east[k]);
        sa.add(altitude[k]);
    }
    auto it = in.begin();
    for (size_t i = 0; i < n; ++i, ++it) {
        if (i > 0) {
            if (hi < n) {
                sn.add(north[hi]);
                se.add(east[hi]);
                sa.add(altitude[hi]);
                ++hi;
            }
            if (i - lo > half) {
                sn.remove(north[lo]);
                se.remove(east[lo]);
                sa.remove(altitude[lo]);
                ++lo;
            }
        }
        GPSPoint q = *it;
        double r = 1.0 / static_cast<double>(hi - lo);
        q.north = sn.mean(r);
        q.east = se.mean(r);
        q.altitude = sa.mean(r);
        out.push_back(q);
    }
}

}  // namespace

PointBufferHolder PlavouciPrumerFilter::process(PointBufferHolder input) {
    if (!input)
        return PointBufferHolder();
    RefCounterHolder<GPSPointBuffer> out(new GPSPointBuffer);
    out->name = bufferName(input.get());
    const int32_t h = std::max<int32_t>(halfWindow, 0);  // a negative window acts as 0
    if (h <= kDirectMovingAverageLimit)
        directMeans(*input, h, *out);
    else
        runningMeans(*input, h, *out);
    return out;
}

// ---------------------------------------------------------------- configurable

const ParameterList<ConfPlavouciPrumerFilter>& ConfPlavouciPrumerFilter::parameterList() {
    static const ParameterList<ConfPlavouciPrumerFilter> list{
        {{HalfWindowControl, ParameterDeclaration::Type::Int, 0, 100000},
         &PlavouciPrumerFilter::halfWindow,
         0},
    };
    return list;
}

ProcessingFilter<GPSPoint>* ConfPlavouciPrumerFilter::cloneProcessingFilter() const {
    return new ConfPlavouciPrumerFilter(*this);
}
