#pragma once

#include <QDialog>
#include <QFrame>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "core/colorref.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class CListView;
class DataExchange;

// Control kinds of a dialog description.
enum class ControlKind {
    Label,          // static text, usually without an id
    Edit,           // one-line edit field
    Button,         // push button
    DefaultButton,  // push button pressed by Enter
    CheckBox,       // check box that toggles itself
    ListView,       // CListView
    Swatch          // framed rectangle filled with a colour, clickable
};

// Style bits of a control.
enum ControlStyle : unsigned {
    StyleNone = 0,
    StyleReadOnly = 1,
    StyleDigitsOnly = 2,
    StyleRightAlign = 4,
    StyleMultiSelect = 8
};

// Control id of labels that nothing addresses.
constexpr int kStaticId = -1;
// The two standard button ids.
constexpr int kIdOk = 1;
constexpr int kIdCancel = 2;

struct ControlDescription {
    int id = kStaticId;
    ControlKind kind = ControlKind::Label;
    QString text;
    int x = 0, y = 0, width = 0, height = 0;  // dialog units
    unsigned style = StyleNone;
};

// A dialog as its resource describes it: size in dialog units, caption, controls.
struct DialogTemplate {
    int resourceId = 0;
    QString caption;
    int width = 0, height = 0;
    std::vector<ControlDescription> controls;
    bool closeButton = true;  // false: title bar without a close button
};

// Swatch of a colour (0x00BBGGRR) with a black frame; empty shows the dialog background.
class CSwatch : public QFrame {
    Q_OBJECT
  public:
    explicit CSwatch(QWidget* parent = nullptr);
    void setColour(std::optional<COLORREF> colour);
    std::optional<COLORREF> colour() const { return colour_; }
  signals:
    void clicked();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    std::optional<COLORREF> colour_;
};

// A dialog built from a DialogTemplate. Every control has its id as object
// name, so it can be found by `findChild<QWidget*>("1010")`. Positions in
// dialog units are scaled by the dialog font like on the platform the
// resources were drawn for (a quarter of the average character width, an
// eighth of the character height).
class CBaseDialog : public QDialog {
    Q_OBJECT

  public:
    CBaseDialog(const DialogTemplate& tmpl, QWidget* owner);
    ~CBaseDialog() override;

    int resourceId() const { return resourceId_; }
    QWidget* control(int id) const;
    QLineEdit* edit(int id) const;
    QPushButton* button(int id) const;
    QCheckBox* checkBox(int id) const;
    CListView* listView(int id) const;
    CSwatch* swatch(int id) const;

    void enableControl(int id, bool enabled);
    bool isControlEnabled(int id) const;
    void setControlText(int id, const QString& text);
    QString controlText(int id) const;

    // Runs doDataExchange towards the controls (false) or from them with
    // validation (true); false when a field failed validation. Change
    // notifications of the controls are ignored meanwhile.
    bool updateData(bool saveAndValidate);
    bool exchanging() const { return exchanging_ > 0; }

    // Shows a modeless dialog and brings it to the front.
    void showModeless();

    // Converts dialog units to pixels for this dialog's font.
    QRect mapDialogRect(int x, int y, int w, int h) const;

  protected:
    static QString qs(const std::string& s) { return QString::fromStdString(s); }

    // While one lives, change notifications of the controls are ignored
    // (for code that fills controls outside a data exchange).
    class Quiet {
      public:
        explicit Quiet(CBaseDialog& d) : d_(d) { ++d_.exchanging_; }
        ~Quiet() { --d_.exchanging_; }
        Quiet(const Quiet&) = delete;
        Quiet& operator=(const Quiet&) = delete;

      private:
        CBaseDialog& d_;
    };

    virtual void doDataExchange(DataExchange& dx);
    // A button (or a clickable swatch) was pressed. Ids 1 and 2 default to
    // onOk and onCancel.
    virtual void onCommand(int id);
    virtual void onEditChanged(int id);
    virtual void onCheckClicked(int id);
    virtual void onListClick(int id, int row);
    virtual void onListDoubleClick(int id, int row);
    virtual void onOk();
    virtual void onCancel();

    void reject() override;

  private:
    void createControl(const ControlDescription& control);

    int resourceId_ = 0;
    int baseX_ = 6;
    int baseY_ = 13;
    int exchanging_ = 0;
    std::map<int, QWidget*> controls_;
};

// One pass of data exchange between a dialog's variables and its controls.
// Reading stops at the first invalid field: it tells the user with the
// standard validation message, puts the focus back into the field and marks
// the pass failed.
class DataExchange {
  public:
    DataExchange(CBaseDialog& dialog, bool saveAndValidate)
        : dialog_(dialog), save_(saveAndValidate) {}

    bool saving() const { return save_; }
    bool failed() const { return failed_; }

    void intField(int id, int32_t& value, int32_t min, int32_t max);
    void unsignedField(int id, uint32_t& value, uint32_t min, uint32_t max);
    void floatField(int id, float& value, float min, float max);
    void textField(int id, QString& value);
    void checkField(int id, bool& value);

  private:
    void fail(int id, const QString& message);

    CBaseDialog& dialog_;
    bool save_;
    bool failed_ = false;
};

// Text of a float for an edit field: the shortest form that reads back as the same float.
QString floatText(float value);
// Parsing used by the data exchange; nothing on anything but a plain number.
std::optional<long long> parseInteger(const QString& text);
std::optional<double> parseReal(const QString& text);
