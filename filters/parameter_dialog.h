#pragma once

#include <cstdint>
#include <memory>
#include <string>

// The seam between filters and the windows that edit them. A filter owns one
// parameter dialog, created on first use through a factory that the desktop
// program installs (none is installed in batch runs and tests, unless they
// install a fake). Values travel by control id in both directions.

class ConfigInterface;

// The window told to repaint after a parameter change (the main frame).
class RedrawTarget {
  public:
    virtual ~RedrawTarget() = default;
    virtual void scheduleRedraw() = 0;
};

class ParameterDialog {
  public:
    virtual ~ParameterDialog() = default;
    virtual void show() = 0;

    // Filter to dialog: set the dialog's variables; `refreshControls` then
    // shows them in the controls.
    virtual void setInt(int controlId, int32_t value) = 0;
    virtual void setFloat(int controlId, float value) = 0;
    virtual void setText(int controlId, const std::string& value) = 0;
    virtual void setCheck(int controlId, bool value) = 0;
    virtual void refreshControls() = 0;

    // Dialog to filter: read and validate every control into the variables.
    // On failure the dialog has told the user and the variables are not to be used.
    virtual bool readControls() = 0;
    virtual int32_t intValue(int controlId) const = 0;
    virtual float floatValue(int controlId) const = 0;
    virtual std::string textValue(int controlId) const = 0;
    virtual bool checkValue(int controlId) const = 0;
};

class ParameterDialogFactory {
  public:
    virtual ~ParameterDialogFactory() = default;
    // A modeless dialog for resource `resourceId`, owned by `parent`, not yet
    // shown; its edits call `filter.configurationChanged()`. May return null.
    virtual std::unique_ptr<ParameterDialog> createDialog(int resourceId, ConfigInterface& filter,
                                                          RedrawTarget* parent) = 0;
};

// Installs the factory (not owned) and returns the previous one.
ParameterDialogFactory* setParameterDialogFactory(ParameterDialogFactory* factory);
ParameterDialogFactory* parameterDialogFactory();
