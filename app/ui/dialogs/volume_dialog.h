// Change Volume or Note Velocities: what to scale, by how much, on which channels.
#pragma once

#include <optional>

#include "app/core/dialog_values.h"
#include "app/ui/dialogs/dialog_support.h"

class QRadioButton;

namespace ui {

class VolumeDialog : public ParameterDialog {
    Q_OBJECT
public:
    VolumeDialog(QWidget* parent, app::VolumeValues start);
    void exchange(bool toControls) override;

    app::VolumeValues values;

private:
    QRadioButton* volume_;
    QRadioButton* velocity_;
    QComboBox* percentage_;
    QComboBox* channels_;
};

std::optional<app::VolumeValues> runVolumeDialog(QWidget* parent, app::VolumeValues start);

}  // namespace ui
