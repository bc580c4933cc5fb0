#pragma once

// CConfigureTrack: the modal dialog that sets one track's colour.

#include "app/user_interface.h"
#include "ui/base_dialog.h"

// "Nastavení křivky": one track's colour, modal.
class CConfigureTrack : public CBaseDialog {
    Q_OBJECT
  public:
    // The description of dialog resource 140.
    static const DialogTemplate& dialogTemplate();

    enum { ChooseId = 1019, SwatchId = 1020 };

    CConfigureTrack(COLORREF colour, QWidget* owner);
    COLORREF colour() const { return colour_; }

  protected:
    void onCommand(int id) override;

  private:
    COLORREF colour_;
};
