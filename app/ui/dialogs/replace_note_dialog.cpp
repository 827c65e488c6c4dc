/*
 * Edits one replacement rule with four combo boxes, a channel and a note for each side. The row
 * numbers of the boxes are the rule's values, so exchange() copies indexes without any conversion.
 * Only the texts shown to the user count channels from 1.
 */
#include "app/ui/dialogs/replace_note_dialog.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace ui {
namespace {

// The row must equal the zero-based channel: three literals fill rows 0 to 2, the loop fills 3 to
// 8, and the drum entry lands on row 9, which is channel 10.
QStringList channelEntries() {
    QStringList entries{" 1 ", " 2 ", " 3 "};
    for (int channel = 4; channel <= 9; ++channel) entries << QStringLiteral(" %1").arg(channel);
    entries << QObject::tr("10 (GM Drums)");
    return entries + numberEntries(11, 16);
}

}  // namespace

QString replaceRuleEntry(const ReplaceRule& rule) {
    // Each arg() call fills the lowest numbered marker left, so the calls must follow the marker
    // order. A stored channel 9 is written as channel 10.
    return QStringLiteral("channel %1 note %2 -> channel %3 note %4")
        .arg(rule.sourceChannel + 1)
        .arg(noteEntryName(rule.sourceNote))
        .arg(rule.targetChannel + 1)
        .arg(noteEntryName(rule.targetNote));
}

ReplaceNoteDialog::ReplaceNoteDialog(QWidget* parent, ReplaceRule start)
    : ParameterDialog(parent), rule(start) {
    setWindowTitle(tr("Replace a note"));
    oldChannel_ = comboWith(1071, this, channelEntries());
    oldNote_ = comboWith(1072, this, noteEntries());
    newChannel_ = comboWith(1073, this, channelEntries());
    newNote_ = comboWith(1074, this, noteEntries());
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(tr("old channel"), this), 0, 0);
    grid->addWidget(new QLabel(tr("old note"), this), 0, 1);
    grid->addWidget(oldChannel_, 1, 0);
    grid->addWidget(oldNote_, 1, 1);
    grid->addWidget(new QLabel(tr("new channel"), this), 2, 0);
    grid->addWidget(new QLabel(tr("new note"), this), 2, 1);
    grid->addWidget(newChannel_, 3, 0);
    grid->addWidget(newNote_, 3, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(okCancelButtons(this));
    exchange(true);
}

void ReplaceNoteDialog::exchange(bool toControls) {
    if (toControls) {
        oldChannel_->setCurrentIndex(rule.sourceChannel);
        oldNote_->setCurrentIndex(rule.sourceNote);
        newChannel_->setCurrentIndex(rule.targetChannel);
        newNote_->setCurrentIndex(rule.targetNote);
        return;
    }
    // The initialiser depends on the field order of ReplaceRule: source channel, source note,
    // target channel, target note.
    rule = {oldChannel_->currentIndex(), oldNote_->currentIndex(), newChannel_->currentIndex(),
            newNote_->currentIndex()};
}

std::optional<ReplaceRule> runReplaceNoteDialog(QWidget* parent, ReplaceRule start) {
    ReplaceNoteDialog dialog(parent, start);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.rule;
}

}  // namespace ui
