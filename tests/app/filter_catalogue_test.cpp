/*
 * Checks a freshly built filter catalogue: the order, names, kinds and default parameters of its
 * prototypes, the lookup by kind, and that clones and destruction behave. Each test builds its own
 * catalogue, so no state passes between them. Prototypes are addressed by position throughout,
 * which makes the fixed order the basis of the other checks: a prototype inserted in the middle
 * shifts each index after it.
 */
#include "app/filter_catalogue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "filters/clip_start.h"
#include "filters/plavouci_prumer.h"
#include "filters/remove_near.h"
#include "filters/remove_stairs.h"
#include "filters/save_gps_segment.h"
#include "filters/smothen.h"
#include "filters/subdivide.h"
#include "matching/default_merge.h"
#include "matching/deformation_matching.h"
#include "matching/positional_matching.h"
#include "matching/robust_merge.h"

namespace {

// Gives access to the parameter fields of the concrete filter behind a catalogue position. The
// reference is to the prototype itself, not to a copy, so a write through it would change what
// later clones start from.
template <class T>
T& as(ConfigInterface* prototype) {
    auto* typed = dynamic_cast<T*>(prototype);
    EXPECT_NE(typed, nullptr);
    return *typed;
}

TEST(FilterCatalogueTest, PrototypesInFixedOrder) {
    FilterCatalogue catalogue;
    struct Row {
        const char* className;
        const char* displayName;
        int kind;
    };
    // The row number is the catalogue position. Kinds 1, 2 and 3 are the processing, matching and
    // merging filters; the last four rows alternate between 2 and 3, so the kinds do not form
    // contiguous blocks.
    const Row expected[] = {
        {"ConfRemoveStairsFilter", "Odstranění schodů", 1},
        {"ConfSubdivideFilter", "Zjemňování", 1},
        {"ClipStartFilter", "Oříznutí začátku", 1},
        {"ConfPlavouciPrumerFilter", "Plovoucí průmer", 1},
        {"ConfRemoveNearFilter", "Odstranění blizkých bodů", 1},
        {"ConfSmothenFilter", "Vyhlazení", 1},
        {"ConfSaveGPSSegmentFilter", "Uložení", 1},
        {"ConfDeformationMatchingFilter", "Deformační přiřazování", 2},
        {"ConfDefaultMergeFilter", "Standardní slučování", 3},
        {"ConfPositionalMatchingFilter", "Polohové přiřazování", 2},
        {"ConfRobustMergeFilter", "Robustní slučování", 3},
    };
    const auto& prototypes = catalogue.prototypes();
    // Must stop the test on a mismatch, because the loop below indexes expected with positions
    // taken from prototypes.
    ASSERT_EQ(prototypes.size(), std::size(expected));
    for (size_t i = 0; i < prototypes.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_STREQ(prototypes[i]->className(), expected[i].className);
        EXPECT_STREQ(prototypes[i]->displayName(), expected[i].displayName);
        EXPECT_EQ(prototypes[i]->filterKind(), expected[i].kind);
        EXPECT_EQ(prototypes[i]->dialog(), nullptr);
        EXPECT_FALSE(prototypes[i]->caches());
    }
}

TEST(FilterCatalogueTest, DefaultParameters) {
    FilterCatalogue catalogue;
    const auto& p = catalogue.prototypes();
    ASSERT_EQ(p.size(), 11u);
    EXPECT_EQ(as<ConfRemoveStairsFilter>(p[0]).maxStair, 4.0f);
    EXPECT_EQ(as<ConfSubdivideFilter>(p[1]).step, 10.0f);
    // The one prototype whose className() lacks the prefix of its C++ type: "ClipStartFilter" for
    // ConfClipStartFilter.
    auto& clip = as<ConfClipStartFilter>(p[2]);
    EXPECT_EQ(clip.maxDistance, 10.0f);
    EXPECT_EQ(clip.minRunLength, 5);
    EXPECT_EQ(clip.skipCount, 4);
    EXPECT_EQ(clip.initialLength, 50);
    EXPECT_EQ(as<ConfPlavouciPrumerFilter>(p[3]).halfWindow, 10);
    EXPECT_EQ(as<ConfRemoveNearFilter>(p[4]).minDistance, 10.0f);
    EXPECT_EQ(as<ConfSmothenFilter>(p[5]).maxDistance, 10.0f);
    auto& save = as<ConfSaveGPSSegmentFilter>(p[6]);
    EXPECT_EQ(save.fileName, "");
    EXPECT_TRUE(save.usePathOnly);
    auto& match = as<ConfDeformationMatchingFilter>(p[7]);
    EXPECT_EQ(match.ACP, 40.0f);
    EXPECT_EQ(match.ZCP, 70.0f);
    EXPECT_EQ(match.TP, 200.0f);
    // The f suffix matters here: 0.1 has no exact binary form, so a float field holding 0.1f would
    // not equal the double 0.1.
    EXPECT_EQ(match.MPT, 0.1f);
    EXPECT_EQ(match.Ks, 10.0f);
    EXPECT_EQ(match.Cs, 0.8f);
    EXPECT_EQ(match.maxChange, 600.0f);
    auto& merge = as<ConfDefaultMergeFilter>(p[8]);
    EXPECT_EQ(merge.deviationD, 0.0f);
    EXPECT_EQ(merge.dampingD, 7.0f);
    EXPECT_EQ(merge.minTracksD, 6);
    EXPECT_EQ(merge.deviationS, 0.0f);
    EXPECT_EQ(merge.dampingS, 7.0f);
    EXPECT_EQ(merge.minTracksS, 6);
    auto& positional = as<ConfPositionalMatchingFilter>(p[9]);
    EXPECT_EQ(positional.gate, 25.0f);
    EXPECT_EQ(positional.sigma, 4.0f);
    EXPECT_EQ(positional.useTimes, 1);
    EXPECT_EQ(positional.detectReversed, 1);
    auto& robustMerge = as<ConfRobustMergeFilter>(p[10]);
    EXPECT_EQ(robustMerge.gate, 25.0f);
    EXPECT_EQ(robustMerge.passes, 2);
    EXPECT_EQ(robustMerge.mergeAltitude, 1);
}

TEST(FilterCatalogueTest, PrototypesOfKindKeepCatalogueOrder) {
    FilterCatalogue catalogue;
    const auto& all = catalogue.prototypes();
    // Positions 0 to 6; the end of the range, position 7, is the first matching filter.
    std::vector<ConfigInterface*> processing(all.begin(), all.begin() + 7);
    EXPECT_EQ(catalogue.prototypesOfKind(ConfigInterface::KindProcessing), processing);
    EXPECT_EQ(catalogue.prototypesOfKind(ConfigInterface::KindMatching), (std::vector<ConfigInterface*>{all[7], all[9]}));
    EXPECT_EQ(catalogue.prototypesOfKind(ConfigInterface::KindMerging), (std::vector<ConfigInterface*>{all[8], all[10]}));
    // A value outside the three kinds gives an empty list, not an error.
    EXPECT_TRUE(catalogue.prototypesOfKind(static_cast<ConfigInterface::Kind>(4)).empty());
}

TEST(FilterCatalogueTest, EditingACloneLeavesThePrototype) {
    FilterCatalogue catalogue;
    ConfigInterface* prototype = catalogue.prototypes()[3];
    RefCounterHolder<ProcessingFilter<GPSPoint>> clone(prototype->cloneProcessingFilter());
    dynamic_cast<ConfPlavouciPrumerFilter&>(*clone).halfWindow = 3;
    EXPECT_EQ(as<ConfPlavouciPrumerFilter>(prototype).halfWindow, 10);
    // A second clone, taken after the first was edited, still has 10: the edit to 3 reached
    // neither the prototype nor its later clones.
    RefCounterHolder<ProcessingFilter<GPSPoint>> again(prototype->cloneProcessingFilter());
    EXPECT_EQ(dynamic_cast<ConfPlavouciPrumerFilter&>(*again).halfWindow, 10);
}

TEST(FilterCatalogueTest, DestroyEmptiesTheCatalogue) {
    FilterCatalogue catalogue;
    catalogue.destroy();
    EXPECT_TRUE(catalogue.prototypes().empty());
    catalogue.destroy();  // a second time finds nothing
}

}  // namespace
