#pragma once

#include <memory>
#include <vector>

#include "core/archive.h"
#include "filters/filter_parameters.h"
#include "filters/invalidatable_cache.h"
#include "filters/matching_filter.h"
#include "filters/merging_filter.h"
#include "filters/parameter_dialog.h"

// Mixed into every filter the user can pick and edit: a Czech display name, an
// archive class name and archived parameters, cloning, a modeless parameter
// dialog, and the list of cached results to drop when the parameters change.
class ConfigInterface : public Archivable {
  public:
    // The filter family. The fixed underlying type lets any int32_t convert to it.
    enum Kind : int32_t { KindProcessing = 1, KindMatching = 2, KindMerging = 3 };

    ConfigInterface() = default;
    // A copy of the parameters is a new filter: no dialog, parent or caches.
    ConfigInterface(const ConfigInterface&) {}
    ConfigInterface& operator=(const ConfigInterface&) = delete;
    ~ConfigInterface() override;

    virtual Kind filterKind() const = 0;
    virtual ProcessingFilter<GPSPoint>* cloneProcessingFilter() const { return nullptr; }
    virtual MatchingFilter<GPSPoint>* cloneMatchingFilter() const { return nullptr; }
    virtual MergingFilter<GPSPoint>* cloneMergingFilter() const { return nullptr; }
    virtual const char* displayName() const = 0;
    // The class's dialog (resource `dialogResource()`), owned by `parent()`,
    // not shown; null when no dialog factory is installed.
    virtual std::unique_ptr<ParameterDialog> createDialog() { return makeDialog(); }
    virtual void exchangeData(ParameterDialog& dialog, bool toDialog) = 0;

    // The dialog resource of the class (130, 134, ...).
    virtual int dialogResource() const = 0;

    // The parameters as the class declares them, in the order of the dialog's
    // rows; none for a class that declares no list.
    virtual const std::vector<ParameterDeclaration>& parameterDeclarations() const;
    // The parameters whose values no dialog could have produced (a project
    // may hold them; they are kept as they are).
    virtual std::vector<OutOfRangeParameter> parametersOutOfRange() const { return {}; }

    void showConfiguration(RedrawTarget* parentWindow);
    void configurationChanged();
    void setCaches(ListOfInvalidatableCaches* list) { caches_.set(list); }
    RefCounterHolder<ListOfInvalidatableCaches> caches() const { return caches_; }

    ParameterDialog* dialog() const { return dialog_.get(); }
    RedrawTarget* parent() const { return parent_; }

    // The filter object this interface belongs to, by its family base.
    Filter* asFilter();

  protected:
    std::unique_ptr<ParameterDialog> makeDialog() {
        ParameterDialogFactory* factory = parameterDialogFactory();
        return factory != nullptr ? factory->createDialog(dialogResource(), *this, parent_)
                                  : nullptr;
    }

  private:
    std::unique_ptr<ParameterDialog> dialog_;
    RedrawTarget* parent_ = nullptr;
    RefCounterHolder<ListOfInvalidatableCaches> caches_;
};

// The configuration interface of a filter in a chain or block, or null.
inline ConfigInterface* configOf(Filter* filter) {
    return dynamic_cast<ConfigInterface*>(filter);
}
