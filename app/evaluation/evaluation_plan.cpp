/*
 * Turns what the display caches lack into jobs, computes them in three stages (tracks, matching,
 * merging) and puts the results into the caches. gather reads the manager and copies the filters,
 * run writes only into the jobs, install moves finished results to their targets, and
 * deliverMessages replays the messages held back. Because run leaves the caches alone, it can work
 * on another thread while the owner of the manager goes on. Each job notes its target's generation
 * when gathered, and its result is dropped if that number has changed by the time it is installed.
 */
#include "app/evaluation/evaluation_plan.h"

#include <oneapi/tbb/parallel_for.h>
#include <oneapi/tbb/task_arena.h>
#include <oneapi/tbb/task_group.h>

#include <map>
#include <set>
#include <string>
#include <utility>

#include "core/handover.h"
#include "core/load_gps_segment.h"
#include "core/save_gps_segment.h"
#include "filters/config_interface.h"

namespace evaluation {

namespace {

using DisplayObject = DisplayingOfProcessingFiltersList<GPSPoint>;
using CrossHolder = RefCounterHolder<Buffer<CrossInfo<GPSPoint>>>;

DisplayObject* displayObjectOf(const DisplayCacheHolder& cache) {
    return cache ? cache->display.get() : nullptr;
}

// A copy of `filter` that the worker owns, so that a dialog editing the
// original meanwhile changes nothing under it. A filter that cannot be copied
// is used as it is, and `shared` is set: jobs with such filters run one after
// another, never at the same time.
RefCounterHolder<ProcessingFilter<GPSPoint>> snapshot(ProcessingFilter<GPSPoint>* filter,
                                                      bool& shared) {
    if (auto* load = dynamic_cast<LoadGPSSegmentFilter*>(filter))
        return RefCounterHolder<ProcessingFilter<GPSPoint>>(new LoadGPSSegmentFilter(*load));
    if (ConfigInterface* config = configOf(filter))
        if (ProcessingFilter<GPSPoint>* copy = config->cloneProcessingFilter())
            return RefCounterHolder<ProcessingFilter<GPSPoint>>(copy);
    // An earlier true is kept, so one filter that cannot be copied makes the job of its whole
    // chain ordered. An empty place in the chain shares nothing.
    shared = shared || filter != nullptr;
    return RefCounterHolder<ProcessingFilter<GPSPoint>>(filter);
}

RefCounterHolder<MatchingFilter<GPSPoint>> snapshot(MatchingFilter<GPSPoint>* filter,
                                                    bool& shared) {
    if (ConfigInterface* config = configOf(filter))
        if (MatchingFilter<GPSPoint>* copy = config->cloneMatchingFilter())
            return RefCounterHolder<MatchingFilter<GPSPoint>>(copy);
    // No test for null is needed here: gather passes only the filter of a block that has one.
    shared = true;
    return RefCounterHolder<MatchingFilter<GPSPoint>>(filter);
}

RefCounterHolder<MergingFilter<GPSPoint>> snapshot(MergingFilter<GPSPoint>* filter, bool& shared) {
    if (ConfigInterface* config = configOf(filter))
        if (MergingFilter<GPSPoint>* copy = config->cloneMergingFilter())
            return RefCounterHolder<MergingFilter<GPSPoint>>(copy);
    shared = true;
    return RefCounterHolder<MergingFilter<GPSPoint>>(filter);
}

}  // namespace

// One piece of work with its result and messages. While it runs, these belong to the thread
// computing it; other threads may read them once done is true.
struct Plan::Job {
    explicit Job(Stage s) : stage(s) {}
    virtual ~Job() = default;
    virtual void compute(const Plan& plan) = 0;
    virtual bool targetChanged() const = 0;
    // Installs the result; false when there was nothing to install into.
    virtual bool installResult() = 0;

    Stage stage;
    // Runs in order with the other such jobs of its stage: it writes files
    // or uses a filter object it shares with other jobs.
    bool ordered = false;
    // Stored last, after result and messages, so a thread that reads true with acquire sees both
    // complete. It stays false for a job that was cancelled.
    std::atomic<bool> done{false};
    // Set even when the result was dropped, so that install handles a job once.
    bool installed = false;
    std::vector<MessageCapture::Entry> messages;
};

// The output of a display object: cached already, or computed by a job.
struct Plan::Source {
    // Index into jobs_, or -1 when ready holds the answer, which may be empty.
    int job = -1;
    PointBufferHolder ready;
};

struct Plan::TrackJob : Plan::Job {
    TrackJob() : Job(Stage::Tracks) {}

