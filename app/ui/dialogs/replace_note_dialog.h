// Replace a note: one rule, old channel and note to new channel and note.
#pragma once

#include <optional>

#include "app/ui/dialogs/dialog_support.h"
#include "transforms/replace_rule_list.h"

namespace ui {

// "channel 10 note #36 (C2) -> channel 10 note #38 (D2)".
QString replaceRuleEntry(const ReplaceRule& rule);

class ReplaceNoteDialog : public ParameterDialog {
    Q_OBJECT
public:
    ReplaceNoteDialog(QWidget* parent, ReplaceRule start = {9, 36, 9, 36});
    void exchange(bool toControls) override;

    ReplaceRule rule;

private:
    QComboBox *oldChannel_, *oldNote_, *newChannel_, *newNote_;
};

std::optional<ReplaceRule> runReplaceNoteDialog(QWidget* parent,
                                                ReplaceRule start = {9, 36, 9, 36});

}  // namespace ui
