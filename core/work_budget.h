#pragma once

#include <cstddef>
#include <mutex>
#include <set>
#include <string>

// How much one computation may produce, so that a parameter no dialog would
// offer (from a project written elsewhere) cannot take all the memory. The
// limits are counted in points, checked before anything is allocated, and
// generous for real recordings: a track of a day at one point a second has
// under 10^5 points.
//
// - track: the output of one filter of one track's chain (2^24 points, 0.9 GB);
// - block: all the points one block's merge works on together: the chain
//   outputs of its tracks and the points of their correspondences (2^26).
//
// Settable here and only here; tests and the fuzz targets lower them.
struct WorkBudget {
    size_t trackPoints = size_t(1) << 24;
    size_t blockPoints = size_t(1) << 26;
};

WorkBudget workBudget();
// Sets the budget for every later computation and returns the previous one.
WorkBudget setWorkBudget(const WorkBudget& budget);

// The message of a merge refused by the budget, in the style of the other
// out-of-memory messages: what was being computed and that it is not shown.
std::string mergeOutOfMemoryText(size_t points);

// The sizes a filter has refused, so that each is reported once: the display
// asks again at every repaint while the result is empty. A copy of the filter
// starts with none.
class BudgetRefusals {
  public:
    BudgetRefusals() = default;
    BudgetRefusals(const BudgetRefusals&) {}
    BudgetRefusals& operator=(const BudgetRefusals&) { return *this; }
    // Whether `size` is refused for the first time.
    bool first(size_t size) {
        std::lock_guard<std::mutex> lock(mutex_);
        return sizes_.insert(size).second;
    }

  private:
    std::mutex mutex_;
    std::set<size_t> sizes_;
};

// The points one merge works on: the primary track, every secondary track and
// every point of their correspondences.
template <class Pairs, class Track>
size_t mergeWorkPoints(const Track* primary, const Pairs* pairs) {
    size_t total = primary != nullptr ? primary->size() : 0;
    if (pairs == nullptr)
        return total;
    for (const auto& pair : *pairs) {
        if (pair.points)
            total += pair.points->size();
        if (pair.crossInfos)
            for (const auto& info : *pair.crossInfos)
                total += info.primaryPoints.size() + info.secondaryPoints.size();
    }
    return total;
}
