#pragma once

#include <QMainWindow>
#include <QPoint>
#include <QWidget>
#include <memory>
#include <optional>

#include "core/gps_point.h"
#include "ui/command_menu.h"
#include "ui/window_timers.h"

class ApplicationModel;
class QLabel;
class QMenu;
class DataToDisplayManager;
class CMainFrame;
class MapController;

// Menu command ids of the main frame.
enum MainCommand {
    CommandSaveProject = 57603,
    CommandLoadProject = 32783,
    CommandExit = 57665,
    CommandFit = 32774,
    CommandFitProportional = 32781,
    // View switches of the "&Zobrazení" menu.
    CommandShowLegend = 33401,
    CommandShowCorrespondences = 33402,
    CommandShowSpread = 33403,
};
// The frame's two timers: refresh everything, or only repaint.
constexpr int kRefreshTimer = 1234;
constexpr int kRepaintTimer = 1235;
constexpr int kTimerPeriodMs = 1000;

// The view inside the main frame: paints the display manager with its axes
// and legend, pans and zooms with mouse drags (left: pan, right: stretch each
// axis, both: zoom evenly), shows the position under the mouse in the frame's
// status bar and sets ('L') or clears ('C') the marked point.
class CChildView : public QWidget {
    Q_OBJECT
  public:
    explicit CChildView(CMainFrame& frame);

    void selectMode(int mode);
    void fit(bool keepProportions);
    // Where the data are drawn, inside the axes' margins.
    QRect plotRect() const;
    // Window position to one in the plot area measured upward from its bottom edge.
    QPointF toBottomUp(QPoint p) const;
    // Paints at once.
    void repaintNow();
    // How many times the view was painted (for checks of delayed repainting).
    int paintCount() const { return paintCount_; }

  signals:
    // After each picture: what painting computed (points, lengths) can be shown.
    void painted();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void leaveEvent(QEvent* event) override;

  private:
    DataToDisplayManager* manager() const;

    CMainFrame& frame_;
    // The plot area of the last picture; none before the first.
    QRect plot_;
    QPoint panFrom_;
    QPoint zoomFrom_;
    int paintCount_ = 0;
};

// The main window "Pathweave": menu, the view, the status bar, and the
// timers that delay refreshing and repainting until one second after the
// last change.
class CMainFrame : public QMainWindow {
    Q_OBJECT
  public:
    explicit CMainFrame(ApplicationModel& model);
    ~CMainFrame() override;

    ApplicationModel& model() const { return model_; }
    CChildView& view() const { return *view_; }
    CommandMenu& menu() const { return *menu_; }
    const WindowTimers& timers() const { return timers_; }
    MapController& map() const { return *map_; }

    // The status bar's readout of the position under the mouse.
    QLabel* positionLabel() const { return position_; }
    // Puts a widget at the right of the status bar (progress, states).
    void addStatusWidget(QWidget* widget, int stretch = 0);
    // The "&Okna" menu, where the tool windows are reopened.
    QMenu* windowsMenu() const { return windowsMenu_; }
    // Shows a project's name in the title ("Pathweave" without one).
    void showProjectName(const QString& projectPath);
    // Checks the current mode in the menu and greys what it cannot do.
    void updateModeMenu();

    // Restart timer 1234 (refresh the outputs, then repaint) or 1235 (repaint).
    void scheduleRefresh();
    void scheduleRedraw();
    void onCommand(int id);
    void onTimer(int id);

  protected:
    void focusInEvent(QFocusEvent* event) override;

  private:
    void saveProject();
    void loadProject();

    ApplicationModel& model_;
    CChildView* view_ = nullptr;
    std::unique_ptr<CommandMenu> menu_;
    WindowTimers timers_;
    QLabel* position_ = nullptr;
    QMenu* windowsMenu_ = nullptr;
    MapController* map_ = nullptr;
};
