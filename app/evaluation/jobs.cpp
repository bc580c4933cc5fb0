#include "app/evaluation/jobs.h"

#include <oneapi/tbb/info.h>

#include <atomic>

namespace evaluation {

namespace {
std::atomic<int> requested{0};
}  // namespace

int requestedJobs() {
    return requested.load();
}

void setRequestedJobs(int jobs) {
    requested.store(jobs < 0 ? 0 : jobs);
}

int jobs() {
    int n = requested.load();
    if (n > 0)
        return n;
    n = oneapi::tbb::info::default_concurrency();
    return n > 0 ? n : 1;
}

}  // namespace evaluation
