#include "ui/qt_user_interface.h"

#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <algorithm>

#include "app/application_model.h"
#include "ui/language.h"
#include "ui/list_view.h"
#include "ui/main_frame.h"
#include "ui/platform.h"
#include "ui/tool_dialogs.h"

namespace {
QString qs(const std::string& s) {
    return QString::fromStdString(s);
}
std::string pathString(const QString& path) {
    return QFile::encodeName(path).toStdString();
}
// Names of the model's own (filter names): shown in the user's language.
std::vector<std::string> shownNames(const std::vector<std::string>& names) {
    std::vector<std::string> shown;
    shown.reserve(names.size());
    for (const std::string& name : names)
        shown.push_back(uiText(QString::fromStdString(name)).toStdString());
    return shown;
}

}  // namespace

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

void QtUserInterface::messageBox(const std::string& caption, const std::string& text) {
    // No owner window, as the model asks.
    ::messageBox(nullptr, qs(text), qs(caption));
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
    if (!title.empty())
        window->setWindowTitle(uiText(qs(title)));
    // Distinct names for the two chain windows, which share their resource.
    if (dialog == ToolDialog::MergingChain)
        window->setObjectName("131.1");
}

void QtUserInterface::showToolDialog(ToolDialog dialog) {
    CBaseDialog* window = toolDialog(dialog);
    if (window == nullptr)
        return;
    if (holdWindows_) {
        showWanted_[size_t(dialog)] = true;
        return;
    }
    showWanted_[size_t(dialog)] = false;
    window->show();
}

void QtUserInterface::destroyToolDialog(ToolDialog dialog) {
    CBaseDialog* window = toolDialog(dialog);
    delete window;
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

namespace {
// Outer size of a window, with an allowance for the title bar before the
// window manager has framed it.
QSize outerSize(const QWidget& w) {
    QSize size = w.frameGeometry().size();
    if (size == w.size())
        size += QSize(2, 30);
    return size;
}
}  // namespace

QRect QtUserInterface::mainWindowArea() const {
    QScreen* screen =
        frame_ && frame_->screen() ? frame_->screen() : QGuiApplication::primaryScreen();
    QRect area = screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 1280, 1024);
    // The right column takes the wider of the blocks and track list windows,
    // the row below the two chain windows.
    int columnWidth = 0;
    int rowHeight = 0;
    for (ToolDialog d : {ToolDialog::Blocks, ToolDialog::TrackList})
        if (CBaseDialog* w = toolDialog(d))
            columnWidth = std::max(columnWidth, outerSize(*w).width());
    for (ToolDialog d : {ToolDialog::MatchingChain, ToolDialog::MergingChain})
        if (CBaseDialog* w = toolDialog(d))
            rowHeight = std::max(rowHeight, outerSize(*w).height());
    const int gap = 8;
    int width = std::max(480, area.width() - columnWidth - 3 * gap);
    int height = std::max(360, area.height() - rowHeight - 3 * gap - 30);
    return QRect(area.left() + gap, area.top() + gap + 30, width, height);
}

void QtUserInterface::placeToolWindows() {
    if (!frame_)
        return;
    QScreen* screen = frame_->screen() ? frame_->screen() : QGuiApplication::primaryScreen();
    QRect area = screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 1280, 1024);
    QRect main = frame_->frameGeometry();
    const int gap = 8;
    // Blocks and track list in a column right of the main window, the two
    // chain windows side by side below it; each kept on the screen.
    auto place = [&](ToolDialog d, QPoint at) {
        CBaseDialog* w = toolDialog(d);
        if (w == nullptr)
            return QSize();
        QSize size = outerSize(*w);
        if (!placed_[size_t(d)]) {
            int x =
                std::clamp(at.x(), area.left(), std::max(area.left(), area.right() - size.width()));
            int y =
                std::clamp(at.y(), area.top(), std::max(area.top(), area.bottom() - size.height()));
            w->move(x, y);
            placed_[size_t(d)] = true;
        }
        return size;
    };
    QSize blocks = place(ToolDialog::Blocks, QPoint(main.right() + gap, main.top()));
    place(ToolDialog::TrackList, QPoint(main.right() + gap, main.top() + blocks.height() + gap));
    QSize matching = place(ToolDialog::MatchingChain, QPoint(main.left(), main.bottom() + gap));
    place(ToolDialog::MergingChain,
          QPoint(main.left() + matching.width() + gap, main.bottom() + gap));
}

void QtUserInterface::holdToolWindows(bool hold) {
    holdWindows_ = hold;
    if (hold)
        return;
    for (ToolDialog d : {ToolDialog::Blocks, ToolDialog::TrackList, ToolDialog::MatchingChain,
                         ToolDialog::MergingChain})
        if (showWanted_[size_t(d)])
            showToolDialog(d);
}
