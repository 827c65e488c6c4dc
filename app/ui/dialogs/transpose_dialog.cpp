/*
 * Asks for a number of half notes and a choice of channels. The increment travels as text, because
 * its combo box can be edited and the user may type a value that is not in the list, while the
 * channels travel as the index of the chosen entry. exchange moves both between the controls and
 * values.
 */
#include "app/ui/dialogs/transpose_dialog.h"

#include <QFormLayout>
#include <QVBoxLayout>

namespace ui {
namespace {

QString incrementEntry(int step) {
    switch (step) {
        case -12:
            return QObject::tr("-12 (octave lower)");
        case -2:
            return QObject::tr("-2 (note down)");
        case -1:
            return QObject::tr("-1 (halfnote down)");
        case 1:
            return QObject::tr("+1 (halfnote up)");
        case 2:
            return QObject::tr("+2 (note up)");
        case 12:
            return QObject::tr("+12 (octave up)");
        default:
            // The sign is written for positive steps too: 5 gives "+5", -7 gives "-7".
            return QString::asprintf("%+d", step);
    }
}

QStringList incrementEntries() {
    QStringList entries;
    // Zero would shift nothing and is left out, which makes 24 entries.
    for (int step = -12; step <= 12; ++step)
        if (step != 0) entries << incrementEntry(step);
    return entries;
}

}  // namespace

TransposeDialog::TransposeDialog(QWidget* parent, app::TransposeValues start)
    : ParameterDialog(parent), values(std::move(start)) {
    setWindowTitle(tr("Note shift (transpose)"));
    increment_ = comboWith(1053, this, incrementEntries(), true);
    // The order of these entries is the stored value: 0 is all channels, 1 is all except drums,
    // and the numbers follow from index 2. A new entry in front would change the meaning of
    // values.channels.
    channels_ = comboWith(
        1014, this,
        QStringList{tr("all channels (1-16)"), tr("all channels except drums  (1-9, 11-16)")} +
            numberEntries(1, 16));
    auto* form = new QFormLayout;
    form->addRow(tr("Increment:"), increment_);
    form->addRow(tr("Channels:"), channels_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(okCancelButtons(this));
    exchange(true);
}

void TransposeDialog::exchange(bool toControls) {
    if (toControls) {
        // Dropping the current entry also clears the edit field, so it has to come before the text
        // is set.
        increment_->setCurrentIndex(-1);
        increment_->setEditText(fromSongText(values.increment));
        channels_->setCurrentIndex(values.channels);
        return;
    }
    values.increment = toSongText(increment_->currentText());
    values.channels = channels_->currentIndex();
}

std::optional<app::TransposeValues> runTransposeDialog(QWidget* parent,
                                                       app::TransposeValues start) {
    TransposeDialog dialog(parent, std::move(start));
    return runForValues(dialog);
}

}  // namespace ui
