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
class EvaluationStatus;
class MapController;
class ModelUndo;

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
    CommandNewProject = 57600,
    CommandSaveProjectAs = 57604,
    CommandUndo = 57643,
    CommandRedo = 57644,
    CommandFindFile = 33010,
    CommandZoomIn = 33011,
    CommandZoomOut = 33012,
    CommandKeyReference = 33013,
    CommandAbout = 57664,
    CommandRecentFirst = 57616,  // one id a recent project, kMaxRecent in a row
};
// The frame's two timers: refresh everything, or only repaint.
constexpr int kRefreshTimer = 1234;
constexpr int kRepaintTimer = 1235;
constexpr int kTimerPeriodMs = 1000;

// The view inside the main frame: paints the display manager with its axes
// and legend, pans and zooms with mouse drags (left: pan, right: stretch each
// axis about where the drag began, both: zoom evenly) and the wheel (about
// the cursor), shows the position under the mouse in the frame's status bar
// and sets ('L') or clears ('C') the marked point.
class CChildView : public QWidget {
    Q_OBJECT
  public:
    explicit CChildView(CMainFrame& frame);

    void selectMode(int mode);
    void fit(bool keepProportions);
    // Zooms both axes by `factor` about the middle of the plot (keys + and −).
    void zoomStep(double factor);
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
    void wheelEvent(QWheelEvent* event) override;

  private:
    DataToDisplayManager* manager() const;
    // Zooms about window position `at` and paints.
    void zoomAbout(QPoint at, double factor);
    // After a repaint that moved the plot area (from `before`), pans so that
    // the data under `at` stay there.
    void keepUnder(QPoint at, const QRect& before);

    CMainFrame& frame_;
    // The plot area of the last picture; none before the first.
    QRect plot_;
    QPoint panFrom_;
    QPoint zoomFrom_;
    QPoint stretchAnchor_;  // where the right button went down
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
    // The background evaluation with its progress and cancel in the status bar.
    EvaluationStatus& evaluation() const { return *evaluation_; }

    // The status bar's readout of the position under the mouse.
    QLabel* positionLabel() const { return position_; }
    // Puts a widget at the right of the status bar (progress, states).
    void addStatusWidget(QWidget* widget, int stretch = 0);
    // The "&Okna" menu, where the tool windows are reopened.
    QMenu* windowsMenu() const { return windowsMenu_; }
    // The title: the project's file name ("Bez názvu" for a new one), a '*'
    // while there are unsaved changes, then " – Pathweave".
    QString titleText() const;
    void updateTitle();
    ModelUndo& undo() const { return *undo_; }
    // Checks the current mode in the menu and greys what it cannot do.
    void updateModeMenu();

    // Restart timer 1234 (refresh the outputs, then repaint) or 1235 (repaint).
    void scheduleRefresh();
    void scheduleRedraw();
    void onCommand(int id);
    void onTimer(int id);

    // "Uložit": to the project's file, through "Uložit jako…" when it has none.
    bool saveProject();
    bool saveProjectAs();
    // With unsaved changes asks whether to save them; false when the user
    // cancels (or the save fails): the caller then stops.
    bool maybeSave();
    // Opens a project (asking about unsaved changes first) and remembers it.
    bool openProject(const QString& path);
    // Adds segment files as tracks, or opens the first project file among them.
    void openFiles(const QStringList& paths);
    // Window layout and view mode from the settings, and back.
    void restoreSettings();
    void saveSettings() const;
    QMenu* recentMenu() const { return recentMenu_; }

  protected:
    void focusInEvent(QFocusEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    void loadProject();
    void newProject();
    void findFile();
    void updateEditMenu();
    void updateRecentMenu();
    void rememberProject(const QString& path);
    void showKeyReference();
    void showAbout();

    ApplicationModel& model_;
    CChildView* view_ = nullptr;
    std::unique_ptr<CommandMenu> menu_;
    WindowTimers timers_;
    QLabel* position_ = nullptr;
    QMenu* windowsMenu_ = nullptr;
    MapController* map_ = nullptr;
    std::unique_ptr<ModelUndo> undo_;
    QMenu* recentMenu_ = nullptr;
    EvaluationStatus* evaluation_ = nullptr;
};

// The file kinds a drop onto the window takes: tracks (segment, GPX and TCX
// files) and projects, by suffix.
bool isTrackFile(const QString& path);
bool isProjectFile(const QString& path);
