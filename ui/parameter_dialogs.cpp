#include "ui/parameter_dialogs.h"

#include <QLineEdit>

#include "app/user_interface.h"
#include "filters/config_interface.h"
#include "filters/save_gps_segment.h"
#include "ui/platform.h"
#include "ui/undo_commands.h"

namespace {

constexpr unsigned kNumber = StyleRightAlign;
constexpr unsigned kDigits = StyleRightAlign | StyleDigitsOnly;

// A dialog of labelled edit rows: label on the left, field on the right.
struct RowLayout {
    int labelWidth;
    int fieldWidth;
    int top = 7;
    int rowHeight = 18;

    void add(DialogTemplate& t, int row, const QString& label, int id, unsigned style) const {
        int y = top + row * rowHeight;
        t.controls.push_back({kStaticId, ControlKind::Label, label, 7, y + 2, labelWidth, 10, 0});
        t.controls.push_back(
            {id, ControlKind::Edit, QString(), 7 + labelWidth + 4, y, fieldWidth, 13, style});
    }
    int width() const { return 7 + labelWidth + 4 + fieldWidth + 7; }
    int height(int rows) const { return top + rows * rowHeight + 3; }
};

ParameterField onChange(int id, ParameterField::Type type, double min, double max) {
    return {id, type, min, max, true};
}

// The positional matching (150) and the robust merge (151): rows of values,
// check boxes, and "Přepočítat" to apply them.
void addMatchMergeLayouts(std::map<int, ParameterDialogLayout>& layouts) {
    using F = ParameterField;
    {
        ParameterDialogLayout s;
        s.dialog.resourceId = 150;
        s.dialog.caption = "Polohové přiřazování";
        RowLayout rows{170, 60};
        rows.add(s.dialog, 0, "Maximální vzdálenost bodů (m):", 1060, kNumber);
        rows.add(s.dialog, 1, "Obvyklá odchylka přijímačů (m):", 1061, kNumber);
        rows.add(s.dialog, 2, "Penalta za rozdílný postup (m):", 1062, kNumber);
        int y = rows.height(3) + 2;
        auto& c = s.dialog.controls;
        c.push_back({1063, ControlKind::CheckBox, "Použít časy záznamu", 7, y, 150, 12, 0});
        c.push_back({1064, ControlKind::CheckBox, "Rozpoznat opačný směr", 7, y + 14, 150, 12, 0});
        c.push_back(
            {1065, ControlKind::Button, "Přepočítat", rows.width() - 67, y + 30, 60, 14, 0});
        s.dialog.width = rows.width();
        s.dialog.height = y + 30 + 14 + 7;
        s.fields = {{1060, F::Float, 0, 100000, false},
                    {1061, F::Float, 0.01, 100000, false},
                    {1062, F::Float, 0.01, 100000, false},
                    {1063, F::Check, 0, 0, false},
                    {1064, F::Check, 0, 0, false}};
        s.recomputeButton = 1065;
        layouts[150] = s;
    }
    {
        ParameterDialogLayout s;
        s.dialog.resourceId = 151;
        s.dialog.caption = "Robustní slučování";
        RowLayout rows{170, 60};
        rows.add(s.dialog, 0, "Maximální vzdálenost bodů (m):", 1070, kNumber);
        rows.add(s.dialog, 1, "Počet průchodů:", 1071, kDigits);
        rows.add(s.dialog, 2, "Práh Huberova odhadu:", 1072, kNumber);
        int y = rows.height(3) + 2;
        auto& c = s.dialog.controls;
        c.push_back({1073, ControlKind::CheckBox, "Slučovat nadmořskou výšku", 7, y, 150, 12, 0});
        c.push_back(
            {1074, ControlKind::Button, "Přepočítat", rows.width() - 67, y + 16, 60, 14, 0});
        s.dialog.width = rows.width();
        s.dialog.height = y + 16 + 14 + 7;
        s.fields = {{1070, F::Float, 0, 100000, false},
                    {1071, F::Int, 1, 10, false},
                    {1072, F::Float, 0.1, 100, false},
                    {1073, F::Check, 0, 0, false}};
        s.recomputeButton = 1074;
        layouts[151] = s;
    }
}

std::map<int, ParameterDialogLayout> buildLayouts() {
    std::map<int, ParameterDialogLayout> layouts;

    {
        ParameterDialogLayout s;
        s.dialog.resourceId = 130;
        s.dialog.caption = "Oříznutí začátku";
        RowLayout rows{130, 60};
        rows.add(s.dialog, 0, "Ignorovat prvních x prvků:", 1000, kDigits);
        rows.add(s.dialog, 1, "Mimimální délka úseku::", 1001, kDigits);
        rows.add(s.dialog, 2, "Maximální vzdálenost od průměru:", 1002, kNumber);
        rows.add(s.dialog, 3, "Délka počátečního úseku:", 1003, kDigits);
        s.dialog.width = rows.width();
        s.dialog.height = rows.height(4);
        s.fields = {onChange(1000, ParameterField::Unsigned, 0, 300000),
                    onChange(1001, ParameterField::Unsigned, 1, 30000),
                    onChange(1002, ParameterField::Float, 0, 2000000),
                    onChange(1003, ParameterField::Int, 0, 99999)};
        layouts[130] = s;
    }
    // The four dialogs of one value.
    struct Single {
        int resource;
        const char* caption;
        const char* label;
        int id;
        ParameterField::Type type;
        double min, max;
        unsigned style;
    };
    const Single singles[] = {
        {134, "Plovoucí průměr", "Délka poloviny okna:", 1010, ParameterField::Int, 0, 100000,
         kDigits},
        {135, "Odstranění blízkých bodů", "Minimální vzálenost:", 1011, ParameterField::Float, 0,
         10000, kNumber},
        {136, "Vyhlazování", "Maximální vzdálenost", 1002, ParameterField::Float, 0, 100000,
         kNumber},
        {137, "Zjemnění", "Vzdálenost", 1009, ParameterField::Float, 0.01, 100000, kNumber},
        {145, "Odstranění schodů", "Maximální velikost schodu", 1043, ParameterField::Float, 0,
         1000000, kNumber},
    };
    for (const Single& one : singles) {
        ParameterDialogLayout s;
        s.dialog.resourceId = one.resource;
        s.dialog.caption = one.caption;
        RowLayout rows{110, 60};
        rows.add(s.dialog, 0, one.label, one.id, one.style);
        s.dialog.width = rows.width();
        s.dialog.height = rows.height(1);
        s.fields = {onChange(one.id, one.type, one.min, one.max)};
        layouts[one.resource] = s;
    }
    {
        ParameterDialogLayout s;
        s.dialog.resourceId = 146;
        s.dialog.caption = "Uložení";
        auto& c = s.dialog.controls;
        c.push_back({kStaticId, ControlKind::Label, "Jméno souboru", 7, 9, 60, 10, 0});
        c.push_back({1045, ControlKind::Edit, QString(), 70, 7, 170, 13, StyleReadOnly});
        c.push_back({1046, ControlKind::Button, "...", 244, 7, 20, 13, 0});
        c.push_back({1047, ControlKind::CheckBox, "Používat pouze cestu", 7, 27, 150, 12, 0});
        c.push_back({1048, ControlKind::Button, "Přepočítat", 204, 27, 60, 14, 0});
        s.dialog.width = 271;
        s.dialog.height = 48;
        s.fields = {{1045, ParameterField::Text, 0, 0, false},
                    {1047, ParameterField::Check, 0, 0, false}};
        s.recomputeButton = 1048;
        layouts[146] = s;
    }
    {
        ParameterDialogLayout s;
        s.dialog.resourceId = 141;
        s.dialog.caption = "Deformační přiřazování";
        RowLayout rows{170, 70};
        rows.add(s.dialog, 0, "Penalta za změnu úhlu (ACP)", 1022, kNumber);
        rows.add(s.dialog, 1, "Cs", 1023, kNumber);
        rows.add(s.dialog, 2, "Ks", 1026, kNumber);
        rows.add(s.dialog, 3, "Minimální penalizované pootočení (MPT):", 1027, kNumber);
        rows.add(s.dialog, 4, "Penalta za poototočeni (TP):", 1025, kNumber);
        rows.add(s.dialog, 5, "Penalta za překročení nuly (ZCP):", 1024, kNumber);
        rows.add(s.dialog, 6, "Maximální povolená změna:", 1041, kNumber);
        int y = rows.height(7) + 2;
        auto& c = s.dialog.controls;
        c.push_back({kStaticId, ControlKind::Label,
                     "Ws=(Ks*|L1-L0|)/((1-Cs)*min{L0,L1}+Cs*max{LO,L1})", 7, y, 380, 10, 0});
        c.push_back({kStaticId, ControlKind::Label,
                     "Wb=ACP*(Velikost změny úhlu ve stupních)+ ZCP*(Přechod přes nulu?1:0)+TP*"
                     "abs(dot(odchozí vektory)-1)",
                     7, y + 12, 380, 10, 0});
        c.push_back({1021, ControlKind::Button, "Přepočítat", 7 + 380 - 60, y + 28, 60, 14, 0});
        s.dialog.width = 394;
        s.dialog.height = y + 28 + 14 + 7;
        using F = ParameterField;
        s.fields = {{1022, F::Float, 0, 999999.875, false}, {1023, F::Float, 0, 10000000, false},
                    {1026, F::Float, 0, 10000000, false},   {1027, F::Float, 0, 99999, false},
                    {1025, F::Float, 0, 99999, false},      {1024, F::Float, 0, 999999, false},
                    {1041, F::Float, 0, 10000000, false}};
        s.recomputeButton = 1021;
        layouts[141] = s;
    }
    {
        ParameterDialogLayout s;
        s.dialog.resourceId = 144;
        s.dialog.caption = "Standardní slučování";
        RowLayout rows{120, 60};
        rows.add(s.dialog, 0, "Tlumení v D:", 1044, kNumber);
        rows.add(s.dialog, 1, "Tlumeni v S:", 1045, kNumber);
        rows.add(s.dialog, 2, "Odchylka v D:", 1042, kNumber);
        rows.add(s.dialog, 3, "Odchylka v S:", 1043, kNumber);
        rows.add(s.dialog, 4, "Minimální počet tras v D:", 1052, kDigits);
        rows.add(s.dialog, 5, "Minimálni počet tras v S:", 1053, kDigits);
        s.dialog.width = rows.width();
        s.dialog.height = rows.height(6);
        using F = ParameterField;
        s.fields = {onChange(1044, F::Float, 0, 99999), onChange(1045, F::Float, 0, 99999),
                    onChange(1042, F::Float, 0, 99999), onChange(1043, F::Float, 0, 9999),
                    onChange(1052, F::Int, 0, 10000),   onChange(1053, F::Int, 0, 10000)};
        layouts[144] = s;
    }
    addMatchMergeLayouts(layouts);
    return layouts;
}

}  // namespace

