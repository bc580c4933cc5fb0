#pragma once

// CFilterSelectDialog: the modal choice of one filter kind from the catalogue.

#include <string>
#include <vector>

#include "ui/base_dialog.h"

// "Výběr filtru": a modal choice among display names.
class CFilterSelectDialog : public CBaseDialog {
    Q_OBJECT
  public:
    // The description of dialog resource 132.
    static const DialogTemplate& dialogTemplate();

    enum { ListId = 1008 };

    CFilterSelectDialog(const std::vector<std::string>& names, QWidget* owner);
    // The position confirmed, -1 when none (or cancelled).
    int selectedPosition() const { return selected_; }

  protected:
    void onListClick(int id, int row) override;
    void onListDoubleClick(int id, int row) override;
    void onOk() override;

  private:
    int selected_ = -1;
};
