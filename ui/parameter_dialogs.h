#pragma once

#include <QPointer>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "filters/filter_parameters.h"
#include "filters/parameter_dialog.h"
#include "ui/base_dialog.h"

class ConfigInterface;

// A parameter dialog: its controls, and the filter's parameters it exchanges
// and validates, in the filter's order. Without "Přepočítat" every change of
// a field applies at once.
struct ParameterDialogLayout {
    DialogTemplate dialog;
    std::vector<ParameterDeclaration> fields;  // in validation order
    int recomputeButton = 0;                   // "Přepočítat", 0 when none
};

// The dialog of `filter`'s class (resources 130, 134, 135, 136, 137, 141,
// 144, 145, 146, 150, 151): its rows follow the filter's parameter list, the
// labels are the dialog's own. Null for any other resource.
const ParameterDialogLayout* parameterDialogLayout(const ConfigInterface& filter);

// The window of one filter's parameters. Edits that apply on change call the
// filter's configurationChanged after every change of their text, except
// while the dialog itself fills or reads the fields. Closing only hides it.
class CParameterDialog : public CBaseDialog {
    Q_OBJECT

  public:
    CParameterDialog(const ParameterDialogLayout& layout, ConfigInterface* filter, QWidget* owner);

    void setInt(int id, int32_t value) { ints_[id] = value; }
    void setFloat(int id, float value) { floats_[id] = value; }
    void setText(int id, const std::string& value) { texts_[id] = QString::fromStdString(value); }
    void setCheck(int id, bool value) { checks_[id] = value; }
    int32_t intValue(int id) const;
    float floatValue(int id) const;
    std::string textValue(int id) const;
    bool checkValue(int id) const;

    ConfigInterface* filter() const { return filter_; }

  protected:
    void doDataExchange(DataExchange& dx) override;
    void onCommand(int id) override;
    void onEditChanged(int id) override;
    void onCheckClicked(int id) override;
    void onOk() override;
    void onCancel() override;

  private:
    void browseSegmentFile();

    const ParameterDialogLayout& layout_;
    ConfigInterface* filter_;  // back-pointer; the filter owns this dialog
    std::map<int, int32_t> ints_;
    std::map<int, float> floats_;
    std::map<int, QString> texts_;
    std::map<int, bool> checks_;
};

// What a filter owns as its dialog: the window, which it destroys with itself.
// Should the window have gone first (its owner window closed), the handle
// stays harmless: nothing is shown and reading fails.
class ParameterDialogHandle : public ParameterDialog {
  public:
    explicit ParameterDialogHandle(CParameterDialog* window) : window_(window) {}
    ~ParameterDialogHandle() override;

    void show() override;
    void setInt(int id, int32_t value) override;
    void setFloat(int id, float value) override;
    void setText(int id, const std::string& value) override;
    void setCheck(int id, bool value) override;
    void refreshControls() override;
    bool readControls() override;
    int32_t intValue(int id) const override;
    float floatValue(int id) const override;
    std::string textValue(int id) const override;
    bool checkValue(int id) const override;

    CParameterDialog* window() const { return window_.data(); }

  private:
    QPointer<CParameterDialog> window_;
};

// Makes the parameter dialogs of the desktop program, owned by `owner` (the main frame).
class QtParameterDialogFactory : public ParameterDialogFactory {
  public:
    explicit QtParameterDialogFactory(QWidget* owner = nullptr) : owner_(owner) {}
    void setOwner(QWidget* owner) { owner_ = owner; }

    std::unique_ptr<ParameterDialog> createDialog(int resourceId, ConfigInterface& filter,
                                                  RedrawTarget* parent) override;

  private:
    QPointer<QWidget> owner_;
};
