#pragma once

// CListOfTracks: the window listing the loaded tracks (recordings), to add, configure and delete
// them.

#include <string>
#include <vector>

#include "ui/base_dialog.h"

class ApplicationModel;
struct TrackRecord;
class CListView;

// "Záznamy křivek": the loaded tracks with "Přidat", "Nastavit trasu", "Smazat" and
// "Uložit jako GPX".
class CListOfTracks : public CBaseDialog {
    Q_OBJECT
  public:
    // The description of dialog resource 138.
    static const DialogTemplate& dialogTemplate();

    enum { ListId = 1013, AddId = 1007, ConfigureId = 1016, DeleteId = 1008, ExportGpxId = 1017 };

    CListOfTracks(ApplicationModel& model, QWidget* owner);
    void fill(const std::vector<std::string>& labels);
    void updateButtons();
    CListView* list() const;
    // "1234 bodů, 5.34 km" of a track once its output is computed, else empty.
    QString trackFacts(const TrackRecord& track) const;

  protected:
    void onCommand(int id) override;
    void onListClick(int id, int row) override;
    void onListDoubleClick(int id, int row) override;
    void onCancel() override { hide(); }

  private:
    void configureSelected();
    // "Uložit jako GPX": the selected track's merging-chain output.
    void exportSelected();
    ApplicationModel& model_;
};
