// Note shift (transpose): half notes up or down, on a choice of channels.
#pragma once

#include <optional>

#include "app/core/dialog_values.h"
#include "app/ui/dialogs/dialog_support.h"

namespace ui {

class TransposeDialog : public ParameterDialog {
    Q_OBJECT
public:
    TransposeDialog(QWidget* parent, app::TransposeValues start);
    void exchange(bool toControls) override;

    app::TransposeValues values;

private:
    QComboBox* increment_;
    QComboBox* channels_;
};

std::optional<app::TransposeValues> runTransposeDialog(QWidget* parent, app::TransposeValues start);

}  // namespace ui
