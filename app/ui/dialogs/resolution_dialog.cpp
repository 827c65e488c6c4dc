/*
 * Shows a song's present resolution and takes the new one as text, either picked from a list or
 * typed. The constructor formats the old division into a fixed label, and exchange() moves only
 * the new value. That value stays a string throughout, so turning it into a number is left to the
 * caller.
 */
#include "app/ui/dialogs/resolution_dialog.h"

#include <QFormLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "smf/division.h"

namespace ui {

// A song timed in frames has no ticks per quarter note to show.
QString ResolutionDialog::resolutionText(int division) {
    const int frames = smpteFramesPerSecond(division);
    const int units = smpteUnitsPerFrame(division);
    // This case comes before the general one, which would print 29 rather than 29.97. Zero frames
    // means the division counts ticks per quarter note, so 480 falls through to "480 ppq".
    if (frames == 29)
        return tr("29.97 frames per second (drop frame), %1 units per frame").arg(units);
    if (frames != 0) return tr("%1 frames per second, %2 units per frame").arg(frames).arg(units);
    return QString::asprintf("%d ppq", division);
}

ResolutionDialog::ResolutionDialog(QWidget* parent, int oldResolution) : ParameterDialog(parent) {
    setWindowTitle(tr("Change Resolution"));
    auto* explanation = new QLabel(tr("Resolution defines smallest usable note and pause length, "
                                      "it is given in  units per quarternote"),
                                   this);
    explanation->setWordWrap(true);
    auto* old = control<QLabel>(1056, this, resolutionText(oldResolution));
    newResolution_ = comboWith(1055, this,
                               {" 24 ppq", " 48 ppq", " 96 ppq (GM)", "120 ppq", "192 ppq",
                                "240 ppq", "384 ppq", "480 ppq"},
                               true);
    auto* form = new QFormLayout;
    form->addRow(explanation);
    form->addRow(tr("Old resolution:"), old);
    form->addRow(tr("New resolution:"), newResolution_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(okCancelButtons(this));
    exchange(true);
}

void ResolutionDialog::exchange(bool toControls) {
    if (toControls) {
        // The index is set first because it also changes the edit text. For typed text that
        // matches no entry, findText() returns -1, and setEditText() then puts that text back. The
        // default matches the third entry, leading space included.
        newResolution_->setCurrentIndex(newResolution_->findText(fromSongText(newResolution)));
        newResolution_->setEditText(fromSongText(newResolution));
        return;
    }
    newResolution = toSongText(newResolution_->currentText());
}

std::optional<std::string> runResolutionDialog(QWidget* parent, int oldResolution) {
    ResolutionDialog dialog(parent, oldResolution);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.newResolution;
}

}  // namespace ui
