/*
 * Checks the configurable matching and merging filters from outside: identity and defaults, stored
 * parameter bytes, archive round trips, clones and the exchange of values with a parameter dialog.
 * A fake dialog, factory and window take the place of the user interface. showConfiguration
 * obtains the fake dialog through the installed factory; a test then casts what dialog() returns,
 * edits its value maps and calls configurationChanged to bring the values back into the filter.
 * The installed factory is shared state, so the Configurable fixture sets it before a test and
 * puts the previous one back afterwards.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "matching/default_merge.h"
#include "matching/deformation_matching.h"

namespace {

// A dialog that keeps its values by control id and can be told to fail validation.
class FakeDialog : public ParameterDialog {
  public:
    void show() override { ++shown; }
    void setInt(int id, int32_t v) override { ints[id] = v; }
    void setFloat(int id, float v) override { floats[id] = v; }
    void setText(int, const std::string&) override {}
    void setCheck(int, bool) override {}
    void refreshControls() override { ++refreshed; }
    // False makes configurationChanged keep the old parameters. The maps are untouched by this, so
    // a test can set `valid` again and repeat the call with the same values.
    bool readControls() override { return valid; }
    // at() throws for an id that was not set, so a filter asking for a wrong control fails the
    // test instead of quietly reading 0.
    int32_t intValue(int id) const override { return ints.at(id); }
    float floatValue(int id) const override { return floats.at(id); }
    std::string textValue(int) const override { return {}; }
    bool checkValue(int) const override { return false; }

    std::map<int, int32_t> ints;
    std::map<int, float> floats;
    bool valid = true;
    int shown = 0;
    int refreshed = 0;
};

class FakeFactory : public ParameterDialogFactory {
  public:
    std::unique_ptr<ParameterDialog> createDialog(int resourceId, ConfigInterface&,
                                                  RedrawTarget*) override {
        resources.push_back(resourceId);
        return std::make_unique<FakeDialog>();
    }
    std::vector<int> resources;
};

class FakeWindow : public RedrawTarget {
  public:
    void scheduleRedraw() override { ++redraws; }
    int redraws = 0;
};

// The installed pointer refers to a member of the fixture. TearDown has to take it out before the
// fixture is destroyed, or a later showConfiguration would reach a dead factory.
class Configurable : public ::testing::Test {
  protected:
    void SetUp() override { old = setParameterDialogFactory(&factory); }
    void TearDown() override { setParameterDialogFactory(old); }
    FakeFactory factory;
    ParameterDialogFactory* old = nullptr;
};

// Calls serialize directly rather than through serializeHolder, so the parameters stand without an
// object record around them. No class is registered, and the four bytes skipped belong to that
// case.
std::vector<uint8_t> bodyOf(Archivable& filter) {
    MemoryArchiveDataSource out;
    RefCounterHolder<ExtendedArchive> a(new ExtendedArchive);
    a->open(&out, false);
    filter.serialize(*a, 1);
    return std::vector<uint8_t>(out.data().begin() + 4, out.data().end());  // after the table
}

// Lays each word out low byte first whatever the host's byte order: 0x42200000 becomes 00 00 20
// 42.
std::vector<uint8_t> le32(std::initializer_list<uint32_t> words) {
    std::vector<uint8_t> out;
    for (uint32_t w : words)
        for (int b = 0; b < 4; ++b)
            out.push_back(static_cast<uint8_t>(w >> (8 * b)));
    return out;
}

TEST(ConfFilters, IdentityAndDefaults) {
    ConfDeformationMatchingFilter m;
    EXPECT_EQ(m.filterKind(), 2);
    EXPECT_STREQ(m.displayName(), "Deformační přiřazování");
    EXPECT_STREQ(m.className(), "ConfDeformationMatchingFilter");
    EXPECT_EQ(m.dialogResource(), 141);
    EXPECT_EQ(m.ACP, 40.0f);
    EXPECT_EQ(m.ZCP, 70.0f);
    EXPECT_EQ(m.TP, 200.0f);
    // The f suffix matters here: 0.1 as a double differs from the float nearest to it, and the
    // comparison would fail.
    EXPECT_EQ(m.MPT, 0.1f);
    EXPECT_EQ(m.Ks, 10.0f);
    EXPECT_EQ(m.Cs, 0.8f);
    EXPECT_EQ(m.maxChange, 600.0f);

    ConfDefaultMergeFilter g;
    EXPECT_EQ(g.filterKind(), 3);
    EXPECT_STREQ(g.displayName(), "Standardní slučování");
    EXPECT_STREQ(g.className(), "ConfDefaultMergeFilter");
    EXPECT_EQ(g.dialogResource(), 144);
    EXPECT_EQ(g.deviationD, 0.0f);
    EXPECT_EQ(g.dampingD, 7.0f);
    EXPECT_EQ(g.minTracksD, 6);
    EXPECT_EQ(g.deviationS, 0.0f);
    EXPECT_EQ(g.dampingS, 7.0f);
    EXPECT_EQ(g.minTracksS, 6);

    for (ConfigInterface* c : std::vector<ConfigInterface*>{&m, &g}) {
        EXPECT_EQ(c->version(), 1);
        EXPECT_TRUE(c->acceptsVersion(1));
        EXPECT_FALSE(c->acceptsVersion(0));
        EXPECT_FALSE(c->acceptsVersion(2));
        EXPECT_EQ(c->cloneProcessingFilter(), nullptr);
        // The cast goes sideways from ConfigInterface to the Filter base of the same object, so
        // asFilter has to return that very subobject and not just something non-null.
        EXPECT_EQ(c->asFilter(), dynamic_cast<Filter*>(c));
    }
    EXPECT_EQ(m.cloneMergingFilter(), nullptr);
    EXPECT_EQ(g.cloneMatchingFilter(), nullptr);
}

// Pins the stored layout: seven floats for matching, and for merging deviation, damping and track
// count, first for D and then for S. Reordering the fields in serialize would load existing
// archives into the wrong parameters.
TEST(ConfFilters, ParameterBodiesAreTheFourByteValuesInOrder) {
    ConfDeformationMatchingFilter m;
    // 40, 70, 200, 0.1f, 10, 0.8f, 600 as float bits.
    EXPECT_EQ(bodyOf(m), le32({0x42200000, 0x428C0000, 0x43480000, 0x3DCCCCCD, 0x41200000,
                               0x3F4CCCCD, 0x44160000}));
    ConfDefaultMergeFilter g;
    // The D and S defaults are equal, so changing just the S values shows which group comes last.
    // The count of -2 is written unclamped, as its two's complement bits.
    g.deviationS = 1.5f;
    g.minTracksS = -2;
    // 0, 7, 6, 1.5, 7, -2.
    EXPECT_EQ(bodyOf(g), le32({0x00000000, 0x40E00000, 6, 0x3FC00000, 0x40E00000, 0xFFFFFFFEu}));
}

TEST(ConfFilters, ArchiveRoundTripThroughPrototypes) {
    ConfDeformationMatchingFilter matchProto;
    ConfDefaultMergeFilter mergeProto;
    RefCounterHolder<ConfDeformationMatchingFilter> m(new ConfDeformationMatchingFilter);
    m->ACP = 1.25f;
    // Zero differs from the default of 600, which shows that it is stored as a value and not taken
    // for a missing one. minTracksD below does the same for an integer.
    m->maxChange = 0.0f;
    RefCounterHolder<ConfDefaultMergeFilter> g(new ConfDefaultMergeFilter);
    g->minTracksD = 0;
    g->dampingS = 3.5f;

    MemoryArchiveDataSource out;
    {
        RefCounterHolder<ExtendedArchive> a(new ExtendedArchive);
        a->registerClass(&matchProto);
        a->registerClass(&mergeProto);
        a->open(&out, false);
        a->serializeHolder(m);
        a->serializeHolder(g);
    }
    MemoryArchiveDataSource in(out.data());
    RefCounterHolder<ExtendedArchive> a(new ExtendedArchive);
    a->registerClass(&matchProto);
    a->registerClass(&mergeProto);
    a->open(&in, true);
    // Both holders start empty, so loading has to create the objects, with the registered
    // prototypes supplying their classes.
    RefCounterHolder<ConfDeformationMatchingFilter> m2;
    RefCounterHolder<ConfDefaultMergeFilter> g2;
    a->serializeHolder(m2);
    a->serializeHolder(g2);
    ConfDeformationMatchingFilter* mr = m2.get();
    ConfDefaultMergeFilter* gr = g2.get();
    ASSERT_NE(mr, nullptr);
    ASSERT_NE(gr, nullptr);
    EXPECT_NE(mr, &matchProto);
    EXPECT_EQ(mr->ACP, 1.25f);
    EXPECT_EQ(mr->maxChange, 0.0f);
    EXPECT_EQ(mr->ZCP, 70.0f);
    EXPECT_EQ(gr->minTracksD, 0);
    EXPECT_EQ(gr->dampingS, 3.5f);
    EXPECT_EQ(gr->minTracksS, 6);
    EXPECT_EQ(matchProto.ACP, 40.0f);  // the prototype is not touched
}

TEST_F(Configurable, ClonesCarryParametersButNoDialogParentOrCaches) {
    FakeWindow window;
    ConfDeformationMatchingFilter m;
    m.TP = 5.0f;
    m.setCaches(new ListOfInvalidatableCaches);
    // Showing the configuration gives the original a dialog and a parent; without this and the
    // caches set above, the checks for their absence in the clone would prove nothing.
    m.showConfiguration(&window);
    ASSERT_NE(m.dialog(), nullptr);
    ConfDefaultMergeFilter g;
    g.minTracksS = 1;
    g.setCaches(new ListOfInvalidatableCaches);
    g.showConfiguration(&window);
    EXPECT_EQ(factory.resources, (std::vector<int>{141, 144}));

    RefCounterHolder<MatchingFilter<GPSPoint>> mClone(m.cloneMatchingFilter());
    auto* mc = dynamic_cast<ConfDeformationMatchingFilter*>(mClone.get());
    ASSERT_NE(mc, nullptr);
    EXPECT_EQ(mc->TP, 5.0f);
    EXPECT_EQ(mc->dialog(), nullptr);
    EXPECT_EQ(mc->parent(), nullptr);
    EXPECT_TRUE(mc->caches().empty());
    mc->TP = 6.0f;
    EXPECT_EQ(m.TP, 5.0f);

    RefCounterHolder<MergingFilter<GPSPoint>> gClone(g.cloneMergingFilter());
    auto* gc = dynamic_cast<ConfDefaultMergeFilter*>(gClone.get());
    ASSERT_NE(gc, nullptr);
    EXPECT_EQ(gc->minTracksS, 1);
    EXPECT_EQ(gc->dialog(), nullptr);
    EXPECT_EQ(gc->parent(), nullptr);
    EXPECT_TRUE(gc->caches().empty());

    // create is the same clone, seen as an Archivable.
    Archivable* made = m.create();
    auto* mm = dynamic_cast<ConfDeformationMatchingFilter*>(made);
    ASSERT_NE(mm, nullptr);
    EXPECT_EQ(mm->TP, 5.0f);
    EXPECT_EQ(mm->dialog(), nullptr);
    // create hands out a bare pointer with no holder, so the object goes back through
    // destroyObject, after which `mm` dangles too. The next call shows that null is accepted.
    m.destroyObject(made);
    m.destroyObject(nullptr);
}

TEST_F(Configurable, DialogExchange) {
    FakeWindow window;
    ConfDeformationMatchingFilter m;
    m.showConfiguration(&window);
    auto* d = dynamic_cast<FakeDialog*>(m.dialog());
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->shown, 1);
    EXPECT_EQ(d->refreshed, 1);
    // Control ids don't follow the field or archive order: 1023 is Cs and 1027 is MPT, for
    // instance. The whole map is compared, so an extra or absent control fails as well.
    EXPECT_EQ(d->floats, (std::map<int, float>{{1022, 40.0f},
                                               {1023, 0.8f},
                                               {1024, 70.0f},
                                               {1025, 200.0f},
                                               {1026, 10.0f},
                                               {1027, 0.1f},
                                               {1041, 600.0f}}));
    // Seven different values, so two controls swapped on the way back can't go unnoticed.
    d->floats = {{1022, 1}, {1023, 2}, {1024, 3}, {1025, 4}, {1026, 5}, {1027, 6}, {1041, 7}};
    d->valid = false;
    m.configurationChanged();  // validation failed: parameters kept
    EXPECT_EQ(m.ACP, 40.0f);
    EXPECT_EQ(window.redraws, 1);
    d->valid = true;
    m.configurationChanged();
    EXPECT_EQ(m.ACP, 1.0f);
    EXPECT_EQ(m.Cs, 2.0f);
    EXPECT_EQ(m.ZCP, 3.0f);
    EXPECT_EQ(m.TP, 4.0f);
    EXPECT_EQ(m.Ks, 5.0f);
    EXPECT_EQ(m.MPT, 6.0f);
    EXPECT_EQ(m.maxChange, 7.0f);

    ConfDefaultMergeFilter g;
    g.showConfiguration(&window);
    auto* e = dynamic_cast<FakeDialog*>(g.dialog());
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->floats,
              (std::map<int, float>{{1042, 0.0f}, {1043, 0.0f}, {1044, 7.0f}, {1045, 7.0f}}));
    EXPECT_EQ(e->ints, (std::map<int, int32_t>{{1052, 6}, {1053, 6}}));
    // D and S alternate in the ids, and their defaults are equal, so the comparison above can't
    // tell them apart; these distinct values can.
    e->floats = {{1042, 1}, {1043, 2}, {1044, 3}, {1045, 4}};
    e->ints = {{1052, 5}, {1053, 6000}};
    e->valid = false;
    g.configurationChanged();
    EXPECT_EQ(g.deviationD, 0.0f);
    e->valid = true;
    g.configurationChanged();
    EXPECT_EQ(g.deviationD, 1.0f);
    EXPECT_EQ(g.deviationS, 2.0f);
    EXPECT_EQ(g.dampingD, 3.0f);
    EXPECT_EQ(g.dampingS, 4.0f);
    EXPECT_EQ(g.minTracksD, 5);
    EXPECT_EQ(g.minTracksS, 6000);
}

}  // namespace
