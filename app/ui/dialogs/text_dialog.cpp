/*
 * Asks for one line of text in a modal dialog. The public member text carries the value: the
 * constructor shows it in the edit, exchange(false) reads it back, and the caller takes it from
 * there. A cancelled run gives nullopt, which differs from an accepted empty text.
 */
#include "app/ui/dialogs/text_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace ui {

TextDialog::TextDialog(QWidget* parent, const std::string& caption, const std::string& prompt,
                       std::string start)
    : ParameterDialog(parent), text(std::move(start)) {
    setWindowTitle(QStringLiteral("velutto"));
    // An empty caption leaves the program's name as the title.
    if (!caption.empty()) setWindowTitle(fromSongText(caption));
    auto* label = control<QLabel>(1057, this, fromSongText(prompt));
    edit_ = control<QLineEdit>(1058, this);
    edit_->setMinimumWidth(320);
    label->setBuddy(edit_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(edit_);
    layout->addWidget(okCancelButtons(this));
    // This comes last, since exchange writes to edit_, which must exist by then.
    exchange(true);
}

void TextDialog::exchange(bool toControls) {
    if (toControls)
        edit_->setText(fromSongText(text));
    else
        text = toSongText(edit_->text());
}

// This reads the edit directly and leaves the member text as it was.
QString TextDialog::typedText() const {
    return edit_->text();
}

std::optional<std::string> runTextDialog(QWidget* parent, const std::string& caption,
                                         const std::string& prompt, const std::string& text) {
    TextDialog dialog(parent, caption, prompt, text);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.text;
}

}  // namespace ui