const ParameterDialogLayout* parameterDialogLayout(int resourceId) {
    static const std::map<int, ParameterDialogLayout> layouts = buildLayouts();
    auto it = layouts.find(resourceId);
    return it != layouts.end() ? &it->second : nullptr;
}

CParameterDialog::CParameterDialog(const ParameterDialogLayout& layout, ConfigInterface* filter,
                                   QWidget* owner)
    : CBaseDialog(layout.dialog, owner), layout_(layout), filter_(filter) {}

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

void CParameterDialog::doDataExchange(DataExchange& dx) {
    for (const ParameterField& field : layout_.fields) {
        switch (field.type) {
            case ParameterField::Int:
                dx.intField(field.id, ints_[field.id], int32_t(field.min), int32_t(field.max));
                break;
            case ParameterField::Unsigned: {
                // Kept as an int for the filter; the values fit either way.
                uint32_t value = uint32_t(std::max<int32_t>(0, ints_[field.id]));
                dx.unsignedField(field.id, value, uint32_t(field.min), uint32_t(field.max));
                if (dx.saving() && !dx.failed())
                    ints_[field.id] = int32_t(value);
                break;
            }
            case ParameterField::Float:
                dx.floatField(field.id, floats_[field.id], float(field.min), float(field.max));
                break;
            case ParameterField::Text:
                dx.textField(field.id, texts_[field.id]);
                break;
            case ParameterField::Check:
                dx.checkField(field.id, checks_[field.id]);
                break;
        }
    }
}

