/*
 * Keeps the budget in two atomics, readable from any thread without a lock; they are not exchanged
 * as a pair, so a budget set during a read can give one old and one new limit.
 */
#include "core/work_budget.h"

#include <atomic>

#include "core/text.h"

namespace {
std::atomic<size_t> gTrackPoints{WorkBudget{}.trackPoints};
std::atomic<size_t> gBlockPoints{WorkBudget{}.blockPoints};
}  // namespace

WorkBudget workBudget() {
    return WorkBudget{gTrackPoints.load(), gBlockPoints.load()};
}

WorkBudget setWorkBudget(const WorkBudget& budget) {
    WorkBudget previous = workBudget();
    gTrackPoints.store(budget.trackPoints);
    gBlockPoints.store(budget.blockPoints);
    return previous;
}

std::string mergeOutOfMemoryText(size_t points) {
    return text::format("Nedostatek paměti pro sloučení %1 bodů; sloučená trasa nebude zobrazena.",
                        {std::to_string(points)});
}
