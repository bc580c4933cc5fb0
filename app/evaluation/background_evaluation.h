#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "app/display_manager.h"
#include "app/evaluation/evaluation_plan.h"

namespace evaluation {

// The window's evaluation: what the display manager lacks is computed on a
// worker thread (and the pool) while the window goes on answering. Every
// call but `wake` is made on the thread that owns the display manager.
class BackgroundEvaluation {
  public:
    // `wake` is called on a worker thread whenever `poll` has something to
    // do (a result, progress, the end of the work); it must only post a call
    // of `poll` to the owning thread. Calls are coalesced until `poll` runs.
    explicit BackgroundEvaluation(std::function<void()> wake);
    // Cancels the work and waits for the workers.
    ~BackgroundEvaluation();
    BackgroundEvaluation(const BackgroundEvaluation&) = delete;
    BackgroundEvaluation& operator=(const BackgroundEvaluation&) = delete;

    // Starts evaluating what `manager` lacks, unless the work under way is
    // still current; work made stale by a change (a rebuild, a filter or a
    // cache invalidated) is cancelled first, keeping what it finished. After
    // `cancel` nothing starts again until something changes.
    void update(DataToDisplayManager& manager);
    // Stops the work promptly and waits for the workers; what finished is kept.
    void cancel();
    // Installs what finished and, once the work has ended, shows its messages.
    // True when a cache received a result.
    bool poll();

    bool busy() const { return plan_ != nullptr; }
    Progress progress() const;

  private:
    uint64_t signature(const DataToDisplayManager& manager) const;
    void stop();

    std::function<void()> wake_;
    std::unique_ptr<Plan> plan_;
    std::thread worker_;
    cancellation::Flag cancel_{false};
    std::atomic<bool> ended_{false};
    std::atomic<bool> wakePending_{false};
    // The state the current or last work was gathered from.
    uint64_t gatheredAt_ = ~uint64_t{0};
    const DataToDisplayManager* gatheredFrom_ = nullptr;
    bool cancelledByUser_ = false;
    mutable std::mutex progressMutex_;
    Progress progress_;
};

}  // namespace evaluation
