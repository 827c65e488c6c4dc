// Edit Track Titles: each track's title, edited one at a time.
#pragma once

#include <optional>

#include "app/core/dialog_values.h"
#include "app/ui/dialogs/dialog_support.h"

class QListWidget;

namespace app {
class Document;
}

namespace ui {

class TrackTitlesDialog : public ParameterDialog {
    Q_OBJECT
public:
    TrackTitlesDialog(QWidget* parent, app::TrackTitleValues start);
    void exchange(bool toControls) override;

    app::TrackTitleValues values;

private:
    void editTitle();

    QListWidget* list_;
};

// The titles of tracks 1..min(tracks, 256).
app::TrackTitleValues trackTitlesOf(const app::Document& document);

std::optional<app::TrackTitleValues> runTrackTitlesDialog(QWidget* parent,
                                                          const app::Document& document);

}  // namespace ui
