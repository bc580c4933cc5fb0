/*
 * Opens a filter's parameter dialog on first request, fills it from the filter and carries edits
 * back. An edit updates the filter first, then drops the dependent caches, then schedules a
 * redraw. Dialogs come from one program-wide factory.
 */
#include "filters/config_interface.h"

namespace {
ParameterDialogFactory*& factorySlot() {
    static ParameterDialogFactory* factory = nullptr;
    return factory;
}
}  // namespace

ParameterDialogFactory* setParameterDialogFactory(ParameterDialogFactory* factory) {
    ParameterDialogFactory* old = factorySlot();
    factorySlot() = factory;
    return old;
}

ParameterDialogFactory* parameterDialogFactory() {
    return factorySlot();
}

ConfigInterface::~ConfigInterface() {
    // The dialog goes first: its window may still refer to the filter's caches.
    dialog_.reset();
    caches_.reset();
}

void ConfigInterface::showConfiguration(RedrawTarget* parentWindow) {
    // Stored before the dialog is created, because makeDialog() hands parent_ to the factory.
    parent_ = parentWindow;
    if (!dialog_)
        dialog_ = createDialog();
    if (!dialog_)
        return;
    exchangeData(*dialog_, true);
    dialog_->show();
}

void ConfigInterface::configurationChanged() {
    if (dialog_)
        exchangeData(*dialog_, false);
    if (caches_)
        caches_->invalidateAll();
    if (parent_ != nullptr)
        parent_->scheduleRedraw();
}

const std::vector<ParameterDeclaration>& ConfigInterface::parameterDeclarations() const {
    static const std::vector<ParameterDeclaration> none;
    return none;
}

Filter* ConfigInterface::asFilter() {
    // A cast across to an unrelated base, so it gives null unless the object also derives from
    // Filter.
    return dynamic_cast<Filter*>(this);
}
