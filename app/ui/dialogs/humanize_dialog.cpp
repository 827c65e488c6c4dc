/*
 * Asks whether to humanize timing, note velocities or both, and at which level. The constructor
 * fills the controls from values; OK reads them back, and validate() refuses when neither box is
 * checked.
 */
#include "app/ui/dialogs/humanize_dialog.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QVBoxLayout>

namespace ui {

HumanizeDialog::HumanizeDialog(QWidget* parent, app::HumanizeValues start)
    : ParameterDialog(parent), values(start) {
    setWindowTitle(tr("Humanize MIDI"));
    timing_ = control<QCheckBox>(1048, this, tr("humanize &timing"));
    velocities_ = control<QCheckBox>(1049, this, tr("humanize note &velocities"));
    level_ = comboWith(1051, this,
                       {tr("1 - minimum"), "2", tr("3 - soft"), "4", tr("5 - medium"), "6", "7",
                        "8", "9", tr("10 - heavy")});
    auto* form = new QFormLayout;
    form->addRow(timing_);
    form->addRow(velocities_);
    form->addRow(tr("&Level:"), level_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(okCancelButtons(this));
    exchange(true);
}

void HumanizeDialog::exchange(bool toControls) {
    if (toControls) {
        timing_->setChecked(values.timing);
        velocities_->setChecked(values.velocities);
        // The level is the row, counted from 0: the value 4 shows "5 - medium" and the value 9 "10
        // - heavy".
        level_->setCurrentIndex(values.level);
        return;
    }
    values.timing = timing_->isChecked();
    values.velocities = velocities_->isChecked();
    values.level = level_->currentIndex();
}

Refusal HumanizeDialog::validate() {
    // Looks at the values exchange(false) has just read. The refusal names no field, so the base
    // class shows the message and moves no focus.
    if (values.timing || values.velocities) return {};
    return {tr("Time or Velocities or both must be checked")};
}

std::optional<app::HumanizeValues> runHumanizeDialog(QWidget* parent, app::HumanizeValues start) {
    HumanizeDialog dialog(parent, start);
    return runForValues(dialog);
}

}  // namespace ui
