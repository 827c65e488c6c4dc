// What the dialogs share: controls named by their number, the OK/Cancel
// buttons, the common lists, and the accept path that validates first.
#pragma once

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QString>
#include <QStringList>
#include <optional>
#include <string>
#include <utility>

#include "app/ui/texts.h"

class QLineEdit;
class QListWidget;

namespace ui {

// A new control whose object name is its number, "ctl1000".
template <class Widget, class... Args>
Widget* control(int id, QWidget* parent, Args&&... args) {
    auto* widget = new Widget(std::forward<Args>(args)..., parent);
    widget->setObjectName(QStringLiteral("ctl%1").arg(id));
    return widget;
}

// OK (ctl1) and Cancel (ctl2), wired to accept and reject.
QDialogButtonBox* okCancelButtons(QDialog* dialog);

// "all channels", "1" .. "16": the index is the channel, 0 all.
QStringList allChannelsEntries();
// "0%" .. "149%": the index is the percentage.
QStringList percentEntries();
// The numbers first..last as texts.
QStringList numberEntries(int first, int last);
// "#60 (C4) middle C": number, pitch name and octave.
QString noteEntryName(int note);
QStringList noteEntries();

// The file types of the Open command, for a file dialog.
QString midiOpenFilter();
// The row of the selected entry of a single-selection list; -1 for none.
int selectedRow(const QListWidget* list);
void selectRow(QListWidget* list, int row);

QComboBox* comboWith(int id, QWidget* parent, const QStringList& entries, bool editable = false);

// Texts of songs as the document shows them, and of the program: UTF-8.
inline QString fromSongText(const std::string& text) {
    return fromCoreText(text);
}
inline std::string toSongText(const QString& text) {
    return toCoreText(text);
}

// The width a title bar needs to show the window's caption whole: the
// caption in the title bar's bold face beside an icon and three buttons.
int captionWidth(const QWidget& window);
// Keeps the window at least that wide whenever it shows.
void keepCaptionWhole(QWidget* window);

// A modal message box over the dialog, with an OK button.
void showMessage(QWidget* parent, const QString& text);

// Why OK was refused, and which edit gets its text selected and the focus.
struct Refusal {
    QString message;
    QLineEdit* field = nullptr;
    explicit operator bool() const { return !message.isEmpty(); }
};

// OK reads the controls into the fields and validates them; a refusal keeps
// the dialog open with its message shown.
class ParameterDialog : public QDialog {
    Q_OBJECT
public:
    explicit ParameterDialog(QWidget* parent);
    // Moves the fields to the controls (true) or back.
    virtual void exchange(bool toControls) = 0;
    // After exchange(false): the reason to keep the dialog open, if any.
    virtual Refusal validate() { return {}; }
    void accept() override;
};

// Runs a dialog modally; its values when it was accepted.
template <class Dialog>
auto runForValues(Dialog& dialog) -> std::optional<decltype(dialog.values)> {
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.values;
}

}  // namespace ui
