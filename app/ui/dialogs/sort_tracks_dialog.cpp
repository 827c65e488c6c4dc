/*
 * Lets the user reorder tracks by moving one entry at a time, with the first track fixed. The
 * vector order holds the track number at each position, and move() swaps two of its elements
 * before exchange(true) redraws the list from it. Since order is current after every move, nothing
 * is read back from the widget.
 */
#include "app/ui/dialogs/sort_tracks_dialog.h"

#include <QGridLayout>
#include <QListWidget>
#include <QPushButton>
#include <numeric>

#include "app/core/document.h"
#include "app/core/track_descriptions.h"

namespace ui {

SortTracksDialog::SortTracksDialog(QWidget* parent, QStringList descriptions, int tracks)
    : ParameterDialog(parent),
      order(std::max(0, std::min(tracks, app::kMostSortedTracks))),
      descriptions_(std::move(descriptions)) {
    setWindowTitle(tr("Sort Tracks"));
    std::iota(order.begin(), order.end(), 1);
    list_ = control<QListWidget>(1044, this);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setMinimumWidth(420);
    up_ = control<QPushButton>(5, this, tr("Move &Up"));
    down_ = control<QPushButton>(6, this, tr("Move &Down"));
    auto* ok = control<QPushButton>(1, this, tr("OK"));
    auto* cancel = control<QPushButton>(2, this, tr("Cancel"));
    ok->setDefault(true);
    auto* grid = new QGridLayout(this);
    grid->addWidget(list_, 0, 0, 5, 1);
    int row = 0;
    for (QPushButton* button : {ok, cancel, up_, down_}) grid->addWidget(button, row++, 1);
    grid->setRowStretch(4, 1);
    connect(ok, &QPushButton::clicked, this, &SortTracksDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &SortTracksDialog::reject);
    connect(up_, &QPushButton::clicked, this, [this] { move(-1); });
    connect(down_, &QPushButton::clicked, this, [this] { move(1); });
    connect(list_, &QListWidget::itemSelectionChanged, this, &SortTracksDialog::updateButtons);
    exchange(true);
    // Row 1 is the first entry that can move. Selecting it after the connections are made also
    // refreshes the two buttons.
    selectRow(list_, 1);
}

void SortTracksDialog::exchange(bool toControls) {
    if (!toControls) return;  // the order follows every move
    // The row is read before clear() removes the selection, so that it can be restored below.
    const int row = selectedRow(list_);
    list_->clear();
    for (int track : order)
        if (track <= descriptions_.size()) list_->addItem(descriptions_[track - 1]);
    selectRow(list_, row);
    updateButtons();
}

void SortTracksDialog::move(int by) {
    const int row = selectedRow(list_);
    const int other = row + by;
    // Both rows must be at least 1 and inside the list. From row 1, moving up gives other = 0 and
    // is refused.
    if (row < 1 || other < 1 || other >= list_->count()) return;
    std::swap(order[row], order[other]);
    exchange(true);
    // exchange() restored the old row, so the selection has to follow the moved track.
    selectRow(list_, other);
}

// The first track keeps its place, and nothing moves above it.
void SortTracksDialog::updateButtons() {
    const int row = selectedRow(list_);
    up_->setEnabled(row > 1);
    down_->setEnabled(row > 0 && row < list_->count() - 1);
}

std::optional<std::vector<int>> runSortTracksDialog(QWidget* parent,
                                                    const app::Document& document) {
    QStringList descriptions;
    for (const std::string& line : app::trackDescriptions(document))
        descriptions << fromSongText(line);
    SortTracksDialog dialog(parent, descriptions, document.facts().tracks);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.order;
}

}  // namespace ui
