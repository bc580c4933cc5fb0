#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "app/display_manager.h"
#include "app/evaluation/progress.h"
#include "core/cancellation.h"
#include "core/messages.h"

namespace evaluation {

// What to compute beyond what is drawn.
struct GatherOptions {
    // Merge every block with a merging filter, drawn or not (the export).
    bool everyMergedTrack = false;
    // Only the track outputs of the drawn tracks.
    bool tracksOnly = false;
};

struct RunOptions {
    int jobs = 1;                                // threads; 1: in order on the calling thread
    const cancellation::Flag* cancel = nullptr;  // stops the run when set
    // Called on the worker threads, one call at a time: a job finished, with
    // the progress so far.
    std::function<void(const Progress&)> onProgress;
};

// One evaluation of everything a display manager lacks: the track outputs,
// the correspondences and the merged tracks that are neither cached nor
// already evaluated, with the caches and their invalidation as the model set
// them up. Three steps:
// - `gather`, on the thread that owns the display manager: the jobs, each
//   with a snapshot of what it reads (copies of the filters, the buffers
//   already computed), in the order in which painting used to compute them;
// - `run`, on any thread: the jobs, in that order with one job, otherwise in
//   parallel (track outputs, then matchings, then merges); workers never
//   touch the display manager or the filters the user edits;
// - `install`, on the owning thread again, at any time during or after the
//   run: the finished results whose caches have not been invalidated since;
//   after the run the messages the jobs raised, in job order, each once.
// The plan must outlive its run, and be destroyed on the owning thread.
class Plan {
  public:
    static std::unique_ptr<Plan> gather(DataToDisplayManager& manager,
                                        const GatherOptions& options = GatherOptions());
    ~Plan();
    Plan(const Plan&) = delete;
    Plan& operator=(const Plan&) = delete;

    bool empty() const { return jobs_.empty(); }
    // Runs every job not yet done; false when cancelled before the end.
    bool run(const RunOptions& options);
    // Owning thread: installs what finished; true when a cache received a result.
    bool install();
    // Owning thread, after `run` returned: shows the messages of the jobs that
    // ran, in job order, each caption and text once.
    void deliverMessages();
    // Owning thread: whether a cache that a job fills has been invalidated
    // since the plan was gathered.
    bool stale() const;
    Progress progress() const;

  private:
    struct Job;
    struct TrackJob;
    struct MatchJob;
    struct MergeJob;
    struct Source;

    Plan() = default;
    PointBufferHolder output(const Source& source) const;
    void execute(Job& job, const RunOptions& options);
    void finished(Job& job, const RunOptions& options);

    std::vector<std::unique_ptr<Job>> jobs_;
    std::atomic<int> done_[3] = {0, 0, 0};
    int total_[3] = {0, 0, 0};
    std::mutex notifyMutex_;
    bool delivered_ = false;
};

// Gathers, runs and installs at once on the calling thread (and the pool),
// then shows the messages: what the command line and painting without a
// window use. Returns false when cancelled.
bool evaluateNow(DataToDisplayManager& manager, const RunOptions& options,
                 const GatherOptions& gather = GatherOptions());

}  // namespace evaluation
