/*
 * Builds dialogs from templates and moves values between their controls and variables. The
 * constructor translates the template, derives the pixel size of a dialog unit from the font and
 * creates the controls, whose signals end in the virtual handlers by control id. updateData runs
 * doDataExchange in one of two directions, filling the controls or reading and checking them, and
 * the first field that fails stops the rest. While it runs, a counter keeps the edit, check box
 * and list handlers silent, so filling a dialog does not look like typing.
 */
#include "ui/base_dialog.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdlib>

#include "ui/language.h"
#include "ui/list_view.h"
#include "ui/platform.h"

namespace {
// The template with its caption and the texts of labels, buttons and check boxes translated
// (the contents of edit fields are data).
DialogTemplate shownTemplate(const DialogTemplate& source) {
    // Works on a copy, so the template passed in keeps its untranslated texts and can be used
    // again.
    DialogTemplate shown = source;
    shown.caption = uiText(source.caption);
    for (ControlDescription& control : shown.controls)
        if (control.kind != ControlKind::Edit && control.kind != ControlKind::ListView)
            control.text = uiText(control.text);
    return shown;
}
}  // namespace

CSwatch::CSwatch(QWidget* parent) : QFrame(parent) {
    setFrameShape(QFrame::Box);
    setLineWidth(1);
}

// Without a colour the swatch shows its frame only. repaint() draws at once instead of waiting for
// the event loop.
void CSwatch::setColour(std::optional<COLORREF> colour) {
    colour_ = colour;
    repaint();
}

void CSwatch::paintEvent(QPaintEvent* event) {
    if (colour_) {
        QPainter painter(this);
        // Fills the inside first; the frame is then drawn by the base class.
        painter.fillRect(contentsRect(), colourFromRef(*colour_));
    }
    QFrame::paintEvent(event);
}

