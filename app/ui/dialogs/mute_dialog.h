// Mute: the tracks and channels to silence, and how.
#pragma once

#include <optional>

#include "app/core/dialog_values.h"
#include "app/ui/dialogs/dialog_support.h"

class QButtonGroup;
class QListWidget;

namespace ui {

class MuteDialog : public ParameterDialog {
    Q_OBJECT
public:
    MuteDialog(QWidget* parent, int trackCount);
    void exchange(bool toControls) override;

    app::MuteValues values;

private:
    QListWidget* tracks_;
    QListWidget* channels_;
    QButtonGroup* method_;
};

std::optional<app::MuteValues> runMuteDialog(QWidget* parent, int trackCount);

}  // namespace ui
