/*
 * Builds the filters' parameter dialogs from tables and carries values between their controls and
 * the filters. A layout is made once per dialog resource, from the filter's parameter declarations
 * and the labels kept here, and each window refers to it. The window holds its values in maps
 * keyed by control id: setters change only the maps until refreshControls() shows them, and
 * readControls() has to succeed before the getters give what the user typed. The factory returns
 * the window inside a handle, which stays usable after the window has gone.
 */
#include "ui/parameter_dialogs.h"

#include <QLineEdit>

#include "app/user_interface.h"
#include "filters/clip_start.h"
#include "filters/config_interface.h"
#include "filters/plavouci_prumer.h"
#include "filters/remove_near.h"
#include "filters/remove_stairs.h"
#include "filters/save_gps_segment.h"
#include "filters/smothen.h"
#include "filters/subdivide.h"
#include "matching/default_merge.h"
#include "matching/deformation_matching.h"
#include "matching/positional_matching.h"
#include "matching/robust_merge.h"
#include "ui/platform.h"
#include "ui/undo_commands.h"

namespace {

// For Float fields, which need characters other than digits, such as the decimal separator.
constexpr unsigned kNumber = StyleRightAlign;
constexpr unsigned kDigits = StyleRightAlign | StyleDigitsOnly;

// A dialog of labelled edit rows: label on the left, field on the right.
struct RowLayout {
    int labelWidth;
    int fieldWidth;
    int top = 7;
    int rowHeight = 18;