    // Each filter takes the output of the one before it, and empty places in the chain are passed
    // over.
    void compute(const Plan&) override {
        PointBufferHolder current = input;
        for (auto& filter : filters)
            if (filter)
                current = filter->process(current);
        // As DisplayingOfProcessingFiltersList::recompute does.
        if (current)
            current->recompute(GPSPointBuffer::RecomputeDistances);
        result = current;
    }
    // A different number means that the target was invalidated after gathering, so this result
    // rests on an outdated state.
    bool targetChanged() const override { return target->generation != generation; }
    bool installResult() override {
        if (targetChanged())
            return false;
        target->outputBuffer = result;
        // Set for an empty result too; otherwise a track that gives nothing would be computed
        // again by each new plan.
        target->evaluated = true;
        return true;
    }

    RefCounterHolder<DisplayObject> target;
    uint32_t generation = 0;
    PointBufferHolder input;
    std::vector<RefCounterHolder<ProcessingFilter<GPSPoint>>> filters;
    PointBufferHolder result;
};

struct Plan::MatchJob : Plan::Job {
    MatchJob() : Job(Stage::Matching) {}

    void compute(const Plan& plan) override {
        filter->match(plan.output(primary), plan.output(secondary), result);
    }
    bool targetChanged() const override { return target->generation != generation; }
    bool installResult() override {
        if (targetChanged())
            return false;
        target->holder = result;
        target->evaluated = true;
        return true;
    }

    RefCounterHolder<InvalidableCBufferHolder> target;
    uint32_t generation = 0;
    Source primary, secondary;
    RefCounterHolder<MatchingFilter<GPSPoint>> filter;
    CrossHolder result;
};

struct Plan::MergeJob : Plan::Job {
    MergeJob() : Job(Stage::Merging) {}

    struct Pair {
        Source points;
        // Index of the match job in this plan, or -1 when ready already holds what the cache had.
        int matchJob = -1;
        CrossHolder ready;
    };

    // Adds a pair for each secondary, even one without points or correspondences, so that
    // positions in pairs follow the order of the block's secondaries.
    void compute(const Plan& plan) override {
        RefCounterHolder<MatchPairBuffer> pairs(new MatchPairBuffer);
        for (const Pair& p : secondaries) {
            MatchPair<GPSPoint> pair;
            pair.points = plan.output(p.points);
            pair.crossInfos = p.ready;
            if (p.matchJob >= 0) {
                // The cast below holds because gather takes this index from matchJobs, which
                // records match jobs only.
                const Job& match = *plan.jobs_[p.matchJob];
                if (match.done.load(std::memory_order_acquire))
                    pair.crossInfos = static_cast<const MatchJob&>(match).result;
            }
            pairs->push_back(pair);
        }
        PointBufferHolder merged;
        filter->merge(plan.output(primary), pairs, merged);
        // Only a named point buffer is kept; anything else is merged again next time.
        result = dynamic_cast<GPSPointBuffer*>(merged.get());
    }
    bool targetChanged() const override { return target->generation != generation; }
    bool installResult() override {
        if (targetChanged())
            return false;
        target->holder = result;
        target->evaluated = true;
        return true;
    }

