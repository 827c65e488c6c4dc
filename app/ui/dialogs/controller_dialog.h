// Generate controls: which controller, where, when, and how its values move.
#pragma once

#include <optional>

#include "app/core/dialog_values.h"
#include "app/ui/dialogs/dialog_support.h"

// Used only through pointers here, so declarations are enough and the Qt headers stay in the
// source file.
class QCheckBox;
class QLineEdit;

namespace ui {

// "Control 7 (volume)", "Control 3".
QString controllerEntry(int controller);

class ControllerDialog : public ParameterDialog {
    Q_OBJECT
public:
    ControllerDialog(QWidget* parent, app::ControllerValues start);
    void exchange(bool toControls) override;

    // Holds the start values until exchange(false) replaces them with what the fields contain.
    app::ControllerValues values;

private:
    QComboBox* controller_;
    QComboBox* channel_;
    QComboBox* track_;
    // Free text, handed on as typed.
    QLineEdit *startMs_, *endMs_, *stepMs_, *increment_, *maxRandomStep_;
    // Lists of 0 to 127, yet exchanged by their text like the free fields, not by index.
    QComboBox *rangeLow_, *rangeHigh_, *initValue_;
    QCheckBox* random_;
    QComboBox* direction_;
    QComboBox* loop_;
};

std::optional<app::ControllerValues> runControllerDialog(QWidget* parent,
                                                         app::ControllerValues start);

}  // namespace ui
