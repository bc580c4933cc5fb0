#include "filters/subdivide.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <new>

#include "core/messages.h"
#include "core/text.h"
#include "core/work_budget.h"

std::string subdivideOutOfMemoryText(const std::string& trackName, float step) {
    char stepText[32];
    std::snprintf(stepText, sizeof stepText, "%g", static_cast<double>(step));
    return text::format(
        "Nedostatek paměti pro zjemnění trasy \"%1\" s krokem %2; trasa nebude zobrazena.",
        {trackName, stepText});
}

size_t subdividedPointBound(const Buffer<GPSPoint>& in, float step) {
    if (in.empty())
        return 0;
    double total = static_cast<double>(in.size());
    if (step > 0.0f)
        for (size_t k = 1; k < in.size(); ++k) {
            double d = planarDistance(in[k - 1], in[k]);
            if (d > step && std::isfinite(d))
                total += d / step * 1.001 + 2.0;
        }
    return total >= 1.8e19 ? SIZE_MAX : static_cast<size_t>(total);
}

namespace {

// Appends `in` to `out`, cutting every gap longer than s into steps of s.
void subdivide(const Buffer<GPSPoint>& in, float s, GPSPointBuffer& out) {
    auto it = in.begin();
    out.push_back(*it);
    for (++it; it != in.end(); ++it) {
        const GPSPoint& p = *it;
        // Inserted points allowed in this gap: its length in steps, with room for
        // the float rounding of the ratio. It ends gaps that can make no progress
        // (a step below the coordinates' resolution). subdividedPointBound adds
        // up the same allowances.
        double budget = -1.0;
        for (;;) {
            const GPSPoint& l = out.elements.back();
            double d = planarDistance(l, p);
            // A gap of unknown or infinite length has no points to interpolate.
            if (!(d > s) || !std::isfinite(d))
                break;
            if (budget < 0.0)
                budget = d / s * 1.001 + 2.0;
            if (budget < 1.0)
                break;
            budget -= 1.0;
            GPSPoint q = p;
            float ratio = static_cast<float>(s / d);
            q.north = l.north + (p.north - l.north) * ratio;
            q.east = l.east + (p.east - l.east) * ratio;
            q.altitude = l.altitude + (p.altitude - l.altitude) * ratio;
            out.push_back(q);
        }
        out.push_back(p);
    }
}

}  // namespace

PointBufferHolder SubdivideFilter::process(PointBufferHolder input) {
    if (!input || input->empty())
        return PointBufferHolder();
    std::string name = bufferName(input.get());
    // The whole output's size is known before anything is made: above the
    // work budget it is refused like a failed allocation.
    if (subdividedPointBound(*input, step) > workBudget().trackPoints) {
        showMessage(PW_TEXT("Chyba"), subdivideOutOfMemoryText(name, step));
        return PointBufferHolder();
    }
    try {
        RefCounterHolder<GPSPointBuffer> out(new GPSPointBuffer);
        out->name = name;
        // A step that is not positive (only from a project written elsewhere)
        // would never finish; it inserts nothing.
        if (step > 0.0f)
            subdivide(*input, step, *out);
        else
            for (const GPSPoint& p : *input)
                out->push_back(p);
        out->recompute(GPSPointBuffer::RecomputeIndices);
        return out;
    } catch (const std::bad_alloc&) {
        // The partial output is gone by now; report once and show no track.
        showMessage(PW_TEXT("Chyba"), subdivideOutOfMemoryText(name, step));
        return PointBufferHolder();
    }
}

// ---------------------------------------------------------------- configurable

const ParameterList<ConfSubdivideFilter>& ConfSubdivideFilter::parameterList() {
    static const ParameterList<ConfSubdivideFilter> list{
        {{StepControl, ParameterDeclaration::Type::Float, 0.01, 100000}, &SubdivideFilter::step, 0},
    };
    return list;
}

ProcessingFilter<GPSPoint>* ConfSubdivideFilter::cloneProcessingFilter() const {
    return new ConfSubdivideFilter(*this);
}
