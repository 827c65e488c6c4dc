// Generate Setup Measure: which reset messages open the song.
#pragma once

#include <optional>

#include "app/core/dialog_values.h"
#include "app/ui/dialogs/dialog_support.h"

class QCheckBox;

namespace ui {

class SetupDialog : public ParameterDialog {
    Q_OBJECT
public:
    SetupDialog(QWidget* parent, app::SetupValues start);
    void exchange(bool toControls) override;

    app::SetupValues values;

private:
    QCheckBox* gm_;
    QCheckBox* xg_;
    QCheckBox* gs_;
};

std::optional<app::SetupValues> runSetupDialog(QWidget* parent, app::SetupValues start);

}  // namespace ui
