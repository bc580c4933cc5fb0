#pragma once

#include <QColor>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "core/colorref.h"

class QWidget;

// The small services the windows ask of the desktop: message boxes, file and
// colour dialogs. Each goes through a replaceable handler so that tests and
// scripted runs answer them without a person; the default handlers open the
// real Qt dialogs.

enum class MessageIcon { None, Information, Warning, Error };

struct MessageRequest {
    QWidget* owner = nullptr;
    QString text;
    QString caption;
    MessageIcon icon = MessageIcon::None;
};
using MessageHandler = std::function<void(const MessageRequest&)>;

// A message box with one OK button; returns when it is dismissed.
void messageBox(QWidget* owner, const QString& text, const QString& caption,
                MessageIcon icon = MessageIcon::None);
// Installs a handler (empty = the real box) and returns the previous one.
MessageHandler setMessageHandler(MessageHandler handler);

// While one lives (for example while the view paints), message boxes are
// held back and opened one after another as soon as the event loop runs
// again, so that no modal box opens in the middle of painting.
class DeferredMessages {
  public:
    DeferredMessages();
    ~DeferredMessages();
    DeferredMessages(const DeferredMessages&) = delete;
    DeferredMessages& operator=(const DeferredMessages&) = delete;
};

// The buttons of a question, and its answers.
enum class Answer { Save, Discard, Cancel, Yes, No };
struct QuestionRequest {
    QWidget* owner = nullptr;
    QString text;
    QString caption;
    std::vector<Answer> buttons;  // in order; the first is the default
    Answer escape = Answer::Cancel;
};
using QuestionHandler = std::function<Answer(const QuestionRequest&)>;
// A question with the given buttons ("Uložit", "Neukládat", "Zrušit", "Ano",
// "Ne"); Escape and closing give `escape`.
Answer askQuestion(QWidget* owner, const QString& text, const QString& caption,
                   std::vector<Answer> buttons, Answer escape);
QuestionHandler setQuestionHandler(QuestionHandler handler);

struct FileDialogRequest {
    enum Mode { Open, OpenMultiple, Save };
    Mode mode = Open;
    QWidget* owner = nullptr;
    QString defaultSuffix;  // without the dot
    QString filter;         // Qt form: "Segment files (*.seg);;All Files (*)"
    QString directory;      // where it opens: the last folder of its kind, empty for the default
};
// Returns the chosen paths; empty when cancelled.
using FileDialogHandler = std::function<QStringList(const FileDialogRequest&)>;
FileDialogHandler setFileDialogHandler(FileDialogHandler handler);

// `filter` in the "Text (*.x)|*.x|All Files (*.*)|*.*||" form of the resources.
QStringList openFileNames(QWidget* owner, const QString& defaultSuffix, const QString& filter,
                          bool multiple);
// The chosen path, or empty. A chosen file that exists but cannot be written is
// refused with a message.
QString saveFileName(QWidget* owner, const QString& defaultSuffix, const QString& filter);
// "A (*.a)|*.a|B (*.*)|*.*||" -> "A (*.a);;B (*)".
QString qtFileFilter(const QString& resourceFilter);

// Colours are 0x00BBGGRR values.
using ColourHandler = std::function<std::optional<COLORREF>(COLORREF initial)>;
ColourHandler setColourHandler(ColourHandler handler);
// The solid colour chosen, or none when cancelled.
std::optional<COLORREF> chooseColour(QWidget* owner, COLORREF initial);

QColor colourFromRef(COLORREF colour);
COLORREF refFromColour(const QColor& colour);

// Caption of the program's own messages (validation and the like).
inline constexpr const char* kProgramCaption = "Pathweave";
