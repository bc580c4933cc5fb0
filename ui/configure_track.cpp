/*
 * Lets the user pick a colour and shows it in a swatch; the button and the swatch both open the
 * chooser, and other commands go to the base dialog.
 */
#include "ui/configure_track.h"

#include "ui/platform.h"

namespace {

using K = ControlKind;

DialogTemplate buildTemplate() {
    DialogTemplate configure;
    configure.resourceId = 140;
    configure.caption = "Nastavení křivky";
    configure.width = 89;
    configure.height = 95;
    configure.controls = {
        {kIdOk, K::DefaultButton, "Nastavit", 19, 58, 50, 14, 0},
        {kIdCancel, K::Button, "Zrušit", 19, 74, 50, 14, 0},
        {1019, K::Button, "Vybrat barvu", 7, 14, 50, 14, 0},
        {1020, K::Swatch, "", 62, 11, 20, 20, 0},
    };
    return configure;
}

}  // namespace

const DialogTemplate& CConfigureTrack::dialogTemplate() {
    // Built on the first call and then shared, so the returned reference stays valid.
    static const DialogTemplate t = buildTemplate();
    return t;
}

CConfigureTrack::CConfigureTrack(COLORREF colour, QWidget* owner)
    : CBaseDialog(dialogTemplate(), owner), colour_(colour) {
    swatch(SwatchId)->setColour(colour_);
}

void CConfigureTrack::onCommand(int id) {
    if (id == ChooseId || id == SwatchId) {
        // An empty result keeps the old colour. A chosen one is stored at once, before the dialog
        // is confirmed.
        if (std::optional<COLORREF> chosen = chooseColour(this, colour_)) {
            colour_ = *chosen;
            swatch(SwatchId)->setColour(colour_);
        }
        return;
    }
    CBaseDialog::onCommand(id);
}
