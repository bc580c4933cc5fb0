/*
 * Puts messages, questions, file choices and colour choices to the user for the rest of the
 * program. Each of the four has one replaceable handler, which answers in place of the modal Qt
 * dialog when it is set. File requests start in the last folder of their kind and remember the
 * folder chosen. Messages sent while a DeferredMessages object lives are held and shown later from
 * the event loop. The handlers and held messages are shared by the whole process without a lock,
 * so all this belongs to the GUI thread.
 */
#include "ui/platform.h"

#include <QColorDialog>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <vector>

#include "ui/app_settings.h"
#include "ui/language.h"

namespace {
// The four slots are function-local statics, made on first use, so a handler can be set whatever
// the order in which other static objects are built. An empty handler means that the Qt dialog is
// used.
MessageHandler& messageSlot() {
    static MessageHandler handler;
    return handler;
}
FileDialogHandler& fileSlot() {
    static FileDialogHandler handler;
    return handler;
}
ColourHandler& colourSlot() {
    static ColourHandler handler;
    return handler;
}
QuestionHandler& questionSlot() {
    static QuestionHandler handler;
    return handler;
}

// Each kind of file dialog (projects, segment files, ...: by the suffix it
// proposes) opens where the last one of its kind was left, saving or opening.
QString folderKind(const FileDialogRequest& request) {
    // Requests that propose no suffix share one remembered folder under "any".
    return request.defaultSuffix.isEmpty() ? QString("any") : request.defaultSuffix;
}

struct HeldMessage {
    // The owner may be destroyed before the message is shown; the pointer is then null and the box
    // opens without an owner.
    QPointer<QWidget> owner;
    QString text;
    QString caption;
    MessageIcon icon;
};
// A count and not a flag, so that DeferredMessages objects can be nested and only the end of the
// outermost one lets the messages out.
int& deferDepth() {
    static int depth = 0;
    return depth;
}
std::vector<HeldMessage>& heldMessages() {
    static std::vector<HeldMessage> held;
    return held;
}

void showHeldMessages() {
    std::vector<HeldMessage> held;
    // The list is emptied before anything is shown, because a message box runs its own event loop,
    // in which new messages may be held and would change the vector during the loop. If deferring
    // has begun again by now, messageBox holds these messages once more.
    held.swap(heldMessages());
    for (const HeldMessage& m : held)
        messageBox(m.owner.data(), m.text, m.caption, m.icon);
}

QStringList runFileDialog(const FileDialogRequest& request) {
    if (fileSlot())
        return fileSlot()(request);
    QFileDialog dialog(request.owner);
    dialog.setNameFilter(request.filter);
    if (!request.directory.isEmpty())
        dialog.setDirectory(request.directory);
    dialog.setDefaultSuffix(request.defaultSuffix);
    // A name typed without an extension gets the one of the chosen file type
    // ("ride" becomes ride.gpx under "GPX files (*.gpx)"), not always the first.
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog](const QString& f) {
        // Takes the first pattern in the brackets: "Tracks (*.gpx *.seg)" gives gpx. "All files
        // (*)" does not match and leaves the suffix as it was.
        static const QRegularExpression firstPattern("\\(\\*\\.([A-Za-z0-9]+)");
        QRegularExpressionMatch match = firstPattern.match(f);
        if (match.hasMatch())
            dialog.setDefaultSuffix(match.captured(1));
    });
    switch (request.mode) {
        case FileDialogRequest::Open:
            dialog.setAcceptMode(QFileDialog::AcceptOpen);
            dialog.setFileMode(QFileDialog::ExistingFile);
            break;
        case FileDialogRequest::OpenMultiple:
            dialog.setAcceptMode(QFileDialog::AcceptOpen);
            dialog.setFileMode(QFileDialog::ExistingFiles);
            break;
        case FileDialogRequest::Save:
            dialog.setAcceptMode(QFileDialog::AcceptSave);
            dialog.setFileMode(QFileDialog::AnyFile);
            // Saving replaces an existing file without a question.
            dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
            break;
    }
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles();
}
QStringList runRememberingFolder(FileDialogRequest request) {
    QString kind = folderKind(request);
    request.directory = AppSettings::lastFolder(kind);
    QStringList files = runFileDialog(request);
    // Cancelling gives an empty list and leaves the remembered folder alone. Of several files the
    // first one decides.
    if (!files.isEmpty() && !files.front().isEmpty())
        AppSettings::setLastFolder(kind, QFileInfo(files.front()).absolutePath());
    return files;
}
}  // namespace

