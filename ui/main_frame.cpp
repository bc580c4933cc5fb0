/*
 * Runs the main window: CChildView paints the tracks and turns the mouse and keys into pans and
 * zooms, and CMainFrame holds the menus, timers, undo and project commands. Menu commands arrive
 * in onCommand, which calls the view or the model. Changes to be shown go through scheduleRefresh
 * or scheduleRedraw, whose timers fire once and end in repaintNow. The view and the menu read
 * their state from the model's display manager, which may be null. Actions that would drop the
 * current project ask maybeSave first and stop when it returns false.
 */
#include "ui/main_frame.h"

#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QStatusBar>
#include <QUrl>
#include <QWheelEvent>

#include "app/application_model.h"
#include "app/computation_guard.h"
#include "app/display_manager.h"
#include "core/text.h"
#include "ui/app_settings.h"
#include "ui/argument_bytes.h"
#include "ui/cdc_display_interface.h"
#include "ui/evaluation_status.h"
#include "ui/language.h"
#include "ui/list_view.h"
#include "ui/map/map_controller.h"
#include "ui/platform.h"
#include "ui/qt_user_interface.h"
#include "ui/tool_dialogs.h"
#include "ui/undo_commands.h"
#include "ui/view_painter.h"
#include "ui/view_texts.h"

