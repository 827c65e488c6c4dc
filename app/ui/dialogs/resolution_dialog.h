// Change Resolution: the new number of units per quarter note, as typed.
#pragma once

#include <optional>
#include <string>

#include "app/ui/dialogs/dialog_support.h"

namespace ui {

class ResolutionDialog : public ParameterDialog {
    Q_OBJECT
public:
    ResolutionDialog(QWidget* parent, int oldResolution);
    void exchange(bool toControls) override;

    std::string newResolution = " 96 ppq (GM)";

private:
    static QString resolutionText(int division);

    QComboBox* newResolution_;
};

std::optional<std::string> runResolutionDialog(QWidget* parent, int oldResolution);

}  // namespace ui
