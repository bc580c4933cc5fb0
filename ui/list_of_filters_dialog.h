#pragma once

// CListOfFiltersDialog: the window that edits one filter chain (the matching or the merging chain).

#include <string>
#include <vector>

#include "app/chain_index.h"
#include "ui/base_dialog.h"

class ApplicationModel;
class CListView;

// "Aktivní filtry ...": one global chain, its filters in order, buttons to move,
// add and delete them; a double click opens a filter's parameters.
class CListOfFiltersDialog : public CBaseDialog {
    Q_OBJECT
  public:
    // The description of dialog resource 131.
    static const DialogTemplate& dialogTemplate();

    enum { ListId = 1004, UpId = 1005, DownId = 1006, AddId = 1007, DeleteId = 1008 };

    CListOfFiltersDialog(ApplicationModel& model, ChainIndex chainIndex, QWidget* owner);

    ChainIndex chainIndex() const { return chainIndex_; }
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
    ChainIndex chainIndex_;
};