// The first answer's button is the default one. The escape answer should be among the buttons, so
// that Escape has one to press; it is also the result when none of them was clicked.
Answer askQuestion(QWidget* owner, const QString& text, const QString& caption,
                   std::vector<Answer> buttons, Answer escape) {
    QuestionRequest request{owner, text, caption, buttons, escape};
    if (questionSlot())
        return questionSlot()(request);
    QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::NoButton, owner);
    std::vector<std::pair<QAbstractButton*, Answer>> made;
    for (Answer answer : buttons) {
        QString label;
        // Stays as it is for Save only; every other answer sets its own role, by which Qt arranges
        // the buttons in the platform's order.
        QMessageBox::ButtonRole role = QMessageBox::AcceptRole;
        switch (answer) {
            case Answer::Save:
                label = QCoreApplication::translate("Platform", "Uložit");
                break;
            case Answer::Discard:
                label = QCoreApplication::translate("Platform", "Neukládat");
                role = QMessageBox::DestructiveRole;
                break;
            case Answer::Cancel:
                label = QCoreApplication::translate("Platform", "Zrušit");
                role = QMessageBox::RejectRole;
                break;
            case Answer::Yes:
                label = QCoreApplication::translate("Platform", "Ano");
                role = QMessageBox::YesRole;
                break;
            case Answer::No:
                label = QCoreApplication::translate("Platform", "Ne");
                role = QMessageBox::NoRole;
                break;
        }
        QPushButton* button = box.addButton(label, role);
        made.emplace_back(button, answer);
        if (made.size() == 1)
            box.setDefaultButton(button);
        if (answer == escape)
            box.setEscapeButton(button);
    }
    box.exec();
    // The clicked button is looked up by its pointer, because the value returned by exec() has no
    // defined meaning for buttons added with their own labels.
    for (auto [button, answer] : made)
        if (box.clickedButton() == button)
            return answer;
    return escape;
}

// Hands back the previous handler so that a caller can restore it later; setting an empty one
// returns to the Qt dialog. The other three setters work the same way.
QuestionHandler setQuestionHandler(QuestionHandler handler) {
    QuestionHandler old = std::move(questionSlot());
    questionSlot() = std::move(handler);
    return old;
}

DeferredMessages::DeferredMessages() {
    ++deferDepth();
}

DeferredMessages::~DeferredMessages() {
    // The zero delay puts the boxes off until control is back in the event loop, so no modal
    // window opens inside this destructor, in the middle of the caller's work. Without a running
    // event loop they do not appear.
    if (--deferDepth() == 0 && !heldMessages().empty())
        QTimer::singleShot(0, [] { showHeldMessages(); });
}

void messageBox(QWidget* owner, const QString& text, const QString& caption, MessageIcon icon) {
    if (deferDepth() > 0) {
        // The call returns before the user has seen anything, so code after it cannot count on the
        // message having been read.
        heldMessages().push_back({owner, text, caption, icon});
        return;
    }
    MessageRequest request{owner, uiText(text), uiText(caption), icon};
    if (messageSlot()) {
        messageSlot()(request);
        return;
    }
    QMessageBox::Icon qtIcon = QMessageBox::NoIcon;
    switch (icon) {
        case MessageIcon::None:
            break;
        case MessageIcon::Information:
            qtIcon = QMessageBox::Information;
            break;
        case MessageIcon::Warning:
            qtIcon = QMessageBox::Warning;
            break;
        case MessageIcon::Error:
            qtIcon = QMessageBox::Critical;
            break;
    }
    QMessageBox box(qtIcon, caption, text, QMessageBox::Ok, owner);
    box.exec();
}

MessageHandler setMessageHandler(MessageHandler handler) {
    MessageHandler old = std::move(messageSlot());
    messageSlot() = std::move(handler);
    return old;
}

