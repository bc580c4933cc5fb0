#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/user_interface.h"
#include "ui/base_dialog.h"

class ApplicationModel;
class CListView;

// The description of dialog resource 131, 132, 138, 140, 142 or 143.
const DialogTemplate& toolDialogTemplate(int resourceId);

// "Aktivní filtry ...": one global chain, its filters in order, buttons to move,
// add and delete them; a double click opens a filter's parameters.
class CListOfFiltersDialog : public CBaseDialog {
    Q_OBJECT
  public:
    enum { ListId = 1004, UpId = 1005, DownId = 1006, AddId = 1007, DeleteId = 1008 };

    CListOfFiltersDialog(ApplicationModel& model, int chainIndex, QWidget* owner);

    int chainIndex() const { return chainIndex_; }
    void fill(const std::vector<std::string>& names);
    void updateButtons();
    CListView* list() const;

  protected:
    void onCommand(int id) override;
    void onListClick(int id, int row) override;
    void onListDoubleClick(int id, int row) override;
    void onCancel() override { hide(); }

  private:
    ApplicationModel& model_;
    int chainIndex_;
};

// "Výběr filtru": a modal choice among display names.
class CFilterSelectDialog : public CBaseDialog {
    Q_OBJECT
  public:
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

// "Výběr křivky": a modal choice of tracks, several at once.
class CTrackSelectDialog : public CBaseDialog {
    Q_OBJECT
  public:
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

// "Záznamy křivek": the loaded tracks with "Přidat", "Nastavit trasu", "Smazat".
class CListOfTracks : public CBaseDialog {
    Q_OBJECT
  public:
    enum { ListId = 1013, AddId = 1007, ConfigureId = 1016, DeleteId = 1008 };

    CListOfTracks(ApplicationModel& model, QWidget* owner);
    void fill(const std::vector<std::string>& labels);
    void updateButtons();
    CListView* list() const;

  protected:
    void onCommand(int id) override;
    void onListClick(int id, int row) override;
    void onListDoubleClick(int id, int row) override;
    void onCancel() override { hide(); }

  private:
    void configureSelected();
    ApplicationModel& model_;
};

// "Nastavení křivky": one track's colour, modal.
class CConfigureTrack : public CBaseDialog {
    Q_OBJECT
  public:
    enum { ChooseId = 1019, SwatchId = 1020 };

    CConfigureTrack(Colour colour, QWidget* owner);
    Colour colour() const { return colour_; }

  protected:
    void onCommand(int id) override;

  private:
    Colour colour_;
};

// "Konfigurace slučovacích bloků": the merging blocks, one shown in the controls.
class CMatchingConfig : public CBaseDialog {
    Q_OBJECT
  public:
    enum {
        BlockListId = 1032,
        AddBlockId = 1036,
        DeleteBlockId = 1037,
        NameId = 1033,
        MatchColourId = 1019,
        MatchSwatchId = 1040,
        MatchingFilterNameId = 1029,
        ChooseMatchingId = 1030,
        ConfigureMatchingId = 1031,
        PrimaryId = 1024,
        ChoosePrimaryId = 1026,
        SecondaryListId = 1025,
        AddSecondaryId = 1034,
        RemoveSecondaryId = 1035,
        MergedColourId = 1020,
        MergedSwatchId = 1042,
        MergingFilterNameId = 1038,
        ChooseMergingId = 1039,
        ConfigureMergingId = 1041,
        SaveResultId = 1049,
        RecomputeId = 1048
    };

    CMatchingConfig(ApplicationModel& model, QWidget* owner);

    int32_t selectedBlockId() const { return selectedBlockId_; }
    // Shows a block in the controls, or none.
    void showBlock(const std::optional<BlockView>& block);
    // Rows "%d:%s", top first.
    void fillBlockList(const std::vector<std::string>& labels);

  protected:
    void onCommand(int id) override;
    void onEditChanged(int id) override;
    void onListClick(int id, int row) override;
    void onCancel() override { hide(); }

  private:
    bool blockShown() const { return selectedBlockId_ != -1; }
    ApplicationModel& model_;
    int32_t selectedBlockId_ = -1;
};
