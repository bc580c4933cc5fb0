#pragma once

// CTrackSelectDialog: the modal choice of one or more loaded tracks.

#include <string>
#include <vector>

#include "ui/base_dialog.h"

// "Výběr křivky": a modal choice of tracks, several at once.
class CTrackSelectDialog : public CBaseDialog {
    Q_OBJECT
  public:
    // The description of dialog resource 143.
    static const DialogTemplate& dialogTemplate();

    enum { ListId = 1008 };

    // `rows` top first.
    CTrackSelectDialog(const std::vector<std::string>& rows, QWidget* owner);
    // Texts of the rows selected at confirmation, in row order.
    const std::vector<std::string>& chosen() const { return chosen_; }

  protected:
    void onListDoubleClick(int id, int row) override;
    void onOk() override;

  private:
    std::vector<std::string> chosen_;
};