namespace {

// Painting and fitting compute what they show; memory that runs out there
// ends that computation with one message, not the program with unsaved work.
ComputationGuard& viewGuard() {
    // One guard shared by mode changes, fitting, painting and the refresh timer.
    static ComputationGuard guard;
    return guard;
}

// True when painting now will have to run filters, matching or merging.
bool paintNeedsComputation(const DataToDisplayManager& dm) {
    // Computes nothing itself: it looks for shown items whose output buffer or cache holder is
    // still empty. The answer decides whether a wait cursor is worth showing.
    for (const TrackDisplayEntry& entry : dm.trackDisplays)
        if (entry.display && entry.display->display && !entry.display->display->outputBuffer)
            return true;
    for (const BlockDisplay& block : dm.blockDisplays) {
        for (const SecondaryEntry& s : block.secondaries)
            if (s.correspondenceCache && !s.correspondenceCache->holder)
                return true;
        if (block.mergingFilter && block.mergedColour != 0 && block.mergedCache &&
            !block.mergedCache->holder)
            return true;
    }
    return false;
}

// A wait cursor for as long as it lives, when `busy`.
class BusyCursor {
  public:
    // Qt keeps override cursors on a stack, so each one set needs exactly one restore. That is why
    // copying is ruled out: a copy would restore a second time. Nested objects are fine.
    explicit BusyCursor(bool busy) : busy_(busy) {
        if (busy_)
            QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~BusyCursor() {
        if (busy_)
            QApplication::restoreOverrideCursor();
    }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;

  private:
    bool busy_;
};

}  // namespace

// ---- CChildView ----

CChildView::CChildView(CMainFrame& frame) : QWidget(&frame), frame_(frame) {
    setObjectName("view");
    // Qt does not erase the background for an opaque widget, so paintEvent has to fill the whole
    // area itself, as it does in black when there is no manager.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Without tracking, moves would arrive only while a button is down, and both the position
    // readout and the point marked with L need them at other times.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::ArrowCursor);
    setMinimumSize(64, 64);
}

DataToDisplayManager* CChildView::manager() const {
    return frame_.model().displayManager.get();
}

// The plot area of the last painting, which is what the user sees. selectMode and fit clear plot_,
// and until the next painting the area is worked out from the manager instead. Without a manager
// it is the whole widget.
QRect CChildView::plotRect() const {
    if (plot_.isValid())
        return plot_;
    DataToDisplayManager* dm = manager();
    return dm != nullptr ? ViewPainter::plotArea(*dm, size(), font()) : rect();
}

// Widget coordinates grow downwards from the widget's corner, the manager's grow upwards from the
// plot's bottom left. With a plot at left 50, top 10 and height 400, the point (60, 30) becomes
// (10, 380).
QPointF CChildView::toBottomUp(QPoint p) const {
    QRect plot = plotRect();
    return QPointF(p.x() - plot.left(), plot.top() + plot.height() - p.y());
}

static WindowPoint windowPoint(QPointF p) {
    return WindowPoint{p.x(), p.y()};
}

// repaint() paints before it returns, unlike update(). The callers rely on that: keepUnder
// compares the plot area before and after, so plot_ must already be the new one.
void CChildView::repaintNow() {
    repaint();
}

void CChildView::selectMode(int mode) {
    if (DataToDisplayManager* dm = manager()) {
        // Read before setMode, which may itself give the mode its first view. The clamp keeps the
        // index inside the array, so a mode of -1 looks at view 0.
        bool fresh = !dm->views[std::clamp(mode, 0, kAxisModeCount - 1)].valid;
        BusyCursor busy(fresh && !dm->trackDisplays.empty());
        DeferredMessages held;
        dm->setMode(mode);
        // The first fit of a mode used the last picture's plot area; this
        // one takes the mode's own labels into account.
        if (fresh && dm->currentView().valid)
            viewGuard().run([&] { ViewPainter::fit(*dm, size(), font(), false); });
        // The old area belongs to the previous labels; an invalid rectangle makes plotRect work it
        // out anew.
        plot_ = QRect();
    }
    repaintNow();
}

void CChildView::fit(bool keepProportions) {
    if (DataToDisplayManager* dm = manager()) {
        BusyCursor busy(paintNeedsComputation(*dm));
        DeferredMessages held;
        viewGuard().run([&] { ViewPainter::fit(*dm, size(), font(), keepProportions); });
        plot_ = QRect();
    }
    repaintNow();
}

void CChildView::paintEvent(QPaintEvent*) {
    ++paintCount_;
    QPainter painter(this);
    DataToDisplayManager* dm = manager();
    if (dm == nullptr) {
        painter.fillRect(rect(), Qt::black);
        return;
    }
    // The cursor changes only when painting may evaluate on demand and something is still missing,
    // so ordinary repaints during a drag do not make it flicker.
    BusyCursor busy(dm->evaluateOnDemand && paintNeedsComputation(*dm));
    // Messages of the filters (a segment file that cannot be read) open after
    // painting.
    DeferredMessages held;
    viewGuard().run([&] {
        // When the computation ends early the assignment does not take place, and plot_ keeps the
        // area of the previous picture.
        plot_ = ViewPainter::paint(painter, *dm, size(), devicePixelRatioF(),
                                   &frame_.map().background())
                    .plot;
    });
    emit painted();
}

// panFrom_ and zoomFrom_ move along with the pointer during a drag, while stretchAnchor_ stays
// where the right button went down, as the fixed point of the stretch.
void CChildView::mousePressEvent(QMouseEvent* event) {
    QPoint pos = event->position().toPoint();
    if (event->button() == Qt::LeftButton)
        panFrom_ = pos;
    else if (event->button() == Qt::RightButton)
        zoomFrom_ = stretchAnchor_ = pos;
    QWidget::mousePressEvent(event);
}

// A drag is applied step by step: each event moves the view by the distance since the previous
// one, then the start points advance to the current position. The readout is set last, from the
// view as it is after the step.
void CChildView::mouseMoveEvent(QMouseEvent* event) {
    QPoint pos = event->position().toPoint();
    DataToDisplayManager* dm = manager();
    if (dm != nullptr) {
        // Bit 1 is the left button and bit 2 the right one: 1 pans, 2 stretches the axes
        // separately, 3 stretches them alike. The values exclude each other, so at most one of the
        // three branches runs.
        int buttons = ((event->buttons() & Qt::LeftButton) ? 1 : 0) |
                      ((event->buttons() & Qt::RightButton) ? 2 : 0);
        bool changed = false;
        // Converted anew on each move, as the plot area may have shifted since the last painting.
        WindowPoint anchor = windowPoint(toBottomUp(stretchAnchor_));
        if (buttons == 3 && pos != zoomFrom_) {
            dm->stretchAbout(anchor, windowPoint(toBottomUp(zoomFrom_)),
                             windowPoint(toBottomUp(pos)), true);
            changed = true;
        }
        if (buttons == 1 && pos != panFrom_) {
            dm->pan(windowPoint(toBottomUp(panFrom_)), windowPoint(toBottomUp(pos)));
            changed = true;
        }
        if (buttons == 2 && pos != zoomFrom_) {
            dm->stretchAbout(anchor, windowPoint(toBottomUp(zoomFrom_)),
                             windowPoint(toBottomUp(pos)), false);
            changed = true;
        }
        if (changed) {
            // Taken before the repaint, which replaces plot_. Only stretching about the anchor
            // needs the correction, hence the test for the right button.
            QRect before = plotRect();
            repaintNow();
            if (buttons & 2)
                keepUnder(stretchAnchor_, before);
        }
    }
    // Done without buttons too, so panFrom_ is also the last known pointer position, which the L
    // key marks.
    panFrom_ = zoomFrom_ = pos;
    if (dm != nullptr) {
        GPSPoint p = dm->screenToPoint(windowPoint(toBottomUp(pos)));
        std::optional<GPSPoint> mark = dm->getMark();
        frame_.positionLabel()->setText(
            ViewTexts::position(dm->getMode(), p, mark, frame_.model().projectGrid()));
    }
    QWidget::mouseMoveEvent(event);
}

void CChildView::leaveEvent(QEvent* event) {
    // No position while the mouse is elsewhere.
    frame_.positionLabel()->clear();
    QWidget::leaveEvent(event);
}

void CChildView::keyPressEvent(QKeyEvent* event) {
    QWidget::keyPressEvent(event);
    DataToDisplayManager* dm = manager();
    if (dm == nullptr)
        return;
    // A mark can be set in mode 0 alone, but C removes it in any mode.
    if (event->key() == Qt::Key_L) {
        if (dm->getMode() == 0) {
            dm->setMark(dm->screenToPoint(windowPoint(toBottomUp(panFrom_))));
            repaintNow();
        }
    } else if (event->key() == Qt::Key_C) {
        dm->setMark(std::nullopt);
        repaintNow();
    }
}

void CChildView::wheelEvent(QWheelEvent* event) {
    // A purely horizontal turn has no vertical angle and is left to the base class, as is any turn
    // while there is no manager.
    int angle = event->angleDelta().y();
    if (manager() == nullptr || angle == 0) {
        QWidget::wheelEvent(event);
        return;
    }
    zoomAbout(event->position().toPoint(), wheelZoomFactor(angle));
    event->accept();
}

// Keys and menu commands have no pointer position to go by, so they zoom about the middle of the
// plot.
void CChildView::zoomStep(double factor) {
    if (manager() != nullptr)
        zoomAbout(plotRect().center(), factor);
    else
        repaintNow();
}

// Needs a manager; both callers check for one. The area is remembered before the zoom so that
// keepUnder can undo the shift caused by new axis labels.
void CChildView::zoomAbout(QPoint at, double factor) {
    DataToDisplayManager* dm = manager();
    QRect before = plotRect();
    dm->zoomAt(windowPoint(toBottomUp(at)), factor);
    repaintNow();
    keepUnder(at, before);
}

// Corrects the view once after a repaint that moved the plot area. If its left edge went from 50
// to 60, the data under x = 150 were 100 pixels into the plot and must now be 90 in, so the view
// is panned from 100 to 90. The labels may change again in the second repaint, but no further
// correction follows.
void CChildView::keepUnder(QPoint at, const QRect& before) {
    QRect after = plotRect();
    if (after == before)
        return;
    // The axes' labels took another width: the data that were under `at`
    // in the old plot area go back under it in the new one.
    QPointF old(at.x() - before.left(), before.top() + before.height() - at.y());
    manager()->pan(windowPoint(old), windowPoint(toBottomUp(at)));
    repaintNow();
}

// ---- CMainFrame ----

bool isTrackFile(const QString& path) {
    // Just the part after the last dot counts, in any case: "A.GPX" is a track, "a.gpx.bak" is
    // not.
    QString suffix = QFileInfo(path).suffix().toLower();
    return suffix == "seg" || suffix == "gpx" || suffix == "tcx";
}

bool isProjectFile(const QString& path) {
    return QFileInfo(path).suffix().compare("gpr", Qt::CaseInsensitive) == 0;
}

namespace {

// The local files a drop carries.
QStringList droppedFiles(const QMimeData* data) {
    QStringList files;
    if (data == nullptr || !data->hasUrls())
        return files;
    // Addresses that are not local files are left out, so a drop of web links gives an empty list.
    for (const QUrl& url : data->urls())
        if (url.isLocalFile())
            files << url.toLocalFile();
    return files;
}

std::string filePath(const QString& path) {
    return pathBytes(path);
}

}  // namespace

// The order matters: the view and the menu exist before the map controller, which is given both,
// and the undo object exists before updateEditMenu reads its stack. The title and the edit menu
// are set once by hand, since the callback reports later changes only.
CMainFrame::CMainFrame(ApplicationModel& model)
    : model_(model), timers_([this](int id) { onTimer(id); }) {
    setObjectName("128");
    view_ = new CChildView(*this);
    setCentralWidget(view_);
    std::vector<MenuPopup> popups = {
        {PW_TEXT("&Soubor"),
         {{CommandNewProject, PW_TEXT("Nový projekt")},
          {CommandLoadProject, PW_TEXT("Načíst")},
          {CommandSaveProject, PW_TEXT("Uložit")},
          {CommandSaveProjectAs, PW_TEXT("Uložit jako…")},
          {0, QString()},
          {CommandExit, PW_TEXT("Ukončit program")}}},
        {PW_TEXT("Úpravy"),
         {{CommandUndo, PW_TEXT("Zpět")},
          {CommandRedo, PW_TEXT("Znovu")},
          {0, QString()},
          {CommandFindFile, PW_TEXT("Najít soubor…")}}},
        {PW_TEXT("&Zobrazení"),
         {{CommandFit, PW_TEXT("Zvětšit do celého okna")},
          {CommandFitProportional, PW_TEXT("Zvětšit do celého okna se zachováním proporcí")},
          {CommandZoomIn, PW_TEXT("Přiblížit")},
          {CommandZoomOut, PW_TEXT("Oddálit")},
          {0, QString()}}},
        {PW_TEXT("Nápověda"),
         {{CommandKeyReference, PW_TEXT("Klávesy a myš")}, {CommandAbout, PW_TEXT("O programu")}}},
    };
    // Index 2 is "&Zobrazení" in the list above. A menu inserted before it would move the mode
    // items into the wrong popup; the first and the last menu are likewise found by position
    // further down.
    std::vector<MenuItem>& view = popups[2].items;
    for (int mode = 0; mode < kAxisModeCount; ++mode)
        view.push_back({axisModeCommand(mode), axisModeMenuText(mode)});
    view.push_back({0, QString()});
    view.push_back({CommandShowLegend, tr("Legenda")});
    view.push_back({CommandShowCorrespondences, tr("Spojnice odpovídajících si bodů")});
    view.push_back({CommandShowSpread, tr("Rozptyl sloučené trasy")});
    menu_ = std::make_unique<CommandMenu>(menuBar(), popups, [this](int id) { onCommand(id); });
    // Each mode says what it shows, its short name beside it, and the
    // current one is checked.
    auto* modes = new QActionGroup(this);
    // Checking one mode unchecks the others, so updateModeMenu has to touch just the current one.
    modes->setExclusive(true);
    for (int mode = 0; mode < kAxisModeCount; ++mode) {
        QAction* action = menu_->action(axisModeCommand(mode));
        action->setText(ViewTexts::modeName(mode) + QLatin1Char('\t') +
                        QString::fromLatin1(axisModeMenuText(mode)));
        action->setCheckable(true);
        modes->addAction(action);
    }
    for (int id : {CommandShowLegend, CommandShowCorrespondences, CommandShowSpread}) {
        // This sets the ticks alone; onCommand copies a tick into the display manager when its
        // command runs.
        menu_->action(id)->setCheckable(true);
        menu_->action(id)->setChecked(true);
    }
    // Before "Nápověda", which comes last.
    windowsMenu_ = new QMenu(tr("&Okna"), menuBar());
    menuBar()->insertMenu(menuBar()->actions().back(), windowsMenu_);
    windowsMenu_->setObjectName("windows");
    updateModeMenu();

    position_ = new QLabel(this);
    position_->setObjectName("position");
    position_->setTextFormat(Qt::PlainText);
    // A long readout is cut rather than widening the window.
    position_->setMinimumWidth(1);
    // With the Ignored policy the label's text has no say in the layout, so the label takes what
    // is left of the status bar.
    position_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    statusBar()->addWidget(position_, 1);
    evaluation_ = new EvaluationStatus(*this);
    // The grid is passed as a function, so it is asked for when needed and follows the project
    // that is loaded then.
    map_ = new MapController(*this, *view_, *menuHolding(menu_->action(CommandFit)),
                             [this] { return model_.projectGrid(); });

    // The usual keys, shown beside the items.
    const std::pair<int, QList<QKeySequence>> shortcuts[] = {
        {CommandNewProject, {QKeySequence::New}},
        {CommandLoadProject, {QKeySequence::Open}},
        {CommandSaveProject, {QKeySequence::Save}},
        {CommandSaveProjectAs, {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)}},
        {CommandExit, {QKeySequence(Qt::CTRL | Qt::Key_Q)}},
        {CommandUndo, {QKeySequence(Qt::CTRL | Qt::Key_Z)}},
        {CommandRedo,
         {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)}},
        {CommandFit, {QKeySequence(Qt::Key_F), QKeySequence(Qt::Key_Home)}},
        {CommandZoomIn, {QKeySequence(Qt::Key_Plus), QKeySequence(Qt::Key_Equal)}},
        {CommandZoomOut, {QKeySequence(Qt::Key_Minus)}},
        {CommandKeyReference, {QKeySequence::HelpContents}},
    };
    for (const auto& [command, keys] : shortcuts)
        menu_->action(command)->setShortcuts(keys);
    // Mode 0 gets the key 1 and mode 8 the key 9. The digit keys are consecutive, but a tenth mode
    // would land on the colon and would need a key of its own.
    for (int mode = 0; mode < kAxisModeCount; ++mode)
        menu_->action(axisModeCommand(mode))->setShortcut(QKeySequence(Qt::Key_1 + mode));

    // The recent projects, between the commands that open and those that save.
    QMenu* fileMenu = menuBar()->actions().front()->menu();
    recentMenu_ = new QMenu(tr("Nedávné projekty"), fileMenu);
    recentMenu_->setObjectName("recentProjects");
    fileMenu->insertMenu(menu_->action(CommandSaveProject), recentMenu_);
    updateRecentMenu();

    undo_ = std::make_unique<ModelUndo>(model_);
    // Keeps the title's "*" and the undo items in step with the model, so the commands themselves
    // need not update the edit menu.
    undo_->setOnChange([this] {
        updateTitle();
        updateEditMenu();
    });
    updateTitle();
    updateEditMenu();
    setAcceptDrops(true);
    // Focus given to the frame goes to the view, where the L and C keys are handled.
    setFocusProxy(view_);
}