    // In dialog units. With a label width of 110, row 1 has y = 7 + 1 * 18 = 25, so its field
    // starts at x = 7 + 110 + 4 = 121; the label sits 2 lower to line up with the text in the
    // field.
    void add(DialogTemplate& t, int row, const QString& label, int id, unsigned style) const {
        int y = top + row * rowHeight;
        t.controls.push_back({kStaticId, ControlKind::Label, label, 7, y + 2, labelWidth, 10, 0});
        t.controls.push_back(
            {id, ControlKind::Edit, QString(), 7 + labelWidth + 4, y, fieldWidth, 13, style});
    }
    // A margin of 7 on both sides and a gap of 4: widths 110 and 60 give 7 + 110 + 4 + 60 + 7 =
    // 188.
    int width() const { return 7 + labelWidth + 4 + fieldWidth + 7; }
    int height(int rows) const { return top + rows * rowHeight + 3; }
};

// The labels of a dialog made of rows, keyed by the filter's control ids: an
// edit row for each number, a check box for each check, in the order of the
// filter's parameters; then "Přepočítat" when the dialog has one.
struct RowDialog {
    int resource;
    const char* caption;
    RowLayout rows;
    std::map<int, const char*> labels;
    int recomputeButton = 0;  // 0: every change applies at once
};

// An id missing from the table gives an empty label and no error, so a newly declared number still
// gets its row, only without a text.
QString labelOf(const RowDialog& d, int id) {
    auto it = d.labels.find(id);
    return it != d.labels.end() ? QString::fromUtf8(it->second) : QString();
}

// The edit rows of the numbers; returns how many there are.
int addNumberRows(ParameterDialogLayout& s, const RowDialog& d) {
    int row = 0;
    // Only numbers use up a row, so a check or a text declared between two of them leaves no gap.
    for (const ParameterDeclaration& declaration : s.fields)
        if (declaration.isNumber())
            d.rows.add(s.dialog, row++, labelOf(d, declaration.controlId), declaration.controlId,
                       declaration.type == ParameterDeclaration::Type::Float ? kNumber : kDigits);
    return row;
}

// Places the number rows first; when there is a button, the checks follow below them and the
// button comes last. Controls are added in that order, with y moving down past each one.
ParameterDialogLayout rowDialog(const RowDialog& d,
                                const std::vector<ParameterDeclaration>& declarations) {
    ParameterDialogLayout s;
    s.dialog.resourceId = d.resource;
    s.dialog.caption = d.caption;
    s.fields = declarations;
    s.recomputeButton = d.recomputeButton;
    int rows = addNumberRows(s, d);
    s.dialog.width = d.rows.width();
    s.dialog.height = d.rows.height(rows);
    // The height set above is final here. Check boxes are laid out only in a dialog that has the
    // button, so a filter with checks needs a button id in its table entry.
    if (d.recomputeButton == 0)
        return s;
    int y = d.rows.height(rows) + 2;
    auto& c = s.dialog.controls;
    for (const ParameterDeclaration& declaration : declarations) {
        if (declaration.type != ParameterDeclaration::Type::Check)
            continue;
        c.push_back({declaration.controlId, ControlKind::CheckBox,
                     labelOf(d, declaration.controlId), 7, y, 150, 12, 0});
        // With three number rows y starts at 7 + 3 * 18 + 3 + 2 = 66; two checks stand at 66 and
        // 80, the button at 96, and the dialog is 96 + 14 + 7 = 117 high.
        y += 14;
    }
    y += 2;
    c.push_back(
        {d.recomputeButton, ControlKind::Button, "Přepočítat", d.rows.width() - 67, y, 60, 14, 0});
    s.dialog.height = y + 14 + 7;
    return s;
}

// An entry gives the resource, the caption, the widths of label and field, the labels by control
// id and, where there is one, the id of the button. The order of the labels has no effect, since
// rows follow the filter's declarations. Resource 146 has no entry because saveDialog lays it out
// by hand.
const RowDialog kRowDialogs[] = {
    {130,
     "Oříznutí začátku",
     {130, 60},
     {{ConfClipStartFilter::SkipCountControl, "Ignorovat prvních x prvků:"},
      {ConfClipStartFilter::MinRunLengthControl, "Mimimální délka úseku::"},
      {ConfClipStartFilter::MaxDistanceControl, "Maximální vzdálenost od průměru:"},
      {ConfClipStartFilter::InitialLengthControl, "Délka počátečního úseku:"}}},
    {134,
     "Plovoucí průměr",
     {110, 60},
     {{ConfPlavouciPrumerFilter::HalfWindowControl, "Délka poloviny okna:"}}},
    {135,
     "Odstranění blízkých bodů",
     {110, 60},
     {{ConfRemoveNearFilter::MinDistanceControl, "Minimální vzálenost:"}}},
    {136,
     "Vyhlazování",
     {110, 60},
     {{ConfSmothenFilter::MaxDistanceControl, "Maximální vzdálenost"}}},
    {137, "Zjemnění", {110, 60}, {{ConfSubdivideFilter::StepControl, "Vzdálenost"}}},
    {145,
     "Odstranění schodů",
     {110, 60},
     {{ConfRemoveStairsFilter::MaxStairControl, "Maximální velikost schodu"}}},
    {144,
     "Standardní slučování",
     {120, 60},
     {{ConfDefaultMergeFilter::IdDampingD, "Tlumení v D:"},
      {ConfDefaultMergeFilter::IdDampingS, "Tlumeni v S:"},
      {ConfDefaultMergeFilter::IdDeviationD, "Odchylka v D:"},
      {ConfDefaultMergeFilter::IdDeviationS, "Odchylka v S:"},
      {ConfDefaultMergeFilter::IdMinTracksD, "Minimální počet tras v D:"},
      {ConfDefaultMergeFilter::IdMinTracksS, "Minimálni počet tras v S:"}}},
    {141,
     "Deformační přiřazování",
     {170, 70},
     {{ConfDeformationMatchingFilter::IdACP, "Penalta za změnu úhlu (ACP)"},
      {ConfDeformationMatchingFilter::IdCs, "Cs"},
      {ConfDeformationMatchingFilter::IdKs, "Ks"},
      {ConfDeformationMatchingFilter::IdMPT, "Minimální penalizované pootočení (MPT):"},
      {ConfDeformationMatchingFilter::IdTP, "Penalta za poototočeni (TP):"},
      {ConfDeformationMatchingFilter::IdZCP, "Penalta za překročení nuly (ZCP):"},
      {ConfDeformationMatchingFilter::IdMaxChange, "Maximální povolená změna:"}},
     1021},
    {150,
     "Polohové přiřazování",
     {170, 60},
     {{ConfPositionalMatchingFilter::IdGate, "Maximální vzdálenost bodů (m):"},
      {ConfPositionalMatchingFilter::IdSigma, "Obvyklá odchylka přijímačů (m):"},
      {ConfPositionalMatchingFilter::IdProgressScale, "Penalta za rozdílný postup (m):"},
      {ConfPositionalMatchingFilter::IdUseTimes, "Použít časy záznamu"},
      {ConfPositionalMatchingFilter::IdDetectReversed, "Rozpoznat opačný směr"}},
     1065},
    {151,
     "Robustní slučování",
     {170, 60},
     {{ConfRobustMergeFilter::IdGate, "Maximální vzdálenost bodů (m):"},
      {ConfRobustMergeFilter::IdPasses, "Počet průchodů:"},
      {ConfRobustMergeFilter::IdHuber, "Práh Huberova odhadu:"},
      {ConfRobustMergeFilter::IdMergeAltitude, "Slučovat nadmořskou výšku"}},
     1074},
};

// The deformation matching's rows, then its two formulas and "Přepočítat"
// below them.
ParameterDialogLayout deformationDialog(const RowDialog& d,
                                        const std::vector<ParameterDeclaration>& declarations) {
    ParameterDialogLayout s;
    s.dialog.resourceId = d.resource;
    s.dialog.caption = d.caption;
    s.fields = declarations;
    s.recomputeButton = d.recomputeButton;
    // addNumberRows both adds the rows and returns their count, from which the place of the
    // formulas follows: seven rows give 7 + 7 * 18 + 3 + 2 = 138.
    int y = d.rows.height(addNumberRows(s, d)) + 2;
    auto& c = s.dialog.controls;
    c.push_back({kStaticId, ControlKind::Label, "Ws=(Ks*|L1-L0|)/((1-Cs)*min{L0,L1}+Cs*max{LO,L1})",
                 7, y, 380, 10, 0});
    c.push_back({kStaticId, ControlKind::Label,
                 "Wb=ACP*(Velikost změny úhlu ve stupních)+ ZCP*(Přechod přes nulu?1:0)+TP*"
                 "abs(dot(odchozí vektory)-1)",
                 7, y + 12, 380, 10, 0});
    c.push_back(
        {d.recomputeButton, ControlKind::Button, "Přepočítat", 7 + 380 - 60, y + 28, 60, 14, 0});
    // The formulas set the width, 7 + 380 + 7, because the rows alone would need only 7 + 170 + 4
    // + 70 + 7 = 258.
    s.dialog.width = 394;
    s.dialog.height = y + 28 + 14 + 7;
    return s;
}

// The saving filter's file name with "..." to choose it, and its check box.
ParameterDialogLayout saveDialog(const std::vector<ParameterDeclaration>& declarations) {
    using Save = ConfSaveGPSSegmentFilter;
    ParameterDialogLayout s;
    s.dialog.resourceId = 146;
    s.dialog.caption = "Uložení";
    auto& c = s.dialog.controls;
    c.push_back({kStaticId, ControlKind::Label, "Jméno souboru", 7, 9, 60, 10, 0});
    // Read-only, so the user changes the name through the "..." button and not by typing.
    c.push_back(
        {Save::FileNameControl, ControlKind::Edit, QString(), 70, 7, 170, 13, StyleReadOnly});
    c.push_back({Save::BrowseControl, ControlKind::Button, "...", 244, 7, 20, 13, 0});
    c.push_back({Save::UsePathOnlyControl, ControlKind::CheckBox, "Používat pouze cestu", 7, 27,
                 150, 12, 0});
    c.push_back({Save::RecomputeControl, ControlKind::Button, "Přepočítat", 204, 27, 60, 14, 0});
    // Both sizes leave a margin of 7: the "..." button ends at 244 + 20 = 264 and the lower button
    // at 27 + 14 = 41.
    s.dialog.width = 271;
    s.dialog.height = 48;
    s.fields = declarations;
    s.recomputeButton = Save::RecomputeControl;
    return s;
}

ParameterDialogLayout buildLayout(int resourceId,
                                  const std::vector<ParameterDeclaration>& declarations) {
    if (resourceId == 146)
        return saveDialog(declarations);
    for (const RowDialog& d : kRowDialogs) {
        if (d.resource != resourceId)
            continue;
        return resourceId == 141 ? deformationDialog(d, declarations) : rowDialog(d, declarations);
    }
    // Carries no resource id; parameterDialogLayout takes an id of 0 to mean that there is no
    // dialog.
    ParameterDialogLayout none;
    return none;
}

}  // namespace