void CParameterDialog::onEditChanged(int id) {
    for (const ParameterField& field : layout_.fields)
        if (field.id == id && field.appliesOnChange && filter_ != nullptr)
            applyParameterEdit(*filter_, id, [this] { filter_->configurationChanged(); });
}

void CParameterDialog::onCommand(int id) {
    if (id == layout_.recomputeButton && layout_.recomputeButton != 0) {
        if (filter_ != nullptr)
            applyParameterEdit(*filter_, id, [this] { filter_->configurationChanged(); });
        return;
    }
    if (layout_.dialog.resourceId == 146 && id == ConfSaveGPSSegmentFilter::BrowseControl) {
        browseSegmentFile();
        return;
    }
    CBaseDialog::onCommand(id);
}

void CParameterDialog::onCheckClicked(int id) {
    // The saving filter stops writing at once; the box itself is taken over by "Přepočítat".
    if (layout_.dialog.resourceId == 146 && id == ConfSaveGPSSegmentFilter::UsePathOnlyControl)
        if (auto* save = dynamic_cast<ConfSaveGPSSegmentFilter*>(filter_))
            applyParameterEdit(*save, id, [save] { save->fileName.clear(); });
}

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
    hide();
}

void CParameterDialog::onCancel() {
    hide();
}

ParameterDialogHandle::~ParameterDialogHandle() {
    delete window_.data();
}

void ParameterDialogHandle::show() {
    if (window_)
        window_->showModeless();
}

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

bool ParameterDialogHandle::readControls() {
    return window_ && window_->updateData(true);
}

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
    const ParameterDialogLayout* layout = parameterDialogLayout(resourceId);
    if (layout == nullptr)
        return nullptr;
    auto* window = new CParameterDialog(*layout, &filter, owner_.data());
    return std::make_unique<ParameterDialogHandle>(window);
}
