// The one-line text input: a prompt and an edit, the caption from the caller.
#pragma once

#include <optional>
#include <string>

#include "app/ui/dialogs/dialog_support.h"

class QLineEdit;

namespace ui {

class TextDialog : public ParameterDialog {
    Q_OBJECT
public:
    TextDialog(QWidget* parent, const std::string& caption, const std::string& prompt,
               std::string text);
    void exchange(bool toControls) override;

    std::string text;

private:
    QLineEdit* edit_;
};

std::optional<std::string> runTextDialog(QWidget* parent, const std::string& caption,
                                         const std::string& prompt, const std::string& text);

}  // namespace ui
