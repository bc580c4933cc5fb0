/*
 * Holds one default-configured instance of each selectable filter class and hands these out by
 * family or registers them with an archive. The constructor fixes the order that the lookups and
 * both registrations follow, so a position in the list carries meaning. The pointers given out
 * stay owned here and are valid until the catalogue is destroyed.
 */
#include "app/filter_catalogue.h"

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
// A prototype is owned by the catalogue alone; the reference taken here keeps
// holders that meet it (archives, tests) from ever deleting it.
template <class T>
ConfigInterface* makePrototype() {
    T* prototype = new T;
    prototype->addRef();
    return prototype;
}
}  // namespace

FilterCatalogue::FilterCatalogue() {
    // Registration for writing counts from the front of this list. A class inserted before
    // ConfDefaultMergeFilter, now ninth, would push it out of the group that is always registered.
    prototypes_ = {
        makePrototype<ConfRemoveStairsFilter>(),    // maxStair 4
        makePrototype<ConfSubdivideFilter>(),       // step 10
        makePrototype<ConfClipStartFilter>(),       // 10, 5, 4, 50
        makePrototype<ConfPlavouciPrumerFilter>(),  // halfWindow 10
        makePrototype<ConfRemoveNearFilter>(),      // minDistance 10
        makePrototype<ConfSmothenFilter>(),         // maxDistance 10
        makePrototype<ConfSaveGPSSegmentFilter>(),  // no file name, path only
        makePrototype<ConfDeformationMatchingFilter>(),
        makePrototype<ConfDefaultMergeFilter>(),
        makePrototype<ConfPositionalMatchingFilter>(),
        makePrototype<ConfRobustMergeFilter>(),
    };
}

FilterCatalogue::~FilterCatalogue() {
    destroy();
}

void FilterCatalogue::destroy() {
    for (ConfigInterface* prototype : prototypes_) {
        // Filters are reference counted and go through release; a prototype for which asFilter
        // gives null is deleted by its own destroyObject.
        Filter* filter = prototype->asFilter();
        if (filter != nullptr)
            filter->release();  // drops the count to 0 and deletes it
        else
            prototype->destroyObject(prototype);
    }
    // Emptying the list makes a second call harmless, as when the destructor runs after an
    // explicit destroy.
    prototypes_.clear();
}

std::vector<ConfigInterface*> FilterCatalogue::prototypesOfKind(ConfigInterface::Kind kind) const {
    std::vector<ConfigInterface*> result;
    for (ConfigInterface* prototype : prototypes_)
        if (prototype->filterKind() == kind)
            result.push_back(prototype);
    return result;
}

void FilterCatalogue::registerWith(ExtendedArchive& archive) const {
    for (ConfigInterface* prototype : prototypes_)
        archive.registerClass(prototype);
}

void FilterCatalogue::registerForWriting(ExtendedArchive& archive,
                                         const std::set<std::string>& used) const {
    // The index test comes first, so names matter only from the tenth entry on. With only the
    // robust merge class in the set, the positional one is skipped and the robust one is
    // registered tenth, not eleventh.
    for (size_t k = 0; k < prototypes_.size(); ++k)
        if (k < kAlwaysRegistered || used.count(prototypes_[k]->className()) != 0)
            archive.registerClass(prototypes_[k]);
}
