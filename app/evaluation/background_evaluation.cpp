/*
 * Computes an evaluation plan on a worker thread while the owning thread goes on. The worker fills
 * only the plan and calls wake_; poll, on the owning thread, moves results into the caches and
 * finally removes the plan. Until then the object counts as busy, even when the worker is through.
 */
#include "app/evaluation/background_evaluation.h"

#include <utility>

#include "app/evaluation/jobs.h"

namespace evaluation {

BackgroundEvaluation::BackgroundEvaluation(std::function<void()> wake) : wake_(std::move(wake)) {}

BackgroundEvaluation::~BackgroundEvaluation() {
    stop();
    // Results and messages of a window that closes are of no use any more.
    plan_.reset();
}

uint64_t BackgroundEvaluation::signature(const DataToDisplayManager& manager) const {
    // A plain sum would confuse states: 1 rebuild with 5 changes and 2 rebuilds with 4 both give
    // 6.
    return manager.rebuilds * 0x9E3779B97F4A7C15ull + ListOfInvalidatableCaches::changes().load();
}

void BackgroundEvaluation::stop() {
    if (!worker_.joinable())
        return;
    cancel_.store(true);
    worker_.join();
}

void BackgroundEvaluation::update(DataToDisplayManager& manager) {
    const uint64_t now = signature(manager);
    const bool changed = now != gatheredAt_ || &manager != gatheredFrom_;
    if (busy()) {
        if (!changed && !plan_->stale())
            return;
        stop();
        // The worker has been joined, so this poll installs what finished and removes the old plan
        // before a new one is gathered.
        poll();
    }
    if (cancelledByUser_ && !changed)
        return;
    cancelledByUser_ = false;
    gatheredAt_ = now;
    gatheredFrom_ = &manager;
    std::unique_ptr<Plan> plan = Plan::gather(manager);
    if (plan->empty())
        return;
    plan_ = std::move(plan);
    cancel_.store(false);
    ended_.store(false);
    {
        std::lock_guard<std::mutex> lock(progressMutex_);
        progress_ = plan_->progress();
    }
    // The bare pointer stays valid because plan_ is given up only after the worker is joined.
    Plan* work = plan_.get();
    const int threads = jobs();
    worker_ = std::thread([this, work, threads] {
        RunOptions options;
        options.jobs = threads;
        options.cancel = &cancel_;
        options.onProgress = [this](const Progress& p) {
            {
                std::lock_guard<std::mutex> lock(progressMutex_);
                progress_ = p;
            }
            if (!wakePending_.exchange(true))
                wake_();
        };
        work->run(options);
        // Set before the wake, so that the poll it causes, or one still pending, finds the work
        // ended.
        ended_.store(true);
        if (!wakePending_.exchange(true))
            wake_();
    });
}

void BackgroundEvaluation::cancel() {
    if (!busy())
        return;
    stop();
    cancelledByUser_ = true;
    poll();
}

bool BackgroundEvaluation::poll() {
    // Cleared before installing: a job that finishes meanwhile then causes another wake instead of
    // going unnoticed.
    wakePending_.store(false);
    if (!plan_)
        return false;
    bool installed = plan_->install();
    if (ended_.load() || !worker_.joinable()) {
        if (worker_.joinable())
            worker_.join();
        // The plan goes before its messages are shown: a message box runs
        // the event loop, which may call back here.
        std::unique_ptr<Plan> finished = std::move(plan_);
        finished->deliverMessages();
    }
    return installed;
}

Progress BackgroundEvaluation::progress() const {
    std::lock_guard<std::mutex> lock(progressMutex_);
    return progress_;
}

}  // namespace evaluation
