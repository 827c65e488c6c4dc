// Sort Tracks: tracks 2..N change places; the first track stays first.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/ui/dialogs/dialog_support.h"

class QListWidget;
class QPushButton;

namespace app {
class Document;
}

namespace ui {

class SortTracksDialog : public ParameterDialog {
    Q_OBJECT
public:
    // One description per track, tracks 1..descriptions.size(), as the core
    // words them.
    SortTracksDialog(QWidget* parent, QStringList descriptions, int tracks);
    void exchange(bool toControls) override;

    // The track number shown at each position 1..tracks.
    std::vector<int> order;

private:
    void move(int by);
    void updateButtons();

    QStringList descriptions_;
    QListWidget* list_;
    QPushButton* up_;
    QPushButton* down_;
};

std::optional<std::vector<int>> runSortTracksDialog(QWidget* parent,
                                                    const app::Document& document);

}  // namespace ui
