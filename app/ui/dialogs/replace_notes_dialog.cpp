/*
 * Manages a list of note replacements that can be edited, loaded and saved. Every edit changes
 * rules at once and then calls showRules(), which rebuilds the list widget, so row N is the rule
 * at index N. Single rules are entered in the nested replace-note dialog, and file paths come from
 * the injected chooser. runReplaceNotesDialog() wraps this in a load before the dialog and a save
 * after OK, so Cancel leaves the rules file as it was, whatever was edited.
 */
#include "app/ui/dialogs/replace_notes_dialog.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include "app/core/paths.h"
#include "app/core/profile.h"
#include "app/ui/dialogs/replace_note_dialog.h"

namespace ui {

QString chooseRuleFile(QWidget* parent, bool save, const QString& startPath) {
    const QString filter = QObject::tr("Note replacement definitions (*.rpl);;All Files (*)");
    QFileDialog dialog(parent, QString(), startPath, filter);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // AnyFile lets the user name a file that does not exist yet, while loading needs an existing
    // one.
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(QStringLiteral("rpl"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().front();
}

QString lastRuleFilePath() {
    // Until a path has been remembered, the dialog starts from a wildcard in the state directory.
    const std::string fallback = app::stateDir() + "/*.rpl";
    return fromPath(app::userProfile().getString("Settings", "RplDir", fallback));
}

void rememberRuleFilePath(const QString& path) {
    app::Profile profile = app::userProfile();
    profile.setString("Settings", "RplDir", toPath(path));
    profile.save();
}

ReplaceNotesDialog::ReplaceNotesDialog(QWidget* parent, ReplaceRuleList start,
                                       RuleFileChooser chooser)
    : ParameterDialog(parent), rules(std::move(start)), chooser_(std::move(chooser)) {
    setWindowTitle(tr("Replace notes"));
    auto* text = new QLabel(tr("Insert one or more note replacements into the list, they will "
                               "be applied on current midi file "),
                            this);
    text->setWordWrap(true);
    list_ = control<QListWidget>(1068, this);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setMinimumWidth(420);
    auto* ok = control<QPushButton>(1, this, tr("OK"));
    auto* cancel = control<QPushButton>(2, this, tr("Cancel"));
    auto* clear = control<QPushButton>(1071, this, tr("&Clear"));
    auto* append = control<QPushButton>(1072, this, tr("&Append"));
    auto* insert = control<QPushButton>(1069, this, tr("&Insert"));
    delete_ = control<QPushButton>(1070, this, tr("&Delete"));
    auto* load = control<QPushButton>(1075, this, tr("&Load"));
    auto* save = control<QPushButton>(1076, this, tr("&Save"));
    ok->setDefault(true);

    auto* grid = new QGridLayout(this);
    grid->addWidget(text, 0, 0, 1, 2);
    grid->addWidget(list_, 1, 0, 9, 1);
    int row = 1;
    // The eight buttons take rows 1 to 8 beside the list, which spans rows 1 to 9; the stretch on
    // row 9 keeps them together at the top.
    for (QPushButton* button : {ok, cancel, clear, append, insert, delete_, load, save})
        grid->addWidget(button, row++, 1);
    grid->setRowStretch(9, 1);

    connect(ok, &QPushButton::clicked, this, &ReplaceNotesDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &ReplaceNotesDialog::reject);
    connect(clear, &QPushButton::clicked, this, &ReplaceNotesDialog::clearRules);
    connect(append, &QPushButton::clicked, this, &ReplaceNotesDialog::appendRule);
    connect(insert, &QPushButton::clicked, this, &ReplaceNotesDialog::insertRule);
    connect(delete_, &QPushButton::clicked, this, &ReplaceNotesDialog::deleteRule);
    connect(load, &QPushButton::clicked, this, &ReplaceNotesDialog::loadRules);
    connect(save, &QPushButton::clicked, this, &ReplaceNotesDialog::saveRules);
    connect(list_, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { editRule(list_->row(item)); });
    exchange(true);
}

void ReplaceNotesDialog::exchange(bool toControls) {
    if (toControls) showRules(0);  // the rules themselves change with every edit
}

// Clearing the widget drops its selection, so each caller passes the row to select afterwards. An
// empty list also disables Delete, as there is nothing to remove.
void ReplaceNotesDialog::showRules(int selected) {
    list_->clear();
    for (int index = 0; index < rules.count(); ++index)
        list_->addItem(replaceRuleEntry(*rules.ruleAt(index)));
    selectRow(list_, selected);
    delete_->setEnabled(rules.count() > 0);
}

void ReplaceNotesDialog::clearRules() {
    rules.clear();
    showRules(-1);
}

void ReplaceNotesDialog::appendRule() {
    const std::optional<ReplaceRule> rule = runReplaceNoteDialog(this);
    if (!rule) return;
    rules.append(*rule);
    showRules(rules.count() - 1);
}

// The new rule goes in at the selected row, or at the front when nothing is selected:
// selectedRow() gives -1 and max() turns it into 0. The same row is then selected, so the new
// entry is highlighted.
void ReplaceNotesDialog::insertRule() {
    const std::optional<ReplaceRule> rule = runReplaceNoteDialog(this);
    if (!rule) return;
    const int row = selectedRow(list_);
    rules.insert(std::max(row, 0), *rule);
    showRules(std::max(row, 0));
}

void ReplaceNotesDialog::deleteRule() {
    const int row = selectedRow(list_);
    rules.removeAt(row);
    // The list keeps no selection after a removal: the last entry takes it.
    showRules(rules.count() - 1);
}

void ReplaceNotesDialog::editRule(int row) {
    // A row without a rule yields null and is ignored. The old rule is passed on by value, so the
    // nested dialog edits a copy and Cancel changes nothing.
    const ReplaceRule* old = rules.ruleAt(row);
    if (!old) return;
    const std::optional<ReplaceRule> rule = runReplaceNoteDialog(this, *old);
    if (!rule) return;
    rules.replaceAt(row, *rule);
    showRules(row);
}

// The path is remembered whatever the file dialog's result.
QString ReplaceNotesDialog::chooseFile(bool save) {
    // The start path is read before the chooser runs because it is written back on Cancel; an
    // empty result would otherwise replace the remembered location.
    const QString start = lastRuleFilePath();
    const QString path = chooser_(this, save, start);
    rememberRuleFilePath(path.isEmpty() ? start : path);
    return path;
}

void ReplaceNotesDialog::loadRules() {
    const QString path = chooseFile(false);
    if (path.isEmpty()) return;
    // Loading replaces the current rules instead of adding to them, and this happens only once a
    // path has been chosen.
    rules.clear();
    rules.load(toPath(path).c_str());
    showRules(0);
}

void ReplaceNotesDialog::saveRules() {
    const QString path = chooseFile(true);
    if (path.isEmpty()) return;
    if (!rules.save(toPath(path).c_str())) showMessage(this, tr("Cannot write %1").arg(path));
}

bool runReplaceNotesDialog(QWidget* parent, const std::string& rulesPath, RuleFileChooser chooser) {
    ReplaceRuleList rules;
    rules.load(rulesPath.c_str());
    // The list is moved into the dialog, so from here on the edited rules must be read from
    // dialog.rules, not from the local variable.
    ReplaceNotesDialog dialog(parent, std::move(rules), std::move(chooser));
    if (dialog.exec() != QDialog::Accepted) return false;
    // A failed write is reported and returns false, the same result as Cancel, so true means that
    // the rules were accepted and written.
    if (dialog.rules.save(rulesPath.c_str())) return true;
    showMessage(parent, QObject::tr("Cannot write %1").arg(fromPath(rulesPath)));
    return false;
}

}  // namespace ui
