#pragma once

#include <QDialog>

#include "ui/map/map_settings.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSpinBox;

// "Zdroj mapy": a web layer (a preset or an XYZ URL template with its
// attribution) or an MBTiles file. OK checks the choice and stays open, with
// the reason shown, while it cannot be used.
class MapSourceDialog : public QDialog {
    Q_OBJECT
  public:
    MapSourceDialog(const MapSettings& settings, QWidget* parent = nullptr);

    // The settings as chosen (shown and brightness as they came in).
    MapSettings settings() const;

    void accept() override;

  private:
    void presetChosen(int index);
    void browse();
    void updateEnabled();

    MapSettings initial_;
    QRadioButton* web_ = nullptr;
    QRadioButton* file_ = nullptr;
    QComboBox* preset_ = nullptr;
    QLineEdit* url_ = nullptr;
    QLineEdit* attribution_ = nullptr;
    QSpinBox* maxZoom_ = nullptr;
    QLineEdit* path_ = nullptr;
    QLabel* error_ = nullptr;
};