// Entries are never removed and each layout has its own allocation, so a returned pointer stays
// good while the program runs; the windows depend on this, as they keep a reference. The map has
// no lock, so calls must come from one thread.
const ParameterDialogLayout* parameterDialogLayout(const ConfigInterface& filter) {
    // Each class has one dialog and one list of parameters: built on first use.
    static std::map<int, std::unique_ptr<ParameterDialogLayout>> layouts;
    int resourceId = filter.dialogResource();
    auto it = layouts.find(resourceId);
    if (it == layouts.end()) {
        auto layout = std::make_unique<ParameterDialogLayout>(
            buildLayout(resourceId, filter.parameterDeclarations()));
        if (layout->dialog.resourceId == 0)
            layout.reset();
        // A null result is stored as well, so an unknown resource is built only once.
        it = layouts.emplace(resourceId, std::move(layout)).first;
    }
    return it->second.get();
}

// The filter may be null: the window then still shows and exchanges its values, but no edit is
// applied to anything.
CParameterDialog::CParameterDialog(const ParameterDialogLayout& layout, ConfigInterface* filter,
                                   QWidget* owner)
    : CBaseDialog(layout.dialog, owner), layout_(layout), filter_(filter) {}

// The four getters read the maps and not the controls, so typed text is seen here only after an
// exchange that saves. They use find instead of operator[], so an unknown id gives 0, an empty
// text or false and adds no entry.
int32_t CParameterDialog::intValue(int id) const {
    auto it = ints_.find(id);
    return it != ints_.end() ? it->second : 0;
}

