#pragma once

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
    std::vector<ConfigInterface*> prototypesOfKind(int kind) const;
    // Registers every prototype with `archive`, in catalogue order (ids 1 to 9).
    void registerWith(ExtendedArchive& archive) const;
    // Deletes the prototypes; the catalogue is empty afterwards.
    void destroy();

  private:
    std::vector<ConfigInterface*> prototypes_;
};