FileDialogHandler setFileDialogHandler(FileDialogHandler handler) {
    FileDialogHandler old = std::move(fileSlot());
    fileSlot() = std::move(handler);
    return old;
}

ColourHandler setColourHandler(ColourHandler handler) {
    ColourHandler old = std::move(colourSlot());
    colourSlot() = std::move(handler);
    return old;
}

QString qtFileFilter(const QString& resourceFilter) {
    // Pairs of description and pattern list; the pattern list itself is
    // replaced by the one in the description, with "*.*" meaning every file.
    QStringList parts = resourceFilter.split('|');
    QStringList filters;
    // "GPX (*.gpx)|*.gpx|All (*.*)|*.*||" becomes "GPX (*.gpx);;All (*)". The patterns come from
    // the second half of each pair, and the description keeps only its text before the last
    // bracket. The closing bars leave empty pieces, which are skipped.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i];
        QString patterns = parts[i + 1];
        if (description.isEmpty())
            continue;
        QStringList list = patterns.split(';', Qt::SkipEmptyParts);
        for (QString& p : list)
            if (p == "*.*")
                p = "*";
        int open = description.lastIndexOf('(');
        QString label = open >= 0 ? description.left(open).trimmed() : description.trimmed();
        filters << QString("%1 (%2)").arg(label, list.join(' '));
    }
    return filters.join(";;");
}

QStringList openFileNames(QWidget* owner, const QString& defaultSuffix, const QString& filter,
                          bool multiple) {
    FileDialogRequest request;
    request.mode = multiple ? FileDialogRequest::OpenMultiple : FileDialogRequest::Open;
    request.owner = owner;
    request.defaultSuffix = defaultSuffix;
    request.filter = qtFileFilter(filter);
    QStringList files = runRememberingFolder(request);
    // A handler may return more files than were asked for, so a single choice is cut to the first.
    if (!multiple && files.size() > 1)
        files = files.mid(0, 1);
    return files;
}

QString saveFileName(QWidget* owner, const QString& defaultSuffix, const QString& filter) {
    FileDialogRequest request;
    request.mode = FileDialogRequest::Save;
    request.owner = owner;
    request.defaultSuffix = defaultSuffix;
    request.filter = qtFileFilter(filter);
    QStringList files = runRememberingFolder(request);
    // Cancelling and a refused path both come back as an empty string, the latter after a warning,
    // so callers need only one test.
    if (files.isEmpty() || files.front().isEmpty())
        return {};
    QString path = files.front();
    QFileInfo info(path);
    // Existence is tested first, because a file not yet created also counts as not writable and
    // could otherwise never be chosen.
    if (info.exists() && !info.isWritable()) {
        messageBox(owner, uiText("Soubor %1 je jen pro čtení.").arg(path), kProgramCaption,
                   MessageIcon::Warning);
        return {};
    }
    if (!info.absoluteDir().exists()) {
        messageBox(owner, uiText("Složka %1 neexistuje.").arg(info.absolutePath()), kProgramCaption,
                   MessageIcon::Warning);
        return {};
    }
    return path;
}

std::optional<COLORREF> chooseColour(QWidget* owner, COLORREF initial) {
    if (colourSlot())
        return colourSlot()(initial);
    QColor chosen = QColorDialog::getColor(colourFromRef(initial), owner);
    // Cancelling yields an invalid colour, which must not be converted: it would look like a real
    // choice of black.
    if (!chosen.isValid())
        return std::nullopt;
    return refFromColour(chosen);
}

// Red is in the lowest byte, then green, then blue: 0xFF8000 is red 0, green 128, blue 255. The
// top byte is ignored.
QColor colourFromRef(COLORREF colour) {
    return QColor(int(colour & 0xFF), int((colour >> 8) & 0xFF), int((colour >> 16) & 0xFF));
}

// The reverse of colourFromRef: red 0x12, green 0x34 and blue 0x56 give 0x563412. Alpha is dropped
// and the top byte is 0.
COLORREF refFromColour(const QColor& colour) {
    return COLORREF(colour.red()) | (COLORREF(colour.green()) << 8) |
           (COLORREF(colour.blue()) << 16);
}
