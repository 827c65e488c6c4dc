#include "app/ui/dialogs/resolution_dialog.h"

#include <QFormLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace ui {

ResolutionDialog::ResolutionDialog(QWidget* parent, int oldResolution) : ParameterDialog(parent) {
    setWindowTitle(tr("Change Resolution"));
    auto* explanation = new QLabel(tr("Resolution defines smallest usable note and pause length, "
                                      "it is given in  units per quarternote"),
                                   this);
    explanation->setWordWrap(true);
    auto* old = control<QLabel>(1056, this, QString::asprintf("%d ppq", oldResolution));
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
        newResolution_->setCurrentIndex(newResolution_->findText(qt(newResolution)));
        newResolution_->setEditText(qt(newResolution));
        return;
    }
    newResolution = std8(newResolution_->currentText());
}

std::optional<std::string> runResolutionDialog(QWidget* parent, int oldResolution) {
    ResolutionDialog dialog(parent, oldResolution);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.newResolution;
}

}  // namespace ui