void CSwatch::mouseReleaseEvent(QMouseEvent* event) {
    QFrame::mouseReleaseEvent(event);
    // As with a button, letting go outside the swatch cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}

CBaseDialog::CBaseDialog(const DialogTemplate& source, QWidget* owner)
    : QDialog(owner), resourceId_(source.resourceId) {
    // Captions and texts in the user's language; the layout then makes room for them.
    const DialogTemplate tmpl = shownTemplate(source);
    setObjectName(QString::number(tmpl.resourceId));
    setWindowTitle(tmpl.caption);
    // CustomizeWindowHint turns off the default title bar buttons, so the title remains but no
    // close button is asked for.
    if (!tmpl.closeButton)
        setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    // The dialog base units of the font: average width of the letters and line height.
    QFontMetrics metrics(font());
    int letters = metrics.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    // The 52 letters divided by 26 give twice the average width, and adding 1 before halving
    // rounds it. A total of 364 pixels gives 14 and then 7; 390 gives 15 and then 8.
    baseX_ = std::max(1, (letters / 26 + 1) / 2);
    baseY_ = std::max(1, metrics.height());
    // Fonts wider than the one the layouts were drawn for would cut texts
    // short; the whole dialog then grows horizontally so that every text fits.
    int needed = baseX_;
    for (const ControlDescription& control : tmpl.controls) {
        if (control.text.isEmpty() || control.width <= 0)
            continue;
        // Pixels a control needs besides its text, such as the border of a button or the box of a
        // check box. Other kinds have no say in the width.
        int padding = 0;
        switch (control.kind) {
            case ControlKind::Button:
            case ControlKind::DefaultButton:
                padding = 14;
                break;
            case ControlKind::CheckBox:
                padding = 24;
                break;
            case ControlKind::Label:
                padding = 2;
                break;
            default:
                continue;
        }
        int textWidth = metrics.horizontalAdvance(control.text) + padding;
        // A horizontal unit is a quarter of baseX_, so the text needs 4 * textWidth / width,
        // rounded up. A text of 100 pixels with its padding in a control 40 units wide needs a
        // base of 10, since 40 * 10 / 4 = 100.
        needed = std::max(needed, (4 * textWidth + control.width - 1) / control.width);
    }
    // Growth stops at twice the normal width, so one very long text cannot blow up the dialog. The
    // final value must be set before the controls are created, because mapDialogRect uses it.
    baseX_ = std::min(needed, 2 * baseX_);
    for (const ControlDescription& control : tmpl.controls)
        createControl(control);
    QRect size = mapDialogRect(0, 0, tmpl.width, tmpl.height);
    setFixedSize(size.size());
}

CBaseDialog::~CBaseDialog() = default;

// Four horizontal units make one baseX_ and eight vertical ones one baseY_. The added 2 and 4
// round to the nearest pixel: with a baseX_ of 7, 5 units are 8.75 pixels and become 9.
QRect CBaseDialog::mapDialogRect(int x, int y, int w, int h) const {
    auto px = [this](int du) { return (du * baseX_ + 2) / 4; };
    auto py = [this](int du) { return (du * baseY_ + 4) / 8; };
    return QRect(px(x), py(y), px(w), py(h));
}

// The dialog is the Qt parent of each widget and deletes it. Initial texts are set before the
// signals are connected, so building the dialog calls no handler.
void CBaseDialog::createControl(const ControlDescription& control) {
    QWidget* widget = nullptr;
    switch (control.kind) {
        case ControlKind::Label: {
            auto* label = new QLabel(control.text, this);
            label->setTextFormat(Qt::PlainText);
            label->setWordWrap(true);
            label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            widget = label;
            break;
        }
        case ControlKind::Edit: {
            auto* edit = new QLineEdit(control.text, this);
            if (control.style & StyleReadOnly)
                edit->setReadOnly(true);
            // The validator limits typing only. setText passes it by, and an empty field is still
            // possible, so the value has to be checked again when it is read.
            if (control.style & StyleDigitsOnly)
                edit->setValidator(
                    new QRegularExpressionValidator(QRegularExpression("[0-9]*"), edit));
            if (control.style & StyleRightAlign)
                edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            int id = control.id;
            // textChanged also fires when the program sets the text, hence the check for a running
            // exchange.
            connect(edit, &QLineEdit::textChanged, this, [this, id] {
                if (!exchanging())
                    onEditChanged(id);
            });
            widget = edit;
            break;
        }
        case ControlKind::Button:
        case ControlKind::DefaultButton: {
            auto* button = new QPushButton(control.text, this);
            // Enter presses only the default button, never whichever has the focus.
            button->setAutoDefault(false);
            if (control.kind == ControlKind::DefaultButton)
                button->setDefault(true);
            int id = control.id;
            connect(button, &QPushButton::clicked, this, [this, id] { onCommand(id); });
            widget = button;
            break;
        }
        case ControlKind::CheckBox: {
            auto* box = new QCheckBox(control.text, this);
            int id = control.id;
            // clicked, unlike toggled, is not emitted by setChecked, so it reports the user's own
            // clicks.
            connect(box, &QCheckBox::clicked, this, [this, id] {
                if (!exchanging())
                    onCheckClicked(id);
            });
            widget = box;
            break;
        }
        case ControlKind::ListView: {
            auto* list = new CListView((control.style & StyleMultiSelect) != 0, this);
            int id = control.id;
            connect(list, &CListView::clickedRow, this, [this, id](int row) {
                if (!exchanging())
                    onListClick(id, row);
            });
            connect(list, &CListView::doubleClickedRow, this, [this, id](int row) {
                if (!exchanging())
                    onListDoubleClick(id, row);
            });
            widget = list;
            break;
        }
        case ControlKind::Swatch: {
            auto* swatch = new CSwatch(this);
            int id = control.id;
            connect(swatch, &CSwatch::clicked, this, [this, id] { onCommand(id); });
            widget = swatch;
            break;
        }
    }
    widget->setGeometry(mapDialogRect(control.x, control.y, control.width, control.height));
    // Controls with the static id are not registered, so the lookups by id cannot reach them. They
    // keep the text they were created with.
    if (control.id != kStaticId) {
        widget->setObjectName(QString::number(control.id));
        controls_[control.id] = widget;
    }
}

QWidget* CBaseDialog::control(int id) const {
    auto it = controls_.find(id);
    return it != controls_.end() ? it->second : nullptr;
}

// This and the next four lookups return null both for an unknown id and for a control of another
// kind, so callers have to check the result.
QLineEdit* CBaseDialog::edit(int id) const {
    return qobject_cast<QLineEdit*>(control(id));
}

QPushButton* CBaseDialog::button(int id) const {
    return qobject_cast<QPushButton*>(control(id));
}

QCheckBox* CBaseDialog::checkBox(int id) const {
    return qobject_cast<QCheckBox*>(control(id));
}

CListView* CBaseDialog::listView(int id) const {
    return qobject_cast<CListView*>(control(id));
}

CSwatch* CBaseDialog::swatch(int id) const {
    return qobject_cast<CSwatch*>(control(id));
}

void CBaseDialog::enableControl(int id, bool enabled) {
    if (QWidget* w = control(id))
        w->setEnabled(enabled);
}

// A control that does not exist counts as disabled.
bool CBaseDialog::isControlEnabled(int id) const {
    QWidget* w = control(id);
    return w != nullptr && w->isEnabled();
}

// Does nothing for an unknown id or for a control without text, since every cast then gives null.
void CBaseDialog::setControlText(int id, const QString& text) {
    QWidget* w = control(id);
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
        e->setText(text);
        // A field the user cannot edit shows the start of its text (the id of a row).
        if (e->isReadOnly())
            e->setCursorPosition(0);
    } else if (auto* b = qobject_cast<QAbstractButton*>(w))
        b->setText(text);
    else if (auto* l = qobject_cast<QLabel*>(w))
        l->setText(text);
}

