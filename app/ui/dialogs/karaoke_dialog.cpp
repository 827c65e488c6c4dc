/*
 * Offers four lyrics formats as radio buttons and returns the keyword of the chosen one. One table
 * drives it: a row's position is the button's id in the group, so a click leads straight back to
 * the row and its keyword, which format then holds.
 */
#include "app/ui/dialogs/karaoke_dialog.h"

#include <QButtonGroup>
#include <QRadioButton>
#include <QVBoxLayout>
#include <array>

namespace ui {
namespace {

struct FormatRadio {
    int id;
    const char* text;
    const char* keyword;
};

constexpr std::array<FormatRadio, 4> kFormats{{
    {1030, "Cakewalk (4.0 or higher)", "cakewalk"},
    {1032, "Cakewalk (3.x or older)", "cakewalk3"},
    {1033, "Tune1000", "tune1000"},
    {1031, "Farfisa F5", "farfisa"},
}};

}  // namespace

KaraokeDialog::KaraokeDialog(QWidget* parent) : ParameterDialog(parent) {
    setWindowTitle(tr("Karaoke to midi with lyrics"));
    formats_ = new QButtonGroup(this);
    auto* layout = new QVBoxLayout(this);
    for (int position = 0; position < int(kFormats.size()); ++position) {
        const FormatRadio& radio = kFormats[position];
        auto* button = control<QRadioButton>(radio.id, this, tr(radio.text));
        formats_->addButton(button, position);
        layout->addWidget(button);
    }
    connect(formats_, &QButtonGroup::idClicked, this,
            [this](int position) { format = kFormats[position].keyword; });
    layout->addWidget(okCancelButtons(this));
    exchange(true);
}

void KaraokeDialog::exchange(bool toControls) {
    // Clicks keep format up to date, so there is nothing to read back. Checking a button by code
    // emits no idClicked, so the first keyword is set by hand.
    if (!toControls) return;
    formats_->button(0)->setChecked(true);
    format = kFormats[0].keyword;
}

std::optional<std::string> runKaraokeDialog(QWidget* parent) {
    KaraokeDialog dialog(parent);
    // The result is in format and not in a member called values, which runForValues() needs.
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.format;
}

}  // namespace ui