void CMainFrame::addStatusWidget(QWidget* widget, int stretch) {
    statusBar()->addPermanentWidget(widget, stretch);
}

// The "*" right after the name marks unsaved changes. maybeSave cuts the name out of this text at
// "* – ", so the two must be changed together.
QString CMainFrame::titleText() const {
    const std::string& path = model_.projectPath();
    QString name =
        path.empty() ? tr("Bez názvu") : QFileInfo(QString::fromLocal8Bit(path.c_str())).fileName();
    return name + (model_.isModified() ? "*" : "") + " – Pathweave";
}

void CMainFrame::updateTitle() {
    setWindowTitle(titleText());
}

// With nothing to undo or redo the stack's text is empty; uiText returns it unchanged and the
// status tip is cleared.
void CMainFrame::updateEditMenu() {
    QUndoStack& stack = undo_->stack();
    menu_->enableItem(CommandUndo, stack.canUndo());
    menu_->enableItem(CommandRedo, stack.canRedo());
    // The step in the status tip: "Zpět" alone says too little.
    menu_->action(CommandUndo)->setStatusTip(uiText(stack.undoText()));
    menu_->action(CommandRedo)->setStatusTip(uiText(stack.redoText()));
}

void CMainFrame::updateRecentMenu() {
    // Clearing also deletes the actions this menu owns, so the list is rebuilt from the settings
    // each time.
    recentMenu_->clear();
    QStringList recent = AppSettings::recentProjects();
    for (int i = 0; i < recent.size(); ++i) {
        // The path is put in last, so a "%1" inside it is not taken for a placeholder.
        QAction* action = recentMenu_->addAction(QString("&%1 %2").arg(i + 1).arg(recent[i]));
        action->setObjectName(QString::number(CommandRecentFirst + i));
        action->setData(recent[i]);
        // The slot outlives this loop and therefore holds its own copy of the path.
        QString path = recent[i];
        connect(action, &QAction::triggered, this, [this, path] { openProject(path); });
    }
    recentMenu_->setEnabled(!recent.isEmpty());
}

