// Humanize MIDI: timing, velocities or both, at a level of 1 to 10.
#pragma once

#include <optional>

#include "app/core/dialog_values.h"
#include "app/ui/dialogs/dialog_support.h"

class QCheckBox;

namespace ui {

class HumanizeDialog : public ParameterDialog {
    Q_OBJECT
public:
    HumanizeDialog(QWidget* parent, app::HumanizeValues start);
    void exchange(bool toControls) override;
    Refusal validate() override;

    app::HumanizeValues values;

private:
    QCheckBox* timing_;
    QCheckBox* velocities_;
    QComboBox* level_;
};

std::optional<app::HumanizeValues> runHumanizeDialog(QWidget* parent, app::HumanizeValues start);

}  // namespace ui
