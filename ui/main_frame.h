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
class DataToDisplayManager;
class CMainFrame;

// Menu command ids of the main frame.
enum MainCommand {
    CommandSaveProject = 57603,
    CommandLoadProject = 32783,
    CommandExit = 57665,
    CommandFit = 32774,
    CommandFitProportional = 32781,
};
// The frame's two timers: refresh everything, or only repaint.
constexpr int kRefreshTimer = 1234;
constexpr int kRepaintTimer = 1235;
constexpr int kTimerPeriodMs = 1000;

// The caption text for the point under the mouse in `mode`; with a mark in
// mode 0 also the distance to it and its components. Empty for an unknown mode.
QString positionCaption(int mode, const GPSPoint& point, const std::optional<GPSPoint>& mark);

// The view inside the main frame: paints the display manager, pans and zooms
// with mouse drags (left: pan, right: stretch each axis, both: zoom evenly),
// shows the position under the mouse in the frame's caption and sets ('L')
// or clears ('C') the marked point.
class CChildView : public QWidget {
    Q_OBJECT
  public:
    explicit CChildView(CMainFrame& frame);

    void selectMode(int mode);
    void fit(bool keepProportions);
    // Window position to one measured upward from the bottom edge.
    QPointF toBottomUp(QPoint p) const;
    // Paints at once.
    void repaintNow();
    // How many times the view was painted (for checks of delayed repainting).
    int paintCount() const { return paintCount_; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    DataToDisplayManager* manager() const;

    CMainFrame& frame_;
    QPoint panFrom_;
    QPoint zoomFrom_;
    int paintCount_ = 0;
};

// The main window "Pathweave": menu, the view, and the timers that delay
// refreshing and repainting until one second after the last change.
class CMainFrame : public QMainWindow {
    Q_OBJECT
  public:
    explicit CMainFrame(ApplicationModel& model);
    ~CMainFrame() override;

    ApplicationModel& model() const { return model_; }
    CChildView& view() const { return *view_; }
    CommandMenu& menu() const { return *menu_; }
    const WindowTimers& timers() const { return timers_; }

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
};