void CMainFrame::rememberProject(const QString& path) {
    AppSettings::addRecentProject(path);
    updateRecentMenu();
}

void CMainFrame::updateModeMenu() {
    DataToDisplayManager* dm = model_.displayManager.get();
    int mode = dm != nullptr ? dm->getMode() : 0;
    if (QAction* action = menu_->action(axisModeCommand(mode)))
        action->setChecked(true);
    // Proportions mean nothing against a fraction of the length.
    menu_->enableItem(CommandFitProportional, mode <= 5);
}

CMainFrame::~CMainFrame() {
    // Destroyed here, while the menu and the other members that its change callback uses still
    // exist.
    undo_.reset();
}

// Asks for the data to be refreshed and painted; scheduleRedraw asks for painting alone. Neither
// does the work at once, so a caller can go on changing the model first.
void CMainFrame::scheduleRefresh() {
    timers_.setTimer(kRefreshTimer, kTimerPeriodMs);
}

void CMainFrame::scheduleRedraw() {
    timers_.setTimer(kRepaintTimer, kTimerPeriodMs);
}

void CMainFrame::onTimer(int id) {
    if (id == kRefreshTimer) {
        // The timer is stopped before the work, which makes it fire once and leaves a request made
        // during the refresh standing.
        timers_.killTimer(kRefreshTimer);
        if (DataToDisplayManager* dm = model_.displayManager.get()) {
            BusyCursor busy(!dm->trackDisplays.empty());
            DeferredMessages held;
            viewGuard().run([&] {
                // The refresh comes before the fit, which needs the tracks it brings. A view that
                // is already valid is left alone, so adding a file does not throw away the user's
                // zoom.
                dm->refreshAll();
                // Tracks shown for the first time (a project loaded, files added)
                // fill the view instead of lying somewhere outside it.
                if (!dm->currentView().valid && !dm->trackDisplays.empty())
                    ViewPainter::fit(*dm, view_->size(), view_->font(), false);
            });
        }
        // Outside the guarded part, so the view is painted also when the refresh ended early or
        // there is no manager.
        view_->repaintNow();
    } else if (id == kRepaintTimer) {
        timers_.killTimer(kRepaintTimer);
        view_->repaintNow();
    }
}

