/*
 * Checks identity, cloning, dialog exchange and archiving of seven configurable filters. confCases
 * describes each filter as data, with its default and edited parameters both as dialog controls
 * and as archived bytes, so a test can push one form in and compare the other. Tests edit a filter
 * by showing its dialog, overwriting the fake dialog that FakeFactory remembers in last, and
 * calling configurationChanged. The dialog factory is global, so each test that sets one puts the
 * previous one back. Filters come as raw pointers and are put in a holder at once.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>

#include "filters/clip_start.h"
#include "filters/plavouci_prumer.h"
#include "filters/remove_near.h"
#include "filters/remove_stairs.h"
#include "filters/save_gps_segment.h"
#include "filters/smothen.h"
#include "filters/subdivide.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Little-endian bytes, built one by one (the element-wise copies keep GCC's
// bounds warning quiet).
Bytes i32(int32_t v) {
    Bytes b;
    // Going through unsigned keeps the shifts well defined for negative values: -1 gives four
    // bytes of ff, 10 gives 0a 00 00 00.
    uint32_t u = static_cast<uint32_t>(v);
    for (int k = 0; k < 4; ++k)
        b.push_back(static_cast<uint8_t>(u >> (8 * k)));
    return b;
}
Bytes f32(float v) {
    uint32_t u;
    // Takes the bit pattern, not the value: 10.0f is 0x41200000 and so gives 00 00 20 41.
    std::memcpy(&u, &v, 4);
    return i32(static_cast<int32_t>(u));
}
Bytes str(const std::string& s) {
    // The length counts the closing zero byte, so an empty string takes five bytes: 01 00 00 00
    // 00.
    Bytes b = i32(static_cast<int32_t>(s.size()) + 1);
    for (char ch : s)
        b.push_back(static_cast<uint8_t>(ch));
    b.push_back(0);
    return b;
}
Bytes cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts)
        for (uint8_t x : p)
            out.push_back(x);
    return out;
}

// The archived parameters of a filter: its body in a stream without classes.
Bytes bodyOf(ConfigInterface& filter) {
    MemoryArchiveDataSource out;
    RefCounterHolder<ExtendedArchive> archive(new ExtendedArchive);
    // No class is registered, so open writes just a zero count of four bytes; serialize then adds
    // the parameters alone, with no class id, position or version in front. The return below cuts
    // the count off.
    archive->open(&out, false);
    filter.serialize(*archive, 1);
    return Bytes(out.data().begin() + 4, out.data().end());
}

// A dialog that keeps the values it is given and hands back what a test set.
class FakeDialog : public ParameterDialog {
  public:
    void show() override { ++shown; }
    void setInt(int id, int32_t v) override { ints[id] = v; }
    void setFloat(int id, float v) override { floats[id] = v; }
    void setText(int id, const std::string& v) override { texts[id] = v; }
    void setCheck(int id, bool v) override { checks[id] = v; }
    void refreshControls() override { ++refreshed; }
    bool readControls() override {
        ++reads;
        return valid;
    }
    // at throws for an id without a value, so a filter that reads a wrong control id fails the
    // test.
    int32_t intValue(int id) const override { return ints.at(id); }
    float floatValue(int id) const override { return floats.at(id); }
    std::string textValue(int id) const override { return texts.at(id); }
    bool checkValue(int id) const override { return checks.at(id); }

    // Keyed by control id. Tests compare whole maps, so a control set by mistake fails as well as
    // a missing one.
    std::map<int, int32_t> ints;
    std::map<int, float> floats;
    std::map<int, std::string> texts;
    std::map<int, bool> checks;
    bool valid = true;
    int shown = 0, refreshed = 0, reads = 0;
};

class FakeFactory : public ParameterDialogFactory {
  public:
    std::unique_ptr<ParameterDialog> createDialog(int resourceId, ConfigInterface& filter,
                                                  RedrawTarget* parent) override {
        resources.push_back(resourceId);
        filters.push_back(&filter);
        parents.push_back(parent);
        auto dialog = std::make_unique<FakeDialog>();
        // Remembered before ownership passes to the filter. The pointer is valid just as long as
        // the filter keeps its dialog, and it changes when another dialog is made.
        last = dialog.get();
        return dialog;
    }
    std::vector<int> resources;
    std::vector<ConfigInterface*> filters;
    std::vector<RedrawTarget*> parents;
    FakeDialog* last = nullptr;
};

class FakeWindow : public RedrawTarget {
  public:
    void scheduleRedraw() override { ++redraws; }
    int redraws = 0;
};

class CountingCache : public InvalidatableCache {
  public:
    void invalidate() override { ++invalidations; }
    int invalidations = 0;
};

// One filter's expectations. defaults and shown are the same parameters in two forms, as are
// editedBody and edited.
struct ConfCase {
    const char* className;
    const char* displayName;
    int resource;
    // Each call gives a new filter without references; the caller has to put it in a holder.
    std::function<ConfigInterface*()> make;  // with the catalogue's defaults
    Bytes defaults;                          // their archived form
    FakeDialog shown;                        // the controls after showing the defaults
    FakeDialog edited;                       // controls the user changed
    Bytes editedBody;                        // the parameters after taking them over
};

FakeDialog controls(std::map<int, int32_t> ints, std::map<int, float> floats,
                    std::map<int, std::string> texts = {}, std::map<int, bool> checks = {}) {
    FakeDialog d;
    d.ints = std::move(ints);
    d.floats = std::move(floats);
    d.texts = std::move(texts);
    d.checks = std::move(checks);
    return d;
}

std::vector<ConfCase> confCases() {
    std::vector<ConfCase> cases;
    cases.push_back({"ConfRemoveStairsFilter", "Odstranění schodů", 145,
                     [] { return new ConfRemoveStairsFilter; }, f32(4.0f),
                     controls({}, {{1043, 4.0f}}), controls({}, {{1043, 0.5f}}), f32(0.5f)});
    cases.push_back({"ConfSubdivideFilter", "Zjemňování", 137,
                     [] { return new ConfSubdivideFilter; }, f32(10.0f),
                     controls({}, {{1009, 10.0f}}), controls({}, {{1009, 0.01f}}), f32(0.01f)});
    // Archived order differs from control order: the float of control 1002 comes first, then the
    // ints of 1001, 1000 and 1003. The edited values 2.5, 9, 7 and 99 all differ, so two swapped
    // fields would be noticed.
    cases.push_back({"ClipStartFilter", "Oříznutí začátku", 130,
                     [] { return new ConfClipStartFilter; },
                     cat({f32(10.0f), i32(5), i32(4), i32(50)}),
                     controls({{1000, 4}, {1001, 5}, {1003, 50}}, {{1002, 10.0f}}),
                     controls({{1000, 7}, {1001, 9}, {1003, 99}}, {{1002, 2.5f}}),
                     cat({f32(2.5f), i32(9), i32(7), i32(99)})});
    cases.push_back({"ConfPlavouciPrumerFilter", "Plovoucí průmer", 134,
                     [] { return new ConfPlavouciPrumerFilter; }, i32(10),
                     controls({{1010, 10}}, {}), controls({{1010, 12}}, {}), i32(12)});
    cases.push_back({"ConfRemoveNearFilter", "Odstranění blizkých bodů", 135,
                     [] { return new ConfRemoveNearFilter; }, f32(10.0f),
                     controls({}, {{1011, 10.0f}}), controls({}, {{1011, 3.25f}}), f32(3.25f)});
    // Control 1002 also occurs in the clip start dialog; ids need to be unique just within one
    // dialog.
    cases.push_back({"ConfSmothenFilter", "Vyhlazení", 136, [] { return new ConfSmothenFilter; },
                     f32(10.0f), controls({}, {{1002, 10.0f}}), controls({}, {{1002, 0.1f}}),
                     f32(0.1f)});
    // The text is followed by a one-byte flag, so the defaults take 5 + 1 = 6 bytes and the edited
    // form, with a path of 15 characters, 4 + 16 + 1 = 21.
    cases.push_back({"ConfSaveGPSSegmentFilter", "Uložení", 146,
                     [] { return new ConfSaveGPSSegmentFilter; }, cat({str(""), Bytes{1}}),
                     controls({}, {}, {{1045, ""}}, {{1047, true}}),
                     controls({}, {}, {{1045, "/data/out/x.seg"}}, {{1047, false}}),
                     cat({str("/data/out/x.seg"), Bytes{0}})});
    return cases;
}

// Casts from the configuration side to the filter side of the same object, since the holder needs
// the filter type. The result is the first counted reference of a fresh filter; an object that is
// no processing filter would give an empty holder.
RefCounterHolder<ProcessingFilter<GPSPoint>> holderOf(ConfigInterface* c) {
    return RefCounterHolder<ProcessingFilter<GPSPoint>>(
        dynamic_cast<ProcessingFilter<GPSPoint>*>(c));
}

// ---------------------------------------------------------------- identity

TEST(ConfFilters, NamesTagsFamilyVersionAndDefaults) {
    for (ConfCase& c : confCases()) {
        SCOPED_TRACE(c.className);
        ConfigInterface* filter = c.make();
        auto keep = holderOf(filter);
        ASSERT_TRUE(keep);
        EXPECT_STREQ(filter->className(), c.className);
        EXPECT_STREQ(filter->displayName(), c.displayName);
        EXPECT_EQ(filter->filterKind(), ConfigInterface::KindProcessing);
        EXPECT_EQ(filter->dialogResource(), c.resource);
        EXPECT_EQ(filter->version(), 1);
        EXPECT_TRUE(filter->acceptsVersion(1));
        for (int v : {0, 2, -1})
            EXPECT_FALSE(filter->acceptsVersion(v));
        // A processing filter has to refuse the two other kinds of clone with null.
        EXPECT_EQ(filter->cloneMatchingFilter(), nullptr);
        EXPECT_EQ(filter->cloneMergingFilter(), nullptr);
        EXPECT_EQ(bodyOf(*filter), c.defaults);
        EXPECT_EQ(filter->asFilter(), keep.get());
    }
}

// ---------------------------------------------------------------- cloning

TEST(ConfFilters, ClonesCarryParametersButNoDialogParentOrCaches) {
    FakeFactory factory;
    ParameterDialogFactory* previous = setParameterDialogFactory(&factory);
    FakeWindow window;
    for (ConfCase& c : confCases()) {
        SCOPED_TRACE(c.className);
        ConfigInterface* original = c.make();
        auto keepOriginal = holderOf(original);
        RefCounterHolder<ListOfInvalidatableCaches> list(new ListOfInvalidatableCaches);
        original->setCaches(list.get());
        // Showing makes the dialog that factory.last then points to, so it has to come before the
        // controls are overwritten; configurationChanged reads them back.
        original->showConfiguration(&window);
        *factory.last = c.edited;
        original->configurationChanged();
        ASSERT_EQ(bodyOf(*original), c.editedBody);

        ProcessingFilter<GPSPoint>* clone = original->cloneProcessingFilter();
        auto keepClone = RefCounterHolder<ProcessingFilter<GPSPoint>>(clone);
        ConfigInterface* cc = configOf(clone);
        ASSERT_NE(cc, nullptr);
        EXPECT_STREQ(cc->className(), c.className);
        EXPECT_EQ(bodyOf(*cc), c.editedBody);
        EXPECT_EQ(cc->dialog(), nullptr);
        EXPECT_EQ(cc->parent(), nullptr);
        EXPECT_FALSE(cc->caches());
        // keepClone is the only reference, so cloning itself must leave the count at zero.
        EXPECT_EQ(clone->refCount, 1);

        // Editing the clone leaves the original as it was.
        cc->showConfiguration(&window);
        *factory.last = c.shown;
        // The clone's own dialog is the newest one now. shown holds the defaults, so the clone
        // goes back to them while the original stays edited.
        cc->configurationChanged();
        EXPECT_EQ(bodyOf(*cc), c.defaults);
        EXPECT_EQ(bodyOf(*original), c.editedBody);

        // `create` is the archive's way of cloning; `destroyObject` undoes it.
        Archivable* created = original->create();
        auto* ci = dynamic_cast<ConfigInterface*>(created);
        ASSERT_NE(ci, nullptr);
        EXPECT_EQ(bodyOf(*ci), c.editedBody);
        EXPECT_EQ(ci->dialog(), nullptr);
        EXPECT_FALSE(ci->caches());
        // The created object never got a holder, so destroyObject must free it; null is accepted
        // as well.
        original->destroyObject(created);
        original->destroyObject(nullptr);
    }
    setParameterDialogFactory(previous);
}

// ---------------------------------------------------------------- dialogs

TEST(ConfFilters, DialogExchangesEveryParameterByControlId) {
    FakeFactory factory;
    ParameterDialogFactory* previous = setParameterDialogFactory(&factory);
    for (ConfCase& c : confCases()) {
        SCOPED_TRACE(c.className);
        FakeWindow window;
        ConfigInterface* filter = c.make();
        auto keep = holderOf(filter);
        RefCounterHolder<CountingCache> cache(new CountingCache);
        RefCounterHolder<ListOfInvalidatableCaches> list(new ListOfInvalidatableCaches);
        list->add(cache.get());
        filter->setCaches(list.get());

        filter->showConfiguration(&window);
        ASSERT_EQ(factory.resources.back(), c.resource);
        EXPECT_EQ(factory.filters.back(), filter);
        EXPECT_EQ(factory.parents.back(), &window);
        // The filter owns this dialog for the rest of the loop body, so the pointer stays usable
        // through all steps below.
        FakeDialog* dialog = factory.last;
        EXPECT_EQ(filter->dialog(), dialog);
        EXPECT_EQ(dialog->ints, c.shown.ints);
        EXPECT_EQ(dialog->floats, c.shown.floats);
        EXPECT_EQ(dialog->texts, c.shown.texts);
        EXPECT_EQ(dialog->checks, c.shown.checks);
        EXPECT_EQ(dialog->refreshed, 1);
        EXPECT_EQ(dialog->shown, 1);
        // Showing changes nothing.
        EXPECT_EQ(cache->invalidations, 0);
        EXPECT_EQ(window.redraws, 0);

        // A valid edit is taken over, invalidates and schedules a redraw.
        dialog->ints = c.edited.ints;
        // The maps are set one by one because assigning a whole FakeDialog would also reset its
        // shown, refreshed and reads counters.
        dialog->floats = c.edited.floats;
        dialog->texts = c.edited.texts;
        dialog->checks = c.edited.checks;
        filter->configurationChanged();
        EXPECT_EQ(bodyOf(*filter), c.editedBody);
        EXPECT_EQ(cache->invalidations, 1);
        EXPECT_EQ(window.redraws, 1);

        // Failed validation keeps the parameters but still invalidates and redraws.
        dialog->ints = c.shown.ints;
        dialog->floats = c.shown.floats;
        dialog->texts = c.shown.texts;
        dialog->checks = c.shown.checks;
        // The controls now hold the defaults again, so taking them over despite the failed check
        // would change the body.
        dialog->valid = false;
        filter->configurationChanged();
        EXPECT_EQ(bodyOf(*filter), c.editedBody);
        EXPECT_EQ(cache->invalidations, 2);
        EXPECT_EQ(window.redraws, 2);

        // The dialog is made once and shown again with the current parameters.
        size_t made = factory.resources.size();
        filter->showConfiguration(&window);
        EXPECT_EQ(factory.resources.size(), made);
        EXPECT_EQ(dialog->shown, 2);
        // The dialog still held the rejected defaults; showing it again has to bring back the
        // accepted values.
        EXPECT_EQ(dialog->ints, c.edited.ints);
        EXPECT_EQ(dialog->floats, c.edited.floats);
        EXPECT_EQ(dialog->texts, c.edited.texts);
        EXPECT_EQ(dialog->checks, c.edited.checks);
    }
    setParameterDialogFactory(previous);
}

TEST(ConfigInterface, CachesAreHeldStronglyAndReplaced) {
    RefCounterHolder<ProcessingFilter<GPSPoint>> keep(new ConfRemoveNearFilter);
    ConfigInterface* filter = configOf(keep.get());
    EXPECT_FALSE(filter->caches());
    // The new list has no strong owner until setCaches takes it; the weak holder only watches for
    // its end.
    WeakHolder<ListOfInvalidatableCaches> first(new ListOfInvalidatableCaches);
    filter->setCaches(first.get());
    EXPECT_EQ(filter->caches().get(), first.get());
    filter->setCaches(new ListOfInvalidatableCaches);
    EXPECT_FALSE(first) << "the replaced list must be released";
    filter->setCaches(nullptr);
    EXPECT_FALSE(filter->caches());

    // Never shown: no parent, so no redraw; the caches still go.
    FakeWindow window;
    RefCounterHolder<CountingCache> cache(new CountingCache);
    filter->setCaches(new ListOfInvalidatableCaches);
    filter->caches()->add(cache.get());
    filter->configurationChanged();
    EXPECT_EQ(cache->invalidations, 1);
    EXPECT_EQ(window.redraws, 0);
}

// ---------------------------------------------------------------- archiving

// Every filter goes through a project-style archive by reference and comes
// back as the same class with the same parameters; writing it again gives the
// same bytes.
TEST(ConfFilters, ArchiveRoundTripIsByteExact) {
    std::vector<ConfCase> cases = confCases();
    std::vector<RefCounterHolder<ProcessingFilter<GPSPoint>>> prototypes, filters;
    FakeFactory factory;
    ParameterDialogFactory* previous = setParameterDialogFactory(&factory);
    for (ConfCase& c : cases) {
        // Prototypes keep the defaults while filters are edited, so edited values after reading
        // can only come from the stream.
        prototypes.push_back(holderOf(c.make()));
        filters.push_back(holderOf(c.make()));
        ConfigInterface* f = configOf(filters.back().get());
        f->showConfiguration(nullptr);
        *factory.last = c.edited;
        f->configurationChanged();
    }
    setParameterDialogFactory(previous);

    auto write = [&](std::vector<RefCounterHolder<ProcessingFilter<GPSPoint>>>& objects) {
        MemoryArchiveDataSource out;
        RefCounterHolder<ExtendedArchive> archive(new ExtendedArchive);
        // Registered before open, since the class table is written there, and in the same order
        // for each write so that the bytes can match.
        for (auto& p : prototypes)
            archive->registerClass(configOf(p.get()));
        archive->open(&out, false);
        for (auto& o : objects) {
            Archivable* a = configOf(o.get());
            archive->serializeReference(a);
        }
        return out.data();
    };
    Bytes first = write(filters);

    // The stream's class table names the clip start filter without the prefix.
    std::string text(first.begin(), first.end());
    // The length 16 takes in the zero byte after the 15 letters; a plain C string would stop
    // before it.
    EXPECT_NE(text.find(std::string("ClipStartFilter\0", 16)), std::string::npos);
    EXPECT_EQ(text.find("ConfClipStartFilter"), std::string::npos);
    // Each body follows its class id, a 0 position and the version 1.
    for (ConfCase& c : cases) {
        // For the stairs filter this is i32 0, i32 1 and the float 0.5: 12 bytes. The class id in
        // front differs per filter, so the search leaves it out.
        Bytes tail = cat({i32(0), i32(1), c.editedBody});
        EXPECT_NE(std::search(first.begin(), first.end(), tail.begin(), tail.end()), first.end())
            << c.className;
    }

    MemoryArchiveDataSource in(first);
    RefCounterHolder<ExtendedArchive> archive(new ExtendedArchive);
    for (auto& p : prototypes)
        archive->registerClass(configOf(p.get()));
    archive->open(&in, true);
    std::vector<RefCounterHolder<ProcessingFilter<GPSPoint>>> back;
    // References come back in the order they were written, which is the order of cases.
    for (ConfCase& c : cases) {
        Archivable* a = nullptr;
        archive->serializeReference(a);
        ASSERT_NE(a, nullptr);
        auto* ci = dynamic_cast<ConfigInterface*>(a);
        ASSERT_NE(ci, nullptr);
        back.push_back(holderOf(ci));
        EXPECT_STREQ(ci->className(), c.className);
        EXPECT_EQ(bodyOf(*ci), c.editedBody);
        EXPECT_EQ(ci->dialog(), nullptr);
    }
    // Index 2 is the clip start case: its shorter archived name must still lead to the Conf class.
    EXPECT_NE(dynamic_cast<ConfClipStartFilter*>(back[2].get()), nullptr);
    EXPECT_EQ(write(back), first);
    // The prototypes are untouched by reading.
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(bodyOf(*configOf(prototypes[i].get())), cases[i].defaults);
}

// A body cut short fails the read; the half-read filter is destroyed (the
// leak checker of the sanitizer build sees it otherwise).
TEST(ConfFilters, TruncatedBodyFailsTheRead) {
    RefCounterHolder<ProcessingFilter<GPSPoint>> prototype(new ConfClipStartFilter);
    MemoryArchiveDataSource out;
    {
        RefCounterHolder<ExtendedArchive> archive(new ExtendedArchive);
        archive->registerClass(configOf(prototype.get()));
        archive->open(&out, false);
        Archivable* a = configOf(prototype.get());
        archive->serializeReference(a);
    }
    // The clip start body ends with the int 50 in four bytes; three are cut, so its read runs out
    // after one.
    Bytes cut(out.data().begin(), out.data().end() - 3);
    MemoryArchiveDataSource in(cut);
    RefCounterHolder<ExtendedArchive> archive(new ExtendedArchive);
    archive->registerClass(configOf(prototype.get()));
    archive->open(&in, true);
    Archivable* a = nullptr;
    EXPECT_THROW(archive->serializeReference(a), ArchiveError);
    // The pointer stays null, so the caller has nothing half-read to use or release.
    EXPECT_EQ(a, nullptr);
}

}  // namespace
