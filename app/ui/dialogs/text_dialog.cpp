#include "app/ui/dialogs/text_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace ui {

TextDialog::TextDialog(QWidget* parent, const std::string& caption, const std::string& prompt,
                       std::string start)
    : ParameterDialog(parent), text(std::move(start)) {
    setWindowTitle(QStringLiteral("velutto"));
    if (!caption.empty()) setWindowTitle(qt(caption));
    auto* label = control<QLabel>(1057, this, qt(prompt));
    edit_ = control<QLineEdit>(1058, this);
    edit_->setMinimumWidth(320);
    label->setBuddy(edit_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(edit_);
    layout->addWidget(okCancelButtons(this));
    exchange(true);
}

void TextDialog::exchange(bool toControls) {
    if (toControls)
        edit_->setText(qt(text));
    else
        text = std8(edit_->text());
}

std::optional<std::string> runTextDialog(QWidget* parent, const std::string& caption,
                                         const std::string& prompt, const std::string& text) {
    TextDialog dialog(parent, caption, prompt, text);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.text;
}

}  // namespace ui
