#include "app/evaluation/jobs.h"

#include <sched.h>

#include <atomic>
#include <thread>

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
    // The processors this process may run on; asking the pool would start it
    // even for work that needs no second thread.
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        n = CPU_COUNT(&set);
    if (n <= 0)
        n = static_cast<int>(std::thread::hardware_concurrency());
    return n > 0 ? n : 1;
}

}  // namespace evaluation
