// Stretch note durations: by a percentage or an increment, on a channel,
// for notes within a length range.
#pragma once

#include <optional>

#include "app/core/dialog_values.h"
#include "app/ui/dialogs/dialog_support.h"

class QLineEdit;
class QRadioButton;

namespace ui {

class StretchDialog : public ParameterDialog {
    Q_OBJECT
public:
    StretchDialog(QWidget* parent, app::StretchValues start);
    void exchange(bool toControls) override;

    app::StretchValues values;

private:
    void step(int by);
    void percentageChosen();
    void incrementChosen();
    void valueEdited(const QString& text);
    void showValue();

    QRadioButton* percentage_;
    QRadioButton* increment_;
    QLineEdit* value_;
    QComboBox* channel_;
    QLineEdit* minUnit_;
    QLineEdit* maxUnit_;
};

std::optional<app::StretchValues> runStretchDialog(QWidget* parent, app::StretchValues start);

}  // namespace ui