    RefCounterHolder<InvalidableGPSPointBufferHolder> target;
    uint32_t generation = 0;
    Source primary;
    std::vector<Pair> secondaries;
    RefCounterHolder<MergingFilter<GPSPoint>> filter;
    RefCounterHolder<GPSPointBuffer> result;
};

PointBufferHolder Plan::output(const Source& source) const {
    if (source.job < 0)
        return source.ready;
    // Done before any job that reads it starts; the acquire pairs with the
    // release in `finished`, whichever thread ran the job.
    const Job& job = *jobs_[source.job];
    if (!job.done.load(std::memory_order_acquire))
        return {};
    // The cast is valid because only the source lambda in gather fills in a job index, and it
    // always refers to a track job.
    return static_cast<const TrackJob&>(job).result;
}

// Defaulted here, where Job is a complete type, since destroying the jobs requires it.
Plan::~Plan() = default;

// Reads the manager's displays and caches, so it has to run on the thread that owns them. Jobs are
// appended after the ones they read from, an order that run relies on when it works without a
// pool.
std::unique_ptr<Plan> Plan::gather(DataToDisplayManager& manager, const GatherOptions& options) {
    std::unique_ptr<Plan> plan(new Plan);
    std::map<DisplayObject*, int> trackJobs;
    std::map<InvalidableCBufferHolder*, int> matchJobs;

    // The output of a display: cached, computed by a job (added when there is
    // none yet), or nothing when it was evaluated and gave nothing.
    auto source = [&](const DisplayCacheHolder& cache) {
        Source s;
        DisplayObject* display = displayObjectOf(cache);
        if (display == nullptr)
            return s;
        if (display->outputBuffer || display->evaluated) {
            s.ready = display->outputBuffer;
            return s;
        }
        // A display used by the track list and by several blocks gets one job, which they all
        // read.
        auto found = trackJobs.find(display);
        if (found != trackJobs.end()) {
            s.job = found->second;
            return s;
        }
        auto job = std::make_unique<TrackJob>();
        job->target = display;
        job->generation = display->generation;
        job->input = display->input;
        if (display->chain) {
            for (auto& filter : *display->chain) {
                if (dynamic_cast<SaveGPSSegmentFilter*>(filter.get()) != nullptr)
                    job->ordered = true;
                job->filters.push_back(snapshot(filter.get(), job->ordered));
            }
        }
        // This is the place the job takes two lines further down, so nothing may be appended to
        // jobs_ in between.
        s.job = static_cast<int>(plan->jobs_.size());
        trackJobs[display] = s.job;
        plan->jobs_.push_back(std::move(job));
        return s;
    };

    // The order in which painting computed: every track, the correspondences
    // of each block, then each block's merged track.
    for (const TrackDisplayEntry& entry : manager.trackDisplays)
        source(entry.display);
    for (BlockDisplay& block : manager.blockDisplays) {
        if (!block.matchingFilter || options.tracksOnly)
            continue;
        Source primary = source(block.primaryMatchingDisplay);
        for (SecondaryEntry& secondary : block.secondaries) {
            InvalidableCBufferHolder* cache = secondary.correspondenceCache.get();
            if (cache == nullptr || cache->holder || cache->evaluated)
                continue;
            auto job = std::make_unique<MatchJob>();
            job->target = cache;
            job->generation = cache->generation;
            job->primary = primary;
            job->secondary = source(secondary.matchingDisplay);
            job->filter = snapshot(block.matchingFilter.get(), job->ordered);
            // Taken only after source has run, which may append a track job: with 3 jobs present,
            // that one gets index 3 and this match job 4.
            matchJobs[cache] = static_cast<int>(plan->jobs_.size());
            plan->jobs_.push_back(std::move(job));
        }
    }
    for (BlockDisplay& block : manager.blockDisplays) {
        InvalidableGPSPointBufferHolder* cache = block.mergedCache.get();
        if (options.tracksOnly || !block.matchingFilter || !block.mergingFilter ||
            cache == nullptr || cache->holder || cache->evaluated)
            continue;
        // A merged track with colour 0 is not drawn, so it is computed only when the options ask
        // for every one.
        if (block.mergedColour == 0 && !options.everyMergedTrack)
            continue;
        auto job = std::make_unique<MergeJob>();
        job->target = cache;
        job->generation = cache->generation;
        for (SecondaryEntry& secondary : block.secondaries) {
            MergeJob::Pair pair;
            pair.points = source(secondary.mergingDisplay);
            if (InvalidableCBufferHolder* c = secondary.correspondenceCache.get()) {
                // A cache with a match job in this plan is still empty, so the merge reads from
                // the job. Otherwise the cache was filled or evaluated before, and its holder is
                // taken as it is, even if empty.
                auto found = matchJobs.find(c);
                if (found != matchJobs.end())
                    pair.matchJob = found->second;
                else
                    pair.ready = c->holder;
            }
            job->secondaries.push_back(std::move(pair));
        }
        job->primary = source(block.primaryMergingDisplay);
        job->filter = snapshot(block.mergingFilter.get(), job->ordered);
        plan->jobs_.push_back(std::move(job));
    }
    // Counted once the list is complete. From here on jobs_ does not change, which lets the worker
    // threads read it without a lock.
    for (const auto& job : plan->jobs_)
        ++plan->total_[static_cast<int>(job->stage)];
    return plan;
}

// Does nothing for a job already done, so a plan may be run again after a cancellation and goes on
// with what is left.
void Plan::execute(Job& job, const RunOptions& options) {
    if (job.done.load(std::memory_order_acquire))
        return;
    if (options.cancel != nullptr && options.cancel->load(std::memory_order_relaxed))
        return;
    cancellation::Scope scope(options.cancel);
    // Messages raised while computing are collected here instead of being shown from a worker
    // thread. Those of a job stopped halfway are lost with its partial result.
    MessageCapture capture;
    job.compute(*this);
    // A job stopped halfway has no result; it runs again next time.
    if (cancellation::requested())
        return;
    job.messages = std::move(capture.entries);
    finished(job, options);
}

void Plan::finished(Job& job, const RunOptions& options) {
    // Counted before the report, so that the progress passed on includes this job.
    done_[static_cast<int>(job.stage)].fetch_add(1);
    job.done.store(true, std::memory_order_release);
    if (options.onProgress) {
        // Jobs end on several threads; the lock lets onProgress run for one at a time. As progress
        // is read under the same lock, the reported counts never go backward.
        std::lock_guard<std::mutex> lock(notifyMutex_);
        options.onProgress(progress());
    }
}

bool Plan::run(const RunOptions& options) {
    auto cancelled = [&] {
        return options.cancel != nullptr && options.cancel->load(std::memory_order_relaxed);
    };
    // A single job needs no pool.
    if (options.jobs <= 1 || jobs_.size() <= 1) {
        // Front to back is enough, because gather put each job behind those whose output it needs.
        for (auto& job : jobs_)
            execute(*job, options);
        return !cancelled();
    }
    // Limits the threads working on the plan to options.jobs.
    oneapi::tbb::task_arena arena(options.jobs);
    arena.execute([&] {
        // The stage decides here, not the place in jobs_: a track first needed by a merging
        // display stands late in the list but is computed in the first round.
        for (Stage stage : {Stage::Tracks, Stage::Matching, Stage::Merging}) {
            std::vector<Job*> parallel, ordered;
            for (auto& job : jobs_) {
                if (job->stage != stage)
                    continue;
                (job->ordered ? ordered : parallel).push_back(job.get());
            }
            handOver(this);
            oneapi::tbb::task_group group;
            // One task runs the ordered jobs in turn, beside the parallel ones, so no two of them
            // write files or use a shared filter at the same moment.
            if (!ordered.empty())
                group.run([&] {
                    takeOver(this);
                    for (Job* job : ordered)
                        execute(*job, options);
                    handOver(this);
                });
            oneapi::tbb::parallel_for(size_t{0}, parallel.size(), [&](size_t k) {
                takeOver(this);
                execute(*parallel[k], options);
                handOver(this);
            });
            // The next stage reads these results, so the ordered jobs must have ended too.
            group.wait();
            takeOver(this);
            // Leaves the remaining stages out; jobs already done keep their results and can still
            // be installed.
            if (cancelled())
                return;
        }
    });
    return !cancelled();
}

// Can be called repeatedly while run is working: each call takes only the jobs that finished since
// the last one.
bool Plan::install() {
    bool any = false;
    for (auto& job : jobs_) {
        if (job->installed || !job->done.load(std::memory_order_acquire))
            continue;
        job->installed = true;
        // installResult stands on the left so that it is called even when any is already true; the
        // other way round, later results would be skipped.
        any = job->installResult() || any;
    }
    return any;
}

void Plan::deliverMessages() {
    if (delivered_)
        return;
    delivered_ = true;
    std::set<std::pair<std::string, std::string>> shown;
    std::vector<MessageCapture::Entry> entries;
    for (auto& job : jobs_) {
        if (!job->done.load(std::memory_order_acquire))
            continue;
        // Several jobs raising the same caption and text lead to one message, while debug entries
        // all pass. They follow the order of the jobs, not of finishing, so the number of threads
        // does not change it.
        for (MessageCapture::Entry& entry : job->messages)
            if (entry.debug || shown.insert({entry.caption, entry.text}).second)
                entries.push_back(std::move(entry));
        job->messages.clear();
    }
    replayMessages(entries);
}

bool Plan::stale() const {
    // Only results still to be installed matter, computed or not; one outdated target among them
    // is enough.
    for (const auto& job : jobs_)
        if (!job->installed && job->targetChanged())
            return true;
    return false;
}

// Reports the first stage with work left, or the last stage when there is none. With totals 4, 6,
// 2 and 4, 3, 0 done, that is Matching with 3 of 6; a stage without jobs is passed over.
Progress Plan::progress() const {
    Progress p;
    for (Stage stage : {Stage::Tracks, Stage::Matching, Stage::Merging}) {
        int k = static_cast<int>(stage);
        p.stage = stage;
        p.done = done_[k].load();
        p.total = total_[k];
        if (p.done < p.total)
            break;
    }
    return p;
}

// Does the whole sequence on the calling thread's time and returns when it is over. A cancelled
// run gives false, yet what it finished is installed and its messages are shown; a plan without
// jobs counts as complete.
bool evaluateNow(DataToDisplayManager& manager, const RunOptions& options,
                 const GatherOptions& gather) {
    std::unique_ptr<Plan> plan = Plan::gather(manager, gather);
    if (plan->empty())
        return true;
    bool complete = plan->run(options);
    plan->install();
    plan->deliverMessages();
    return complete;
}

}  // namespace evaluation