QString CBaseDialog::controlText(int id) const {
    QWidget* w = control(id);
    if (auto* e = qobject_cast<QLineEdit*>(w))
        return e->text();
    if (auto* b = qobject_cast<QAbstractButton*>(w))
        return b->text();
    if (auto* l = qobject_cast<QLabel*>(w))
        return l->text();
    return {};
}

// A counter rather than a flag, so that an exchange started within another does not end the
// silence too early. It stays raised while a failed field shows its message. When reading fails,
// the fields handled before the bad one have already stored their values, so a false result does
// not mean that nothing changed.
bool CBaseDialog::updateData(bool saveAndValidate) {
    ++exchanging_;
    DataExchange dx(*this, saveAndValidate);
    doDataExchange(dx);
    --exchanging_;
    return !dx.failed();
}

void CBaseDialog::showModeless() {
    show();
    raise();
    activateWindow();
}

void CBaseDialog::doDataExchange(DataExchange&) {}

// Receives the id of each clicked button or swatch. An override has to pass OK and Cancel on to
// this version, or those buttons stop working.
void CBaseDialog::onCommand(int id) {
    if (id == kIdOk)
        onOk();
    else if (id == kIdCancel)
        onCancel();
}

void CBaseDialog::onEditChanged(int) {}
void CBaseDialog::onCheckClicked(int) {}
void CBaseDialog::onListClick(int, int) {}
void CBaseDialog::onListDoubleClick(int, int) {}

void CBaseDialog::onOk() {
    accept();
}

void CBaseDialog::onCancel() {
    // The qualified call is essential: a plain reject() would reach the override below, which
    // calls onCancel again without end.
    QDialog::reject();
}

void CBaseDialog::reject() {
    // Escape and the close button arrive here.
    onCancel();
}

// ---- data exchange ----

namespace {
// Fields show and read numbers with a decimal point, whatever language the
// C library was switched to.
locale_t cNumbers() {
    // Created once on first use and kept for the whole run.
    static const locale_t c = newlocale(LC_NUMERIC_MASK, "C", locale_t(0));
    return c;
}
}  // namespace

// Gives nothing for text that is not a whole number: empty, "1.5", "12a" or a sign alone, which
// strtoll does not convert.
std::optional<long long> parseInteger(const QString& text) {
    QByteArray bytes = text.trimmed().toLatin1();
    if (bytes.isEmpty())
        return std::nullopt;
    for (int i = 0; i < bytes.size(); ++i) {
        char c = bytes[i];
        bool sign = i == 0 && (c == '-' || c == '+');
        if (!sign && (c < '0' || c > '9'))
            return std::nullopt;
    }
    // strtoll sets errno on overflow but does not clear it on success, so an old ERANGE would be
    // taken for a new one.
    errno = 0;
    char* end = nullptr;
    long long value = std::strtoll(bytes.constData(), &end, 10);
    if (end == bytes.constData() || *end != '\0')
        return std::nullopt;
    // Too large a number is returned as the limit instead of nothing, so the user is told the
    // allowed range and not that the text is no number.
    if (errno == ERANGE)
        return value < 0 ? LLONG_MIN : LLONG_MAX;
    return value;
}

std::optional<double> parseReal(const QString& text) {
    QByteArray bytes = text.trimmed().toLatin1();
    if (bytes.isEmpty())
        return std::nullopt;
    // Plain decimal notation only: no hexadecimal, no "inf" or "nan".
    for (char c : bytes)
        if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E'))
            return std::nullopt;
    char* end = nullptr;
    double value = strtod_l(bytes.constData(), &end, cNumbers());
    // Catches text made of permitted characters that is still no number, such as "1e" or "1-2",
    // where reading stops before the end.
    if (end == bytes.constData() || *end != '\0')
        return std::nullopt;
    return value;
}

