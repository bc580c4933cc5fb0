/*
 * Answers the model's requests for windows with Qt ones. Modal requests convert the texts, run a
 * dialog and return the answer; cancelling gives nullopt, an empty list, -1 or false. The four
 * tool windows live on between calls: createToolDialog builds one and, when a frame is set, wraps
 * it in a dock, so the model and the frame have to be set first. showToolDialog then places and
 * opens the dock, with arrays indexed by the ToolDialog value recording what is placed, opened or
 * waiting. Frame, windows and docks are held by QPointer, so one deleted by its Qt parent reads as
 * null.
 */
#include "ui/qt_user_interface.h"

#include <QDockWidget>
#include <QEvent>
#include <QFile>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QScreen>
#include <algorithm>
#include <optional>

#include "app/application_model.h"
#include "ui/language.h"
#include "ui/list_view.h"
#include "ui/main_frame.h"
#include "ui/platform.h"
#include "ui/report_window.h"
#include "ui/tool_dialogs.h"

namespace {
// Closes the dock of a tool window that hid itself inside it, and shows the
// window again for the next time the dock opens.
class ToolWindowHideFilter : public QObject {
  public:
    // The dock is also the parent, so the filter goes when the dock goes and `dock_` does not
    // outlive it.
    explicit ToolWindowHideFilter(QDockWidget* dock) : QObject(dock), dock_(dock) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* window = qobject_cast<QWidget*>(watched);
        // Closing the dock sends Hide to its content as well, but isHidden() stays false then,
        // because the content was not hidden itself. Only a window that hid itself inside a
        // visible dock passes this test.
        if (event->type() == QEvent::Hide && window != nullptr && window->isHidden() &&
            dock_->isVisible()) {
            dock_->close();
            // Has to follow the close: in a closed dock this only clears the window's own hidden
            // state, while in an open one the window would pop straight back up.
            window->setVisible(true);
        }
        return false;
    }

  private:
    QDockWidget* dock_;
};

QString qs(const std::string& s) {
    return QString::fromStdString(s);
}
// Paths leave in the encoding Qt uses for file names, not in the UTF-8 of the other texts.
// allowSaveFilters and reportMissingFiles decode paths on their own for the same reason, with
// fromLocal8Bit instead of qs.
std::string pathString(const QString& path) {
    return QFile::encodeName(path).toStdString();
}
// Names of the model's own (filter names): shown in the user's language.
std::vector<std::string> shownNames(const std::vector<std::string>& names) {
    // One entry per name in the same order, so a position in the shown list is also a position in
    // the model's list.
    std::vector<std::string> shown;
    shown.reserve(names.size());
    for (const std::string& name : names)
        shown.push_back(uiText(QString::fromStdString(name)).toStdString());
    return shown;
}

}  // namespace

// The windows go while the members still exist: the context menu handler of the track list uses
// `this`, and `escapeKeeper_` watches all four. Those already deleted with the frame read as null,
// and deleting null does nothing.
QtUserInterface::~QtUserInterface() {
    for (ToolDialog d : {ToolDialog::Blocks, ToolDialog::TrackList, ToolDialog::MatchingChain,
                         ToolDialog::MergingChain})
        destroyToolDialog(d);
}

void QtUserInterface::setFrame(CMainFrame* frame) {
    frame_ = frame;
}

QWidget* QtUserInterface::owner() const {
    return frame_.data();
}

// The global function takes the text before the caption, the reverse of this method. The leading
// :: is needed because the bare name would find this member.
void QtUserInterface::messageBox(const std::string& caption, const std::string& text) {
    // No owner window, as the model asks.
    ::messageBox(nullptr, qs(text), qs(caption));
}

void QtUserInterface::showReport(const std::string& caption, const std::string& table) {
    showReportWindow(owner(), qs(caption), qs(table));
}

std::vector<std::string> QtUserInterface::openFiles(const std::string& defaultExtension,
                                                    const std::string& filter, bool multiple) {
    std::vector<std::string> paths;
    for (const QString& p : openFileNames(owner(), qs(defaultExtension), qs(filter), multiple))
        paths.push_back(pathString(p));
    return paths;
}

std::optional<std::string> QtUserInterface::saveFile(const std::string& defaultExtension,
                                                     const std::string& filter) {
    QString path = saveFileName(owner(), qs(defaultExtension), qs(filter));
    // An empty path means nothing was chosen; the model gets nullopt and never an empty file name.
    if (path.isEmpty())
        return std::nullopt;
    return pathString(path);
}

std::optional<COLORREF> QtUserInterface::chooseColour(COLORREF initial) {
    return ::chooseColour(owner(), initial);
}

std::optional<COLORREF> QtUserInterface::configureTrackColour(COLORREF initial) {
    CConfigureTrack dialog(initial, owner());
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.colour();
}

