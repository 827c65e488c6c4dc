/*
 * Lists the track titles and lets the user change them one at a time through a text dialog. The
 * titles are copied from the document into values, and the edits change just that copy, which goes
 * back to the caller with a flag telling whether anything counted as an edit. List row, index in
 * values.titles and track number minus one are the same number throughout.
 */
#include "app/ui/dialogs/track_titles_dialog.h"

#include <QGridLayout>
#include <QListWidget>
#include <QPushButton>
#include <algorithm>

#include "app/core/document.h"
#include "app/ui/dialogs/text_dialog.h"

namespace ui {

TrackTitlesDialog::TrackTitlesDialog(QWidget* parent, app::TrackTitleValues start)
    : ParameterDialog(parent), values(std::move(start)) {
    setWindowTitle(tr("Edit Track Titles"));
    list_ = control<QListWidget>(1059, this);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setMinimumWidth(360);
    auto* ok = control<QPushButton>(1, this, tr("OK"));
    auto* cancel = control<QPushButton>(2, this, tr("Cancel"));
    auto* edit = control<QPushButton>(3, this, tr("&Edit Title"));
    ok->setDefault(true);
    auto* grid = new QGridLayout(this);
    grid->addWidget(list_, 0, 0, 4, 1);
    int row = 0;
    for (QPushButton* button : {ok, cancel, edit}) grid->addWidget(button, row++, 1);
    grid->setRowStretch(3, 1);
    connect(ok, &QPushButton::clicked, this, &TrackTitlesDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &TrackTitlesDialog::reject);
    connect(edit, &QPushButton::clicked, this, &TrackTitlesDialog::editTitle);
    connect(list_, &QListWidget::itemDoubleClicked, this, &TrackTitlesDialog::editTitle);
    exchange(true);
}

void TrackTitlesDialog::exchange(bool toControls) {
    // Reading back has nothing to do, because editTitle writes straight into values.
    if (!toControls) return;  // the titles change with every edit
    // clear() drops the selection, so the row is remembered first and selected again at the end.
    const int row = selectedRow(list_);
    list_->clear();
    for (size_t index = 0; index < values.titles.size(); ++index) {
        const std::string& title = values.titles[index];
        // The title is filled in last, so a "%1" inside it stays as typed. Index 0 shows as "Track
        // 1: ...".
        list_->addItem(QStringLiteral("Track %1: %2")
                           .arg(index + 1)
                           .arg(title.empty() ? tr("<no title>") : fromSongText(title)));
    }
    selectRow(list_, row);
}

// A cancelled edit still counts when the text was left as it was.
void TrackTitlesDialog::editTitle() {
    const int row = selectedRow(list_);
    if (row < 0) return;
    // This reference stays good while the text dialog runs, since nothing here adds or removes
    // titles.
    std::string& title = values.titles[size_t(row)];
    TextDialog dialog(this, "", toSongText(tr("Enter a new track title:")), title);
    const bool accepted = dialog.exec() == QDialog::Accepted;
    // Called by hand so that the typed text is known after a cancel too, for the comparison below.
    dialog.exchange(false);
    if (!accepted && dialog.text != title) return;
    title = dialog.text;
    values.edited = true;
    exchange(true);
}

app::TrackTitleValues trackTitlesOf(const app::Document& document) {
    app::TrackTitleValues titles;
    const int count = std::min(document.facts().tracks, app::kMaxTitledTracks);
    // The document counts tracks from 1, the vector from 0: track 1 lands in titles[0].
    for (int track = 1; track <= count; ++track)
        titles.titles.push_back(document.trackTitle(track));
    return titles;
}

std::optional<app::TrackTitleValues> runTrackTitlesDialog(QWidget* parent,
                                                          const app::Document& document) {
    TrackTitlesDialog dialog(parent, trackTitlesOf(document));
    return runForValues(dialog);
}

}  // namespace ui
