/*
 * Asks whether to scale the volume or the note velocities, by what percentage and on which channel
 * entry. exchange carries the three answers between the controls and values; the percentage stays
 * text, since its box can be edited, and the channel is the index of the entry.
 */
#include "app/ui/dialogs/volume_dialog.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QVBoxLayout>

namespace ui {

VolumeDialog::VolumeDialog(QWidget* parent, app::VolumeValues start)
    : ParameterDialog(parent), values(std::move(start)) {
    setWindowTitle(tr("Change Volume or Note Velocities"));
    volume_ = control<QRadioButton>(1045, this, tr("Volume"));
    velocity_ = control<QRadioButton>(1046, this, tr("Note Velocity"));
    percentage_ = comboWith(1017, this, percentEntries(), true);
    channels_ = comboWith(1014, this, allChannelsEntries());

    auto* radios = new QHBoxLayout;
    radios->addWidget(volume_);
    radios->addWidget(velocity_);
    auto* form = new QFormLayout;
    form->addRow(radios);
    form->addRow(tr("Percentage:"), percentage_);
    form->addRow(tr("Channels:"), channels_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(okCancelButtons(this));
    exchange(true);
}

void VolumeDialog::exchange(bool toControls) {
    if (toControls) {
        (values.velocity ? velocity_ : volume_)->setChecked(true);
        // findText gives -1 for a percentage that is not in the list, which leaves no entry
        // current. Choosing an entry rewrites the edit field, so the stored text is set after it.
        percentage_->setCurrentIndex(percentage_->findText(qt(values.percentage)));
        percentage_->setEditText(qt(values.percentage));
        channels_->setCurrentIndex(values.channel);
        return;
    }
    // The two radio buttons exclude each other, so the state of this one answers for both.
    values.velocity = velocity_->isChecked();
    values.percentage = std8(percentage_->currentText());
    values.channel = channels_->currentIndex();
}

std::optional<app::VolumeValues> runVolumeDialog(QWidget* parent, app::VolumeValues start) {
    VolumeDialog dialog(parent, std::move(start));
    return runForValues(dialog);
}

}  // namespace ui
