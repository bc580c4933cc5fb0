#pragma once

// CMatchingConfig: the window that edits the merging blocks: their tracks, filters and colours.

#include <optional>
#include <string>
#include <vector>

#include "app/user_interface.h"
#include "ui/base_dialog.h"

class ApplicationModel;

// "Konfigurace slučovacích bloků": the merging blocks, one shown in the controls.
class CMatchingConfig : public CBaseDialog {
    Q_OBJECT
  public:
    // The description of dialog resource 142.
    static const DialogTemplate& dialogTemplate();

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
        ReportId = 1050,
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
