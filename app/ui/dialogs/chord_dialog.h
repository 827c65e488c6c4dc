// Guess chords: where the chord names go and how often a chord is guessed.
#pragma once

#include <optional>

#include "app/core/dialog_values.h"
#include "app/ui/dialogs/dialog_support.h"

namespace ui {

class ChordDialog : public ParameterDialog {
    Q_OBJECT
public:
    ChordDialog(QWidget* parent, app::ChordValues start);
    void exchange(bool toControls) override;

    app::ChordValues values;

private:
    QComboBox* textFormat_;
    QComboBox* frequency_;
};

std::optional<app::ChordValues> runChordDialog(QWidget* parent, app::ChordValues start);

}  // namespace ui
