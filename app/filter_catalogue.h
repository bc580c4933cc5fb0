#pragma once

#include <set>
#include <string>
#include <vector>

#include "core/archive.h"
#include "filters/config_interface.h"

// The filters the user can choose: one prototype per configurable class with
// its default parameters, in a fixed order. The order is that of the filter
// choice dialog and of the class ids in project files.
class FilterCatalogue {
  public:
    FilterCatalogue();
    ~FilterCatalogue();
    FilterCatalogue(const FilterCatalogue&) = delete;
    FilterCatalogue& operator=(const FilterCatalogue&) = delete;

    // All prototypes in catalogue order; empty after `destroy`.
    const std::vector<ConfigInterface*>& prototypes() const { return prototypes_; }
    // The prototypes of one family (ConfigInterface::Kind), in catalogue order.
    std::vector<ConfigInterface*> prototypesOfKind(ConfigInterface::Kind kind) const;
    // Registers every prototype with `archive`, in catalogue order (ids 1 to 9
    // for the first nine).
    void registerWith(ExtendedArchive& archive) const;
    // Registers the first nine prototypes, then those of the later ones whose
    // class name is in `used`: a project that needs none of the later classes
    // gets the same class table as before they existed.
    void registerForWriting(ExtendedArchive& archive, const std::set<std::string>& used) const;
    // How many prototypes every project's class table lists.
    static constexpr size_t kAlwaysRegistered = 9;
    // Deletes the prototypes; the catalogue is empty afterwards.
    void destroy();

  private:
    std::vector<ConfigInterface*> prototypes_;
};