int QtUserInterface::chooseFilter(const std::vector<std::string>& names) {
    CFilterSelectDialog dialog(shownNames(names), owner());
    // -1 cannot be mistaken for a position, as 0 is the first one.
    if (dialog.exec() != QDialog::Accepted)
        return -1;
    return dialog.selectedPosition();
}

std::vector<std::string> QtUserInterface::chooseTracks(const std::vector<std::string>& rows) {
    CTrackSelectDialog dialog(rows, owner());
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.chosen();
}

void QtUserInterface::createToolDialog(ToolDialog dialog, const std::string& title) {
    // Asking again for a window that exists keeps it as it is, with its old title.
    if (model_ == nullptr || toolDialog(dialog) != nullptr)
        return;
    CBaseDialog* window = nullptr;
    switch (dialog) {
        case ToolDialog::Blocks:
            window = blocks_ = new CMatchingConfig(*model_, owner());
            break;
        case ToolDialog::TrackList:
            window = trackList_ = new CListOfTracks(*model_, owner());
            break;
        case ToolDialog::MatchingChain:
            window = matchingChain_ =
                new CListOfFiltersDialog(*model_, ChainIndex::Matching, owner());
            break;
        case ToolDialog::MergingChain:
            window = mergingChain_ =
                new CListOfFiltersDialog(*model_, ChainIndex::Merging, owner());
            break;
    }
    // The title must be set before the dock is built, which copies it for its own title and so for
    // its entry in the menu. An empty one leaves the dialog's own.
    if (!title.empty())
        window->setWindowTitle(uiText(qs(title)));
    // Distinct names for the two chain windows, which share their resource.
    if (dialog == ToolDialog::MergingChain)
        window->setObjectName("131.1");
    // Escape in a field or list of a tool window does not put the window away.
    window->installEventFilter(&escapeKeeper_);
    if (dialog == ToolDialog::TrackList)
        offerFindFile(*trackList_);
    if (!frame_)
        return;
    // The dialog becomes the content of a dock with its title.
    auto* dock = new QDockWidget(window->windowTitle(), frame_);
    // QMainWindow's saveState and restoreState tell docks apart by object name, so each needs its
    // own; the merging chain gets "dock.131.1".
    dock->setObjectName(QStringLiteral("dock.") + window->objectName());
    dock->setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable |
                      QDockWidget::DockWidgetFloatable);
    // A dialog is a top-level window by its flags; as a plain widget it can be the content of the
    // dock.
    window->setWindowFlags(Qt::Widget);
    dock->setWidget(window);
    dock->hide();
    // A tool window that puts itself away (Escape) closes its dock, so that
    // the dock is never left empty.
    window->installEventFilter(new ToolWindowHideFilter(dock));
    // The action belongs to the dock, so the menu entry disappears when the dock is deleted.
    frame_->windowsMenu()->addAction(dock->toggleViewAction());
    docks_[size_t(dialog)] = dock;
    // The track list shows points and lengths once painting has computed them.
    if (dialog == ToolDialog::TrackList) {
        QWidget* rows = trackList_->list()->viewport();
        // `rows` is also the context object: the connection ends when the list is deleted, so the
        // captured pointer is not used after that.
        QObject::connect(&frame_->view(), &CChildView::painted, rows, [rows] { rows->update(); });
    }
}

// The filter sits on the window, not on its fields, so a field sees Escape first and only one it
// leaves unhandled arrives here. Returning true keeps it from the dialog's own handling, which
// would hide the window. Escape with a modifier such as Shift passes.
bool QtUserInterface::EscapeKeeper::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape &&
        static_cast<QKeyEvent*>(event)->modifiers() == Qt::NoModifier)
        return true;
    return QObject::eventFilter(watched, event);
}

void QtUserInterface::offerFindFile(CListOfTracks& window) {
    CListView* list = window.list();
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(list, &QWidget::customContextMenuRequested, list, [this, list](QPoint at) {
        QListWidgetItem* item = list->itemAt(at);
        if (item == nullptr || model_ == nullptr)
            return;
        // Read before the menu opens, since its event loop may let the list be refilled and the
        // item deleted. The id comes from the row's text, so the labels must keep the form that
        // parseItemLabelId reads.
        int32_t id = parseItemLabelId(item->text().toStdString());
        QMenu menu(list);
        QAction* find = menu.addAction(uiText("Najít soubor…"));
        // For a scroll area such as this list, Qt reports the position in viewport coordinates,
        // hence the mapping through the viewport. A dismissed menu returns null, which never
        // equals `find`.
        if (menu.exec(list->viewport()->mapToGlobal(at)) == find)
            model_->relinkTrack(id);
    });
}