void CMainFrame::onCommand(int id) {
    // Mode commands are worked out from their number, a negative result meaning another command.
    // The menu is updated after selectMode, because updateModeMenu reads the mode back from the
    // manager. Ids without a case do nothing.
    int mode = axisModeOfCommand(id);
    if (mode >= 0) {
        view_->selectMode(mode);
        updateModeMenu();
        return;
    }
    switch (id) {
        case CommandFit:
            view_->fit(false);
            break;
        case CommandFitProportional:
            view_->fit(true);
            break;
        case CommandSaveProject:
            saveProject();
            break;
        case CommandSaveProjectAs:
            saveProjectAs();
            break;
        case CommandLoadProject:
            loadProject();
            break;
        case CommandNewProject:
            newProject();
            break;
        case CommandExit:
            close();
            break;
        case CommandUndo:
            undo_->stack().undo();
            break;
        case CommandRedo:
            undo_->stack().redo();
            break;
        case CommandFindFile:
            findFile();
            break;
        case CommandZoomIn:
            view_->zoomStep(kWheelZoomStep);
            break;
        case CommandZoomOut:
            view_->zoomStep(1.0 / kWheelZoomStep);
            break;
        case CommandKeyReference:
            showKeyReference();
            break;
        case CommandAbout:
            showAbout();
            break;
        case CommandShowLegend:
        case CommandShowCorrespondences:
            if (DataToDisplayManager* dm = model_.displayManager.get()) {
                // The action has already switched its tick when the command arrives, so the tick
                // is the wanted state and is copied, not inverted.
                bool on = menu_->action(id)->isChecked();
                (id == CommandShowLegend ? dm->showLegend : dm->showCorrespondences) = on;
            }
            view_->repaintNow();
            break;
        case CommandShowSpread:
            if (DataToDisplayManager* dm = model_.displayManager.get())
                dm->showSpread = menu_->action(id)->isChecked();
            view_->repaintNow();
            break;
        default:
            break;
    }
}

