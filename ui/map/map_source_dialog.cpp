/*
 * Lets the user pick a web tile layer or an MBTiles file and gives the choice back as MapSettings.
 * The constructor fills the widgets from the incoming settings before it connects their signals.
 * From then on choosing a preset fills the web fields, and typing an address moves the list to the
 * custom entry. accept() closes the dialog only when the chosen kind passes its check, and the
 * caller then takes the result from settings().
 */
#include "ui/map/map_source_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "ui/map/mbtiles_file.h"
#include "ui/map/xyz_tile_source.h"

MapSourceDialog::MapSourceDialog(const MapSettings& settings, QWidget* parent)
    : QDialog(parent), initial_(settings) {
    setObjectName("mapSourceDialog");
    setWindowTitle(tr("Zdroj mapy"));
    auto* layout = new QVBoxLayout(this);

    web_ = new QRadioButton(tr("Webová mapa (dlaždice XYZ)"), this);
    web_->setObjectName("mapWeb");
    layout->addWidget(web_);
    auto* webForm = new QFormLayout;
    preset_ = new QComboBox(this);
    preset_->setObjectName("mapPreset");
    for (const MapPreset& preset : mapPresets())
        preset_->addItem(preset.name);
    // Comes right after the presets, so its index equals their number: 4 after presets 0 to 3. The
    // selection code below and presetChosen() count on this.
    preset_->addItem(tr("Vlastní"));
    webForm->addRow(tr("Vrstva:"), preset_);
    url_ = new QLineEdit(settings.urlTemplate, this);
    url_->setObjectName("mapUrl");
    url_->setMinimumWidth(380);
    webForm->addRow(tr("Adresa dlaždic:"), url_);
    attribution_ = new QLineEdit(settings.attribution, this);
    attribution_->setObjectName("mapAttribution");
    webForm->addRow(tr("Autoři mapy:"), attribution_);
    maxZoom_ = new QSpinBox(this);
    maxZoom_->setObjectName("mapMaxZoom");
    // The range is set before the value, so that a stored zoom above the limit is cut down to it.
    maxZoom_->setRange(0, kMaxTileZoom);
    maxZoom_->setValue(settings.maxZoom);
    webForm->addRow(tr("Nejvyšší přiblížení:"), maxZoom_);
    layout->addLayout(webForm);

    file_ = new QRadioButton(tr("Soubor MBTiles (bez sítě)"), this);
    file_->setObjectName("mapFile");
    layout->addWidget(file_);
    auto* fileRow = new QHBoxLayout;
    path_ = new QLineEdit(settings.file, this);
    path_->setObjectName("mapFilePath");
    fileRow->addWidget(path_);
    auto* browse = new QPushButton(tr("Vybrat…"), this);
    browse->setObjectName("mapBrowse");
    fileRow->addWidget(browse);
    layout->addLayout(fileRow);

    error_ = new QLabel(this);
    error_->setObjectName("mapError");
    error_->setWordWrap(true);
    error_->setStyleSheet("color: #c00000");
    layout->addWidget(error_);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);

    // Starts at the custom entry and moves to a preset only when the address is identical. The
    // attribution and zoom are not compared, so a preset with an edited attribution still shows
    // under its own name.
    int presetIndex = int(mapPresets().size());
    for (size_t i = 0; i < mapPresets().size(); ++i)
        if (mapPresets()[i].urlTemplate == settings.urlTemplate)
            presetIndex = int(i);
    preset_->setCurrentIndex(presetIndex);
    (settings.kind == MapSettings::Kind::File ? file_ : web_)->setChecked(true);
    // Called by hand because the toggled signal is not connected yet.
    updateEnabled();

    // activated fires only when the user picks an entry. The setCurrentIndex() calls here
    // therefore never overwrite the text fields.
    connect(preset_, &QComboBox::activated, this, &MapSourceDialog::presetChosen);
    // textEdited ignores setText(), so filling in a preset's address does not flip the list to the
    // custom entry.
    connect(url_, &QLineEdit::textEdited, this,
            [this] { preset_->setCurrentIndex(int(mapPresets().size())); });
    // One button is enough: radio buttons with the same parent exclude each other, so choosing the
    // file toggles this one too.
    connect(web_, &QRadioButton::toggled, this, &MapSourceDialog::updateEnabled);
    connect(browse, &QPushButton::clicked, this, &MapSourceDialog::browse);
    connect(buttons, &QDialogButtonBox::accepted, this, &MapSourceDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &MapSourceDialog::reject);
}

// The custom entry has no preset behind it and leaves the fields as they are, ready for editing.
void MapSourceDialog::presetChosen(int index) {
    if (index < 0 || index >= int(mapPresets().size()))
        return;
    const MapPreset& preset = mapPresets()[size_t(index)];
    url_->setText(preset.urlTemplate);
    attribution_->setText(preset.attribution);
    maxZoom_->setValue(preset.maxZoom);
}

void MapSourceDialog::browse() {
    QString path =
        QFileDialog::getOpenFileName(this, tr("Soubor mapy"), path_->text(),
                                     tr("Mapy MBTiles (*.mbtiles);;Všechny soubory (*)"));
    // The path is empty when the user cancels, and then nothing changes. A chosen file also
    // selects the file kind, since the browse button can be used while the web map is selected;
    // the toggled signal then updates which fields are enabled.
    if (!path.isEmpty()) {
        path_->setText(path);
        file_->setChecked(true);
    }
}

void MapSourceDialog::updateEnabled() {
    bool web = web_->isChecked();
    for (QWidget* w : {static_cast<QWidget*>(preset_), static_cast<QWidget*>(url_),
                       static_cast<QWidget*>(attribution_), static_cast<QWidget*>(maxZoom_)})
        w->setEnabled(web);
    path_->setEnabled(!web);
}

// The fields of both kinds are returned, whichever is selected, so the web address survives a
// switch to a file and back. Trimming happens here so that accept() checks exactly the text the
// caller will get.
MapSettings MapSourceDialog::settings() const {
    MapSettings out = initial_;
    out.kind = web_->isChecked() ? MapSettings::Kind::Web : MapSettings::Kind::File;
    out.urlTemplate = url_->text().trimmed();
    out.attribution = attribution_->text().trimmed();
    out.maxZoom = maxZoom_->value();
    out.file = path_->text().trimmed();
    return out;
}

void MapSourceDialog::accept() {
    MapSettings chosen = settings();
    QString why;
    if (chosen.kind == MapSettings::Kind::Web) {
        if (!XyzTileSource::isUsableTemplate(chosen.urlTemplate, &why)) {
            error_->setText(why);
            return;
        }
    } else {
        // Opened only to be checked: this object closes the file again at the end of the block,
        // and the tile source opens it for itself later.
        MbtilesFile file(chosen.file);
        if (!file.open()) {
            error_->setText(file.errorString());
            return;
        }
    }
    error_->clear();
    QDialog::accept();
}