bool QtUserInterface::askYesNo(const std::string& caption, const std::string& text) {
    // Yes comes first and is therefore the default button; Escape and closing count as No and give
    // false.
    return askQuestion(owner(), uiText(qs(text)), uiText(qs(caption)), {Answer::Yes, Answer::No},
                       Answer::No) == Answer::Yes;
}

bool QtUserInterface::allowSaveFilters(const std::vector<std::string>& targets) {
    QStringList lines;
    for (const std::string& target : targets)
        lines << QString::fromLocal8Bit(target.c_str());
    // Once per load, before anything is computed; no means the filters write nothing.
    QString text = uiText(
                       "Ukládací filtry tohoto projektu by zapisovaly mimo jeho složku:\n\n%1\n\n"
                       "Povolit jim zápis? Bez povolení nezapíší nic.")
                       .arg(lines.join('\n'));
    return askQuestion(owner(), text, uiText("Ukládací filtry"), {Answer::Yes, Answer::No},
                       Answer::No) == Answer::Yes;
}

void QtUserInterface::reportMissingFiles(const std::vector<std::string>& paths) {
    QStringList lines;
    for (const std::string& path : paths)
        lines << QString::fromLocal8Bit(path.c_str());
    // One box for all of them, shown once the load is over.
    QString text = uiText(
                       "Tyto soubory záznamů nebyly nalezeny:\n\n%1\n\nV okně „Záznamy "
                       "křivek“ je lze najít příkazem „Najít soubor…“ (pravé tlačítko "
                       "myši nebo nabídka Úpravy).")
                       .arg(lines.join('\n'));
    ::messageBox(owner(), text, uiText("Chybějící soubory"), MessageIcon::Warning);
}

void QtUserInterface::showToolDialog(ToolDialog dialog) {
    CBaseDialog* window = toolDialog(dialog);
    if (window == nullptr)
        return;
    // Only the wish is noted here; holdToolWindows(false) calls this method again for each one
    // noted.
    if (holdWindows_) {
        showWanted_[size_t(dialog)] = true;
        return;
    }
    showWanted_[size_t(dialog)] = false;
    // In a closed dock this shows nothing yet, it only makes the window ready to appear with the
    // dock. Without a dock it opens the window on its own.
    window->show();
    QDockWidget* dock = toolDock(dialog);
    // A dock is opened once; one the user closed stays closed, the "&Okna"
    // menu opens it again.
    if (dock != nullptr && !opened_[size_t(dialog)]) {
        // Places every dock created so far, not just this one, so that the tab groups come out the
        // same whichever window is shown first.
        placeToolWindows();
        dock->show();
        opened_[size_t(dialog)] = true;
        raiseFirstTabs();
    }
}

void QtUserInterface::destroyToolDialog(ToolDialog dialog) {
    QDockWidget* dock = toolDock(dialog);
    CBaseDialog* window = toolDialog(dialog);
    // Both pointers were fetched beforehand and the window goes first. The dock owns its content,
    // so deleting the dock first would delete the window too and leave `window` dangling for a
    // second delete.
    delete window;
    delete dock;
}

QDockWidget* QtUserInterface::toolDock(ToolDialog dialog) const {
    return docks_[size_t(dialog)].data();
}

CBaseDialog* QtUserInterface::toolDialog(ToolDialog dialog) const {
    switch (dialog) {
        case ToolDialog::Blocks:
            return blocks_.data();
        case ToolDialog::TrackList:
            return trackList_.data();
        case ToolDialog::MatchingChain:
            return matchingChain_.data();
        case ToolDialog::MergingChain:
            return mergingChain_.data();
    }
    return nullptr;
}

CListOfTracks* QtUserInterface::trackListDialog() const {
    return trackList_.data();
}

CMatchingConfig* QtUserInterface::blocksDialog() const {
    return blocks_.data();
}

CListOfFiltersDialog* QtUserInterface::chainDialog(ChainIndex chainIndex) const {
    return chainIndex == ChainIndex::Merging ? mergingChain_.data() : matchingChain_.data();
}

void QtUserInterface::fillChainList(ChainIndex chainIndex, const std::vector<std::string>& names) {
    if (CListOfFiltersDialog* d = chainDialog(chainIndex))
        d->fill(shownNames(names));
}

void QtUserInterface::fillTrackList(const std::vector<std::string>& labels) {
    if (trackList_)
        trackList_->fill(labels);
}

void QtUserInterface::fillBlockList(const std::vector<std::string>& labels) {
    if (blocks_)
        blocks_->fillBlockList(labels);
}

int32_t QtUserInterface::selectedBlockId() const {
    return blocks_ ? blocks_->selectedBlockId() : -1;
}

