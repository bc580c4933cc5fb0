#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>
#include <array>

#include "app/user_interface.h"

class ApplicationModel;
class CMainFrame;
class CListOfFiltersDialog;
class CListOfTracks;
class CMatchingConfig;
class CBaseDialog;
class QDockWidget;
class QWidget;

// The model's windows on Qt: the main frame's timers, the modal dialogs and
// the four modeless tool windows, each in a dock of the main window: they can
// be floated, moved, tabbed and closed, and the frame's "&Okna" menu opens
// them again.
class QtUserInterface : public UserInterface {
  public:
    QtUserInterface() = default;
    ~QtUserInterface() override;

    void setModel(ApplicationModel* model) { model_ = model; }
    void setFrame(CMainFrame* frame);

    void messageBox(const std::string& caption, const std::string& text) override;
    void showReport(const std::string& caption, const std::string& table) override;
    bool askYesNo(const std::string& caption, const std::string& text) override;
    void reportMissingFiles(const std::vector<std::string>& paths) override;
    bool allowSaveFilters(const std::vector<std::string>& targets) override;
    std::vector<std::string> openFiles(const std::string& defaultExtension,
                                       const std::string& filter, bool multiple) override;
    std::optional<std::string> saveFile(const std::string& defaultExtension,
                                        const std::string& filter) override;
    std::optional<COLORREF> chooseColour(COLORREF initial) override;
    std::optional<COLORREF> configureTrackColour(COLORREF initial) override;
    int chooseFilter(const std::vector<std::string>& names) override;
    std::vector<std::string> chooseTracks(const std::vector<std::string>& rows) override;

    void createToolDialog(ToolDialog dialog, const std::string& title) override;
    void showToolDialog(ToolDialog dialog) override;
    void destroyToolDialog(ToolDialog dialog) override;

    void fillChainList(ChainIndex chainIndex, const std::vector<std::string>& names) override;
    void fillTrackList(const std::vector<std::string>& labels) override;
    void fillBlockList(const std::vector<std::string>& labels) override;
    int32_t selectedBlockId() const override;
    void showBlock(const std::optional<BlockView>& block) override;

    void scheduleRefresh() override;
    void scheduleRedraw() override;

    // Docks the tool windows that were not placed yet: the blocks and the
    // track list tabbed at the right, the two chains tabbed below them (on a
    // screen too low for that, all four tabbed at the right).
    void placeToolWindows();
    // The geometry for the main window on first start: most of the screen.
    QRect mainWindowArea() const;
    // While held (at start-up), tool windows asked to show wait until released.
    void holdToolWindows(bool hold);

    CListOfFiltersDialog* chainDialog(ChainIndex chainIndex) const;
    CListOfTracks* trackListDialog() const;
    CMatchingConfig* blocksDialog() const;
    CBaseDialog* toolDialog(ToolDialog dialog) const;
    // The dock a tool window lives in.
    QDockWidget* toolDock(ToolDialog dialog) const;

  private:
    // Swallows a plain Escape in the tool window it watches.
    class EscapeKeeper : public QObject {
      protected:
        bool eventFilter(QObject* watched, QEvent* event) override;
    };

    QWidget* owner() const;
    void raiseFirstTabs();
    // "Najít soubor…" in the track list's context menu.
    void offerFindFile(CListOfTracks& window);

    ApplicationModel* model_ = nullptr;
    QPointer<CMainFrame> frame_;
    QPointer<CListOfFiltersDialog> matchingChain_;
    QPointer<CListOfFiltersDialog> mergingChain_;
    QPointer<CListOfTracks> trackList_;
    QPointer<CMatchingConfig> blocks_;
    std::array<QPointer<QDockWidget>, 4> docks_;
    std::array<bool, 4> placed_{};
    std::array<bool, 4> opened_{};
    std::array<bool, 4> showWanted_{};
    bool holdWindows_ = false;
    EscapeKeeper escapeKeeper_;
};
