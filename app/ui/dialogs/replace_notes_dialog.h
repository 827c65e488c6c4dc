// Replace notes: the list of note replacements, edited entry by entry and
// loaded from or saved to replacement files.
#pragma once

#include <functional>
#include <string>

#include "app/ui/dialogs/dialog_support.h"
#include "transforms/replace_rule_list.h"

class QListWidget;
class QPushButton;

namespace ui {

// Asks for a replacement file to load (save false) or to save, starting at
// the path given; empty when the dialog was cancelled.
using RuleFileChooser =
    std::function<QString(QWidget* parent, bool save, const QString& startPath)>;
QString chooseRuleFile(QWidget* parent, bool save, const QString& startPath);

// Where the last replacement file was: profile key "RplDir" of "Settings".
QString lastRuleFilePath();
void rememberRuleFilePath(const QString& path);

class ReplaceNotesDialog : public ParameterDialog {
    Q_OBJECT
public:
    ReplaceNotesDialog(QWidget* parent, ReplaceRuleList rules,
                       RuleFileChooser chooser = chooseRuleFile);
    void exchange(bool toControls) override;

    ReplaceRuleList rules;

private:
    void clearRules();
    void appendRule();
    void insertRule();
    void deleteRule();
    void editRule(int row);
    void loadRules();
    void saveRules();
    QString chooseFile(bool save);
    void showRules(int selected);

    RuleFileChooser chooser_;
    QListWidget* list_;
    QPushButton* delete_;
};

// Edits the rules kept in the file; on OK they are saved there and the
// result is true.
bool runReplaceNotesDialog(QWidget* parent, const std::string& rulesPath,
                           RuleFileChooser chooser = chooseRuleFile);

}  // namespace ui