// False when the user cancels or the file cannot be written. maybeSave passes that on, so a failed
// save also stops closing or loading.
bool CMainFrame::saveProject() {
    if (model_.projectPath().empty())
        return saveProjectAs();
    return model_.saveProject(model_.projectPath());
}

bool CMainFrame::saveProjectAs() {
    QString path = saveFileName(this, "gpr", QString::fromLatin1(kProjectFileFilter));
    if (path.isEmpty())
        return false;
    // A refusal ends the command without asking for another name. "No" is the default answer, so a
    // hasty Enter does not replace the file.
    if (QFileInfo::exists(path) &&
        askQuestion(this, tr("Soubor „%1“ už existuje. Nahradit ho?").arg(path), tr("Uložit jako"),
                    {Answer::No, Answer::Yes}, Answer::No) != Answer::Yes)
        return false;
    if (!model_.saveProject(filePath(path)))
        return false;
    // Reached after a successful save only, so a path that could not be written does not get into
    // the recent projects.
    rememberProject(path);
    updateTitle();
    return true;
}

// True means that the caller may replace or close the project: nothing was changed, the changes
// were saved, or the user gave them up. Cancelling and a failed save give false.
bool CMainFrame::maybeSave() {
    if (!model_.isModified())
        return true;
    // The project is modified here, so the title holds the separator: "trasa.gpr* – Pathweave"
    // gives "trasa.gpr".
    QString name = titleText().section("* – ", 0, 0);
    switch (askQuestion(this, tr("Projekt „%1“ obsahuje neuložené změny. Uložit je?").arg(name),
                        "Pathweave", {Answer::Save, Answer::Discard, Answer::Cancel},
                        Answer::Cancel)) {
        case Answer::Save:
            return saveProject();
        case Answer::Discard:
            return true;
        default:
            return false;
    }
}

