/*
 * Checks how filter chains are evaluated and how their results are dropped. A display object runs
 * its chain when the output is first asked for and keeps the buffer; dropping that buffer makes
 * the next request run the chain again. Lists of caches tie a filter's parameter change to the
 * buffers to drop. The tests observe this through a source that counts its runs, a cache that logs
 * its invalidations, and the identity of the returned buffers.
 */
#include "filters/displaying_of_processing_filters_list.h"
#include "filters/invalidable_cbuffer_holder.h"
#include "filters/invalidable_gps_point_buffer_holder.h"
#include "filters/processing_filters_list.h"

#include <gtest/gtest.h>

#include "filters/plavouci_prumer.h"
#include "filters/remove_near.h"
#include "filters/subdivide.h"
#include "tests/filters/test_tracks.h"

using namespace testtracks;

namespace {

// A source at the head of a chain that ignores its input, as the loading filter does.
class SourceFilter : public ProcessingFilter<GPSPoint> {
  public:
    explicit SourceFilter(std::vector<double> east) : east(std::move(east)) {}
    PointBufferHolder process(PointBufferHolder) override {
        ++runs;
        auto b = alongEast(east);
        for (GPSPoint& p : *b)
            p.distance = -1.0;  // stale on purpose: the display object redoes them
        return b;
    }
    std::vector<double> east;
    int runs = 0;
};

// Writes its id to a borrowed log, so one vector records both which caches were reached and in
// what order. The log must outlive the cache.
class CountingCache : public InvalidatableCache {
  public:
    CountingCache(std::vector<int>* log, int id) : log(log), id(id) {}
    void invalidate() override { log->push_back(id); }
    std::vector<int>* log;
    int id;
};

// Builds a display object whose chain runs the filters in the order given. The reference count
// lives in the filter itself, so a fresh pointer and one already held elsewhere can both be
// passed; the chain holds each strongly once appended.
RefCounterHolder<DisplayingOfProcessingFiltersList<GPSPoint>> displayOf(
    std::initializer_list<ProcessingFilter<GPSPoint>*> filters) {
    RefCounterHolder<DisplayingOfProcessingFiltersList<GPSPoint>> d(
        new DisplayingOfProcessingFiltersList<GPSPoint>);
    d->chain = new ProcessingFiltersList<GPSPoint>;
    for (ProcessingFilter<GPSPoint>* f : filters)
        d->chain->append(f);
    return d;
}

TEST(CacheList, InvalidatesInOrderSkipsDeadEntriesAndClears) {
    std::vector<int> log;
    RefCounterHolder<ListOfInvalidatableCaches> list(new ListOfInvalidatableCaches);
    RefCounterHolder<CountingCache> a(new CountingCache(&log, 1));
    RefCounterHolder<CountingCache> b(new CountingCache(&log, 2));
    RefCounterHolder<CountingCache> c(new CountingCache(&log, 3));
    list->add(a.get());
    list->add(b.get());
    list->add(c.get());
    b.reset();  // its owner dropped it: the entry turns empty
    list->invalidateAll();
    EXPECT_EQ(log, (std::vector<int>{1, 3}));
    // The dead entry for cache 2 is skipped but still counted, so the size stays 3.
    EXPECT_EQ(list->size(), 3u);
    list->clear();
    list->invalidateAll();
    // Invalidating the cleared list adds nothing to the two ids logged before.
    EXPECT_EQ(log.size(), 2u);
    EXPECT_EQ(a->refCount, 1) << "the list must not own its caches";
}

TEST(DisplayObject, EvaluatesOnceAndKeepsTheOutput) {
    // The raw pointer stays usable for reading the run count because the chain inside the display
    // object holds the filter.
    auto* source = new SourceFilter({0, 5, 10, 16, 40});
    auto display = displayOf({source, new RemoveNearFilter(10.0f)});
    EXPECT_FALSE(display->outputBuffer);  // nothing is computed before it is asked for

    PointBufferHolder out = display->output();
    ASSERT_TRUE(out);
    // With a limit of 10, the points at 5 and 10 go because neither is strictly farther than 10
    // from 0; 16 is kept, and 40 is 24 beyond it.
    EXPECT_EQ(eastOf(*out), (std::vector<double>{0, 16, 40}));
    // Distances of the final track, indices as the filters left them.
    EXPECT_EQ((*out)[1].distance, 16.0);
    // Distances run along the kept track from its start: 16 + 24 = 40, not the last gap of 24.
    EXPECT_EQ((*out)[2].distance, 40.0);
    EXPECT_EQ((*out)[2].totalDistance, 40.0);
    EXPECT_EQ(indicesOf(*out), (std::vector<int32_t>{0, 3, 4}));

    EXPECT_EQ(display->output().get(), out.get());
    EXPECT_EQ(source->runs, 1);
    // Runs the chain at once, without waiting for the next request for the output.
    display->recompute();
    EXPECT_EQ(source->runs, 2);
    // The old buffer is still held by "out", so the new one cannot reuse its address and comparing
    // pointers is reliable.
    EXPECT_NE(display->output().get(), out.get());

    RefCounterHolder<DisplayingOfProcessingFiltersListGPSPoint> cache(
        new DisplayingOfProcessingFiltersListGPSPoint(display.get()));
    // Invalidation just drops the buffer; the third run comes with the next request.
    cache->invalidate();
    EXPECT_FALSE(display->outputBuffer);
    display->output();
    EXPECT_EQ(source->runs, 3);
}

TEST(DisplayObject, EmptyChainsAndEmptyResults) {
    // No chain at all: nothing to compute.
    RefCounterHolder<DisplayingOfProcessingFiltersList<GPSPoint>> none(
        new DisplayingOfProcessingFiltersList<GPSPoint>);
    EXPECT_FALSE(none->output());

    // Only the source: its track with the distances redone.
    auto* source = new SourceFilter({0, 3, 7});
    auto only = displayOf({source});
    ASSERT_TRUE(only->output());
    EXPECT_EQ((*only->output())[2].distance, 7.0);

    // Subdivision of a track without points gives no buffer; the empty holder
    // passes through the rest of the chain and the output stays empty.
    auto* empty = new SourceFilter({});
    auto display = displayOf({empty, new SubdivideFilter(1.0f), new PlavouciPrumerFilter(2)});
    EXPECT_FALSE(display->output());
    EXPECT_FALSE(display->output());
    EXPECT_EQ(empty->runs, 2) << "an empty output is computed again when asked for";
}

// A parameter change drops exactly the caches in the changed filter's list.
TEST(DisplayObject, ChangingAFilterInvalidatesOnlyItsCaches) {
    // These holders keep the filters alive beyond their chains, which the raw configuration
    // pointers below rely on once a display object is gone.
    RefCounterHolder<ProcessingFilter<GPSPoint>> matchingFilter(new ConfRemoveNearFilter(1.0f));
    RefCounterHolder<ProcessingFilter<GPSPoint>> mergingFilter(new ConfPlavouciPrumerFilter(1));
    ConfigInterface* matchingConf = configOf(matchingFilter.get());
    ConfigInterface* mergingConf = configOf(mergingFilter.get());
    matchingConf->setCaches(new ListOfInvalidatableCaches);
    mergingConf->setCaches(new ListOfInvalidatableCaches);

    auto matching = displayOf({new SourceFilter({0, 5, 10}), matchingFilter.get()});
    auto merging = displayOf({new SourceFilter({0, 5, 10}), mergingFilter.get()});
    RefCounterHolder<DisplayingOfProcessingFiltersListGPSPoint> matchingCache(
        new DisplayingOfProcessingFiltersListGPSPoint(matching.get()));
    RefCounterHolder<DisplayingOfProcessingFiltersListGPSPoint> mergingCache(
        new DisplayingOfProcessingFiltersListGPSPoint(merging.get()));
    RefCounterHolder<InvalidableGPSPointBufferHolder> merged(new InvalidableGPSPointBufferHolder);
    RefCounterHolder<InvalidableCBufferHolder> correspondences(new InvalidableCBufferHolder);
    // Filled with empty buffers, so that a holder turning empty shows it was invalidated.
    merged->holder = new GPSPointBuffer;
    correspondences->holder = new Buffer<CrossInfo<GPSPoint>>;
    matchingConf->caches()->add(matchingCache.get());
    matchingConf->caches()->add(correspondences.get());
    // This cache is in both lists, so a change to either filter drops it, while the
    // correspondences depend on the matching filter alone.
    matchingConf->caches()->add(merged.get());
    mergingConf->caches()->add(mergingCache.get());
    mergingConf->caches()->add(merged.get());

    PointBufferHolder before = matching->output();
    // Fills the merging output first; otherwise finding it empty after the change would prove
    // nothing.
    merging->output();
    mergingConf->configurationChanged();
    EXPECT_EQ(matching->outputBuffer.get(), before.get());
    EXPECT_TRUE(correspondences->holder);
    EXPECT_FALSE(merging->outputBuffer);
    EXPECT_FALSE(merged->holder);

    // The merged holder is already empty here, so this also invalidates a cache a second time.
    matchingConf->configurationChanged();
    EXPECT_FALSE(matching->outputBuffer);
    EXPECT_FALSE(correspondences->holder);

    // A cache dropped by a rebuild leaves an entry that is skipped.
    matchingCache.reset();
    matching.reset();
    matchingConf->configurationChanged();
}

TEST(Chain, HoldsItsFiltersStronglyAndSwapsThem) {
    WeakHolder<ProcessingFilter<GPSPoint>> watch;
    RefCounterHolder<ProcessingFiltersList<GPSPoint>> chain(new ProcessingFiltersList<GPSPoint>);
    {
        // The local pointer ends with the block and the watch is weak, so from there on the chain
        // alone keeps the filter alive.
        auto* f = new RemoveNearFilter;
        watch = f;
        chain->append(f);
        chain->append(new PlavouciPrumerFilter);
    }
    ASSERT_TRUE(watch);
    auto first = chain->begin(), second = std::next(first);
    // Swaps the holders, not the filters: the watched object moves to second place and its count
    // must stay balanced, or it would not be freed with the chain below.
    std::swap(*first, *second);
    EXPECT_EQ(std::next(chain->begin())->get(), watch.get());
    chain.reset();
    EXPECT_FALSE(watch);
}

}  // namespace