float CParameterDialog::floatValue(int id) const {
    auto it = floats_.find(id);
    return it != floats_.end() ? it->second : 0.0f;
}

std::string CParameterDialog::textValue(int id) const {
    auto it = texts_.find(id);
    return it != texts_.end() ? it->second.toStdString() : std::string();
}

bool CParameterDialog::checkValue(int id) const {
    auto it = checks_.find(id);
    return it != checks_.end() && it->second;
}

// One pass serves both directions, filling the controls or reading them as dx says. A field that
// no setter has touched gets a zero or empty entry from operator[], so there is always a value to
// exchange.
void CParameterDialog::doDataExchange(DataExchange& dx) {
    using Type = ParameterDeclaration::Type;
    for (const ParameterDeclaration& field : layout_.fields) {
        int id = field.controlId;
        switch (field.type) {
            case Type::Int:
                dx.intField(id, ints_[id], int32_t(field.min), int32_t(field.max));
                break;
            // The negative case is cut off before the conversion: -5 would turn into 4294967291,
            // but becomes 0.
            case Type::Unsigned: {
                // Kept as an int for the filter; the values fit either way.
                uint32_t value = uint32_t(std::max<int32_t>(0, ints_[id]));
                dx.unsignedField(id, value, uint32_t(field.min), uint32_t(field.max));
                // The field works on a local copy, which goes back to the map only after a
                // successful read; a failed one leaves the old value in place.
                if (dx.saving() && !dx.failed())
                    ints_[id] = int32_t(value);
                break;
            }
            case Type::Float:
                dx.floatField(id, floats_[id], float(field.min), float(field.max));
                break;
            case Type::Text:
                dx.textField(id, texts_[id]);
                break;
            case Type::Check:
                dx.checkField(id, checks_[id]);
                break;
        }
    }
}

void CParameterDialog::onEditChanged(int id) {
    // Without "Přepočítat" every change of a field applies at once.
    if (layout_.recomputeButton != 0 || filter_ == nullptr)
        return;
    // An id that is not among the declared parameters applies nothing.
    for (const ParameterDeclaration& field : layout_.fields)
        if (field.controlId == id)
            applyParameterEdit(*filter_, id, [this] { filter_->configurationChanged(); });
}

void CParameterDialog::onCommand(int id) {
    // The test against 0 is needed because 0 means that the dialog has no button; without it a
    // command with id 0 would count as a press.
    if (id == layout_.recomputeButton && layout_.recomputeButton != 0) {
        if (filter_ != nullptr)
            applyParameterEdit(*filter_, id, [this] { filter_->configurationChanged(); });
        return;
    }
    // The resource is tested along with the id, because a control id has its meaning only within
    // its own dialog.
    if (layout_.dialog.resourceId == 146 && id == ConfSaveGPSSegmentFilter::BrowseControl) {
        browseSegmentFile();
        return;
    }
    CBaseDialog::onCommand(id);
}