bool CMainFrame::openProject(const QString& path) {
    if (!maybeSave())
        return false;
    if (!model_.loadProject(filePath(path)))
        return false;
    rememberProject(path);
    updateTitle();
    return true;
}

// Asks about unsaved changes before the file dialog opens, so that cancelling spares the user
// choosing a file. It calls the model directly, because openProject would ask the same question
// again.
void CMainFrame::loadProject() {
    if (!maybeSave())
        return;
    QStringList paths = openFileNames(this, "gpr", QString::fromLatin1(kProjectFileFilter), false);
    if (paths.isEmpty())
        return;
    if (model_.loadProject(filePath(paths.front())))
        rememberProject(paths.front());
    updateTitle();
}

void CMainFrame::newProject() {
    if (!maybeSave())
        return;
    model_.newProject();
    updateTitle();
}

void CMainFrame::openFiles(const QStringList& paths) {
    for (const QString& path : paths) {
        if (isProjectFile(path)) {
            openProject(path);
            return;
        }
    }
    std::vector<std::string> tracks;
    for (const QString& path : paths)
        if (isTrackFile(path))
            tracks.push_back(filePath(QFileInfo(path).absoluteFilePath()));
    model_.addTrackFiles(tracks);
}

void CMainFrame::findFile() {
    // The model knows only the general interface, so the track window is reached through a cast.
    // With another kind of interface, or no track window, the command does nothing.
    auto* ui = dynamic_cast<QtUserInterface*>(&model_.ui());
    CListOfTracks* list = ui != nullptr ? ui->trackListDialog() : nullptr;
    if (list == nullptr)
        return;
    int row = list->list()->firstSelected();
    if (row < 0) {
        messageBox(this,
                   tr("V okně „Záznamy křivek“ vyberte záznam, pro který se má soubor najít."),
                   "Pathweave");
        return;
    }
    // The first selected row counts when there are several; its label supplies the track's id.
    model_.relinkTrack(parseItemLabelId(list->list()->itemText(row).toStdString()));
}

// Written by hand, not built from the shortcuts: a change to the keys in the constructor or to the
// view's mouse handling has to be repeated here.
void CMainFrame::showKeyReference() {
    messageBox(
        this,
        tr("Myš\n"
           "  levé tlačítko a tah: posun\n"
           "  pravé tlačítko a tah: roztažení os kolem místa, kde tah začal\n"
           "  obě tlačítka a tah: zvětšení v obou osách stejně\n"
           "  kolečko: přiblížení a oddálení kolem kurzoru\n"
           "  přetažení souborů do okna: .seg, .gpx a .tcx jako záznamy, .gpr otevře projekt\n"
           "\n"
           "Klávesy\n"
           "  + / −: přiblížit / oddálit\n"
           "  F nebo Home: zvětšit do celého okna\n"
           "  1 až 9: režimy zobrazení DxS až NLxV\n"
           "  L: označit bod pod kurzorem (režim DxS), C: zrušit označení\n"
           "  Ctrl+N nový projekt, Ctrl+O načíst, Ctrl+S uložit, Ctrl+Shift+S uložit jako\n"
           "  Ctrl+Z zpět, Ctrl+Shift+Z nebo Ctrl+Y znovu, Ctrl+Q ukončit"),
        tr("Klávesy a myš"));
}