// Finds the shortest text from six digits up that reads back as the same float. 0.1 needs no more
// than six, while 16777216 needs eight, because with seven it would read back as 16777220.
QString floatText(float value) {
    for (int precision = 6; precision <= 9; ++precision) {
        QByteArray text = QByteArray::number(double(value), 'g', precision);
        if (strtof_l(text.constData(), nullptr, cNumbers()) == value)
            return QString::fromLatin1(text);
    }
    return QString::number(double(value), 'g', 9);
}

void DataExchange::fail(int id, const QString& message) {
    // Set before the message appears. Every later field of the exchange sees it and returns, so
    // the user gets one message at a time.
    failed_ = true;
    messageBox(&dialog_, message, kProgramCaption, MessageIcon::Warning);
    // Back into the field, the cursor where it was, so that typing can go on.
    if (QWidget* w = dialog_.control(id))
        w->setFocus(Qt::OtherFocusReason);
}

// `value` changes only when the text passes all checks. An id without an edit field is skipped and
// does not count as a failure.
void DataExchange::intField(int id, int32_t& value, int32_t min, int32_t max) {
    if (failed_)
        return;
    QLineEdit* e = dialog_.edit(id);
    if (e == nullptr)
        return;
    if (!save_) {
        e->setText(QString::number(value));
        return;
    }
    std::optional<long long> parsed = parseInteger(e->text());
    if (!parsed) {
        fail(id, uiText("Zadejte celé číslo."));
        return;
    }
    // Compared as long long before narrowing, so 4294967297 is refused and cannot wrap round to 1.
    if (*parsed < min || *parsed > max) {
        fail(id, uiText("Zadejte celé číslo od %1 do %2.").arg(min).arg(max));
        return;
    }
    value = int32_t(*parsed);
}

void DataExchange::unsignedField(int id, uint32_t& value, uint32_t min, uint32_t max) {
    if (failed_)
        return;
    QLineEdit* e = dialog_.edit(id);
    if (e == nullptr)
        return;
    if (!save_) {
        e->setText(QString::number(value));
        return;
    }
    std::optional<long long> parsed = parseInteger(e->text());
    // A negative number gets the same message as text that is no number; the range is mentioned
    // only for values from 0 up.
    if (!parsed || *parsed < 0) {
        fail(id, uiText("Zadejte kladné celé číslo."));
        return;
    }
    if (*parsed < (long long)min || *parsed > (long long)max) {
        fail(id, uiText("Zadejte celé číslo od %1 do %2.").arg(min).arg(max));
        return;
    }
    value = uint32_t(*parsed);
}

void DataExchange::floatField(int id, float& value, float min, float max) {
    if (failed_)
        return;
    QLineEdit* e = dialog_.edit(id);
    if (e == nullptr)
        return;
    if (!save_) {
        e->setText(floatText(value));
        return;
    }
    std::optional<double> parsed = parseReal(e->text());
    if (!parsed) {
        fail(id, uiText("Zadejte číslo."));
        return;
    }
    // Rounded to float before the comparison, because the limits are floats. With a minimum of
    // 0.1f the typed "0.1" would, as a double, lie just below it and be refused. Text such as
    // "1e999" becomes infinite and fails the isfinite test.
    float f = float(*parsed);
    if (!std::isfinite(f) || f < min || f > max) {
        fail(id, uiText("Zadejte číslo od %1 do %2.").arg(floatText(min), floatText(max)));
        return;
    }
    value = f;
}

// Text is taken as it stands, with no check of its own. It still respects an earlier failure, so
// nothing is stored after a bad field.
void DataExchange::textField(int id, QString& value) {
    if (failed_)
        return;
    if (save_)
        value = dialog_.controlText(id);
    else
        dialog_.setControlText(id, value);
}

void DataExchange::checkField(int id, bool& value) {
    if (failed_)
        return;
    QCheckBox* box = dialog_.checkBox(id);
    if (box == nullptr)
        return;
    // Setting the box from here does not call onCheckClicked, so a dialog that depends on its
    // state must update itself after the exchange.
    if (save_)
        value = box->isChecked();
    else
        box->setChecked(value);
}