// A click on a check in any other dialog applies nothing by itself. In the saving dialog ticking
// and clearing do the same.
void CParameterDialog::onCheckClicked(int id) {
    // The saving filter stops writing at once; the box itself is taken over by "Přepočítat".
    if (layout_.dialog.resourceId == 146 && id == ConfSaveGPSSegmentFilter::UsePathOnlyControl)
        if (auto* save = dynamic_cast<ConfSaveGPSSegmentFilter*>(filter_))
            applyParameterEdit(*save, id, [save] { save->fileName.clear(); });
}

// saveFileName gives an empty path on cancelling and also for a file or folder it refuses; the
// control and the filter then stay as they were. Otherwise the path goes into the control, not
// directly into texts_, which takes it over at the next exchange that saves.
void CParameterDialog::browseSegmentFile() {
    QString path = saveFileName(parentWidget(), "seg", QString::fromLatin1(kSegmentFileFilter));
    if (path.isEmpty())
        return;
    setControlText(ConfSaveGPSSegmentFilter::FileNameControl, path);
    if (auto* save = dynamic_cast<ConfSaveGPSSegmentFilter*>(filter_))
        applyParameterEdit(*save, ConfSaveGPSSegmentFilter::FileNameControl,
                           [save] { save->fileName.clear(); });
}

// Escape and the close button only hide the window (Enter presses nothing,
// there is no default button); the values stay as the last change left them.
void CParameterDialog::onOk() {
    // The window is hidden and not destroyed, so the handle keeps it and show() brings the same
    // one back with its values.
    hide();
}

void CParameterDialog::onCancel() {
    hide();
}

// When the owner window has already destroyed this one, the QPointer is null and delete does
// nothing, so it is not destroyed twice. Otherwise it goes at once, since it holds a plain pointer
// to the filter that must not be used after the filter's end.
ParameterDialogHandle::~ParameterDialogHandle() {
    delete window_.data();
}

void ParameterDialogHandle::show() {
    if (window_)
        window_->showModeless();
}

// As with the other setters, the control keeps its old content until refreshControls() is called,
// so several values can be set and then shown together.
void ParameterDialogHandle::setInt(int id, int32_t value) {
    if (window_)
        window_->setInt(id, value);
}

void ParameterDialogHandle::setFloat(int id, float value) {
    if (window_)
        window_->setFloat(id, value);
}

void ParameterDialogHandle::setText(int id, const std::string& value) {
    if (window_)
        window_->setText(id, value);
}

void ParameterDialogHandle::setCheck(int id, bool value) {
    if (window_)
        window_->setCheck(id, value);
}

void ParameterDialogHandle::refreshControls() {
    if (window_)
        window_->updateData(false);
}

// False means either that a field was refused or that the window has gone. The getters should not
// be used then: fields ahead of the refused one may already hold new values.
bool ParameterDialogHandle::readControls() {
    return window_ && window_->updateData(true);
}

// The 0 given without a window looks the same as a real 0; only the result of readControls() tells
// them apart.
int32_t ParameterDialogHandle::intValue(int id) const {
    return window_ ? window_->intValue(id) : 0;
}

float ParameterDialogHandle::floatValue(int id) const {
    return window_ ? window_->floatValue(id) : 0.0f;
}

std::string ParameterDialogHandle::textValue(int id) const {
    return window_ ? window_->textValue(id) : std::string();
}

bool ParameterDialogHandle::checkValue(int id) const {
    return window_ && window_->checkValue(id);
}

std::unique_ptr<ParameterDialog> QtParameterDialogFactory::createDialog(int resourceId,
                                                                        ConfigInterface& filter,
                                                                        RedrawTarget*) {
    // The layout is found by the filter's own resource, so resourceId has to agree with it; a
    // mismatch or an unknown resource gives null.
    const ParameterDialogLayout* layout = parameterDialogLayout(filter);
    if (layout == nullptr || layout->dialog.resourceId != resourceId)
        return nullptr;
    // Both the owner, as the Qt parent, and the handle can destroy this window; the handle's
    // QPointer notices when the owner was first. Nothing is visible until show().
    auto* window = new CParameterDialog(*layout, &filter, owner_.data());
    return std::make_unique<ParameterDialogHandle>(window);
}