// Shows the version set on the application object and falls back on PATHWEAVE_VERSION when that is
// empty.
void CMainFrame::showAbout() {
    messageBox(this,
               tr("Pathweave %1\n\n"
                  "Slučuje opakované záznamy GPS jedné trasy do jedné čisté trasy.\n\n"
                  "Licence programu: MIT.\n"
                  "Přiložená ukázková data (složka examples): záznamy stoupání Guichet "
                  "pod licencí MIT, Copyright (c) 2022 Christos Karatzias; záznamy z "
                  "Drenthe pod licencí CC0 1.0 (volné dílo).")
                   .arg(QCoreApplication::applicationVersion().isEmpty()
                            ? QString(PATHWEAVE_VERSION)
                            : QCoreApplication::applicationVersion()),
               tr("O programu"));
}

// The Exit command arrives here too, through close(). An ignored event keeps the window open, and
// the settings are stored only once closing is certain.
void CMainFrame::closeEvent(QCloseEvent* event) {
    if (!maybeSave()) {
        event->ignore();
        return;
    }
    saveSettings();
    event->accept();
}

// One usable file is enough to accept the drag; openFiles passes over the others after the drop.
void CMainFrame::dragEnterEvent(QDragEnterEvent* event) {
    for (const QString& path : droppedFiles(event->mimeData())) {
        if (isTrackFile(path) || isProjectFile(path)) {
            event->acceptProposedAction();
            return;
        }
    }
}

void CMainFrame::dropEvent(QDropEvent* event) {
    QStringList files = droppedFiles(event->mimeData());
    event->acceptProposedAction();
    openFiles(files);
}

// Writes the keys that restoreSettings reads. A tool window is stored under its number as a
// ToolDialog, so renumbering them would give the windows each other's places. One that is not a
// window of its own is skipped.
void CMainFrame::saveSettings() const {
    QSettings& settings = AppSettings::store();
    settings.setValue("window/geometry", saveGeometry());
    settings.setValue("window/state", saveState());
    if (DataToDisplayManager* dm = model_.displayManager.get())
        settings.setValue("view/mode", dm->getMode());
    if (auto* ui = dynamic_cast<QtUserInterface*>(&model_.ui()))
        for (int i = 0; i < 4; ++i)
            if (CBaseDialog* w = ui->toolDialog(static_cast<ToolDialog>(i)); w && w->isWindow())
                settings.setValue(QString("toolWindow/%1").arg(i), w->saveGeometry());
    settings.sync();
}

void CMainFrame::restoreSettings() {
    QSettings& settings = AppSettings::store();
    if (settings.contains("window/geometry"))
        restoreGeometry(settings.value("window/geometry").toByteArray());
    if (settings.contains("window/state"))
        restoreState(settings.value("window/state").toByteArray());
    if (auto* ui = dynamic_cast<QtUserInterface*>(&model_.ui()))
        for (int i = 0; i < 4; ++i) {
            QString key = QString("toolWindow/%1").arg(i);
            if (CBaseDialog* w = ui->toolDialog(static_cast<ToolDialog>(i));
                w && w->isWindow() && settings.contains(key))
                w->restoreGeometry(settings.value(key).toByteArray());
        }
    // `ok` tells a missing or unreadable value from a stored mode 0, as both convert to 0. A valid
    // mode goes through onCommand, so the view and the menu's check mark change together.
    bool ok = false;
    int mode = settings.value("view/mode").toInt(&ok);
    if (ok && isValidAxisMode(mode))
        onCommand(axisModeCommand(mode));
}

void CMainFrame::focusInEvent(QFocusEvent* event) {
    QMainWindow::focusInEvent(event);
    view_->setFocus(Qt::OtherFocusReason);
}
