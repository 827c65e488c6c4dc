/*
 * Asks where guessed chords are written and how often they are guessed. Both answers are list
 * indexes in values; exchange copies them to or from the combos, and runChordDialog returns what
 * runForValues makes of the dialog.
 */
#include "app/ui/dialogs/chord_dialog.h"

#include <QFormLayout>
#include <QVBoxLayout>

namespace ui {

ChordDialog::ChordDialog(QWidget* parent, app::ChordValues start)
    : ParameterDialog(parent), values(start) {
    setWindowTitle(tr("Guess chords"));
    // The order gives the stored index its meaning: 0 is Marker, 1 Lyrics, 2 Text. Reordering the
    // entries changes what existing values select.
    textFormat_ = comboWith(1083, this, {tr("Marker"), tr("Lyrics"), tr("Text")});
    frequency_ =
        comboWith(1084, this, {tr("Each bar (measure)"), tr("twice each bar (half measure)")});
    auto* form = new QFormLayout;
    form->addRow(tr("Chord &text format:"), textFormat_);
    form->addRow(tr("&Frequency:"), frequency_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(okCancelButtons(this));
    // Comes last, because exchange selects entries in combos that must exist by then.
    exchange(true);
}

void ChordDialog::exchange(bool toControls) {
    if (toControls) {
        textFormat_->setCurrentIndex(values.textFormat);
        frequency_->setCurrentIndex(values.frequency);
        return;
    }
    values.textFormat = textFormat_->currentIndex();
    values.frequency = frequency_->currentIndex();
}

std::optional<app::ChordValues> runChordDialog(QWidget* parent, app::ChordValues start) {
    ChordDialog dialog(parent, start);
    return runForValues(dialog);
}

}  // namespace ui