void QtUserInterface::showBlock(const std::optional<BlockView>& block) {
    if (blocks_)
        blocks_->showBlock(block);
}

void QtUserInterface::scheduleRefresh() {
    if (frame_)
        frame_->scheduleRefresh();
}

void QtUserInterface::scheduleRedraw() {
    if (frame_)
        frame_->scheduleRedraw();
}

QRect QtUserInterface::mainWindowArea() const {
    QScreen* screen =
        frame_ && frame_->screen() ? frame_->screen() : QGuiApplication::primaryScreen();
    QRect area = screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 1280, 1024);
    // Most of the screen, with room for the window's frame and title bar.
    const int gap = std::max(4, area.width() / 200);
    const int title = 30;
    return QRect(area.left() + gap, area.top() + gap + title, area.width() - 2 * gap,
                 area.height() - 2 * gap - title);
}

void QtUserInterface::placeToolWindows() {
    if (!frame_)
        return;
    // `d` goes into a tab beside `tabWith` or below `under` when that one is
    // placed already, else into the right dock area.
    auto place = [&](ToolDialog d, std::optional<ToolDialog> tabWith,
                     std::optional<ToolDialog> under) {
        QDockWidget* dock = toolDock(d);
        // A dock that does not exist yet is not marked as placed, so a later call still places it.
        // One already placed is left where the user may have moved it.
        if (dock == nullptr || placed_[size_t(d)])
            return;
        QDockWidget* tab = tabWith && placed_[size_t(*tabWith)] ? toolDock(*tabWith) : nullptr;
        QDockWidget* above = under && placed_[size_t(*under)] ? toolDock(*under) : nullptr;
        if (tab != nullptr)
            frame_->tabifyDockWidget(tab, dock);
        else if (above != nullptr)
            frame_->splitDockWidget(above, dock, Qt::Vertical);
        else
            frame_->addDockWidget(Qt::RightDockWidgetArea, dock);
        placed_[size_t(d)] = true;
    };
    // The chains below the other two when the screen is tall enough for both
    // groups, else all four tabbed in one place.
    auto height = [this](ToolDialog d) {
        QDockWidget* dock = toolDock(d);
        return dock != nullptr ? dock->sizeHint().height() : 0;
    };
    QScreen* screen = frame_->screen() ? frame_->screen() : QGuiApplication::primaryScreen();
    const int available = screen != nullptr ? screen->availableGeometry().height() : 1024;
    const int line = frame_->fontMetrics().height();
    // Two tab bars, the menu, the status bar and the window's title.
    const int needed =
        std::max(height(ToolDialog::TrackList), height(ToolDialog::Blocks)) +
        std::max(height(ToolDialog::MatchingChain), height(ToolDialog::MergingChain)) + 8 * line +
        60;
    // With a line height of 16 and groups 400 and 350 high, 400 + 350 + 128 + 60 = 938 is needed:
    // a height of 1024 gives two groups, 900 puts all four in one. A missing dock counts as 0.
    const bool twoGroups = needed <= available;
    // Split before tabbing: a dock split off a tabbed one would become a tab.
    place(ToolDialog::TrackList, std::nullopt, std::nullopt);
    if (twoGroups)
        place(ToolDialog::MatchingChain, std::nullopt, ToolDialog::TrackList);
    place(ToolDialog::Blocks, ToolDialog::TrackList, std::nullopt);
    if (!twoGroups)
        place(ToolDialog::MatchingChain, ToolDialog::Blocks, std::nullopt);
    place(ToolDialog::MergingChain, ToolDialog::MatchingChain, std::nullopt);
}

void QtUserInterface::raiseFirstTabs() {
    // The first of each tab group in front: the track list, and the matching
    // chain when it has a place of its own.
    QDockWidget* tracks = toolDock(ToolDialog::TrackList);
    QDockWidget* chain = toolDock(ToolDialog::MatchingChain);
    // isHidden() asks for the dock's own state, so this also works before the main window is on
    // screen. A chain tabbed with the track list is skipped, as the track list takes the front
    // there.
    if (chain != nullptr && !chain->isHidden() &&
        (tracks == nullptr || !frame_->tabifiedDockWidgets(tracks).contains(chain)))
        chain->raise();
    if (tracks != nullptr && !tracks->isHidden())
        tracks->raise();
}

void QtUserInterface::holdToolWindows(bool hold) {
    // Must change before the loop below, or showToolDialog would only note the wishes again. They
    // are served in the fixed order of the loop, not in the order they were made.
    holdWindows_ = hold;
    if (hold)
        return;
    for (ToolDialog d : {ToolDialog::Blocks, ToolDialog::TrackList, ToolDialog::MatchingChain,
                         ToolDialog::MergingChain})
        if (showWanted_[size_t(d)])
            showToolDialog(d);
}
