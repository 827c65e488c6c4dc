/*
 * Offers three independent check boxes for the GM, XG and GS resets and returns their states. The
 * constructor builds the boxes and calls exchange(true) last, because exchange() reads and writes
 * them through the stored pointers.
 */
#include "app/ui/dialogs/setup_dialog.h"

#include <QCheckBox>
#include <QVBoxLayout>

namespace ui {

SetupDialog::SetupDialog(QWidget* parent, app::SetupValues start)
    : ParameterDialog(parent), values(start) {
    setWindowTitle(tr("Generate Setup Measure"));
    gm_ = control<QCheckBox>(1095, this, tr("&GM Reset"));
    xg_ = control<QCheckBox>(1096, this, tr("&XG Reset"));
    gs_ = control<QCheckBox>(1097, this, tr("G&S Reset"));
    auto* layout = new QVBoxLayout(this);
    for (QCheckBox* box : {gm_, xg_, gs_}) layout->addWidget(box);
    layout->addWidget(okCancelButtons(this));
    exchange(true);
}

// The boxes are not exclusive, so any combination is possible, including none at all.
void SetupDialog::exchange(bool toControls) {
    if (toControls) {
        gm_->setChecked(values.gm);
        xg_->setChecked(values.xg);
        gs_->setChecked(values.gs);
        return;
    }
    values.gm = gm_->isChecked();
    values.xg = xg_->isChecked();
    values.gs = gs_->isChecked();
}

std::optional<app::SetupValues> runSetupDialog(QWidget* parent, app::SetupValues start) {
    SetupDialog dialog(parent, start);
    return runForValues(dialog);
}

}  // namespace ui
