#include "app/ui/dialogs/sort_tracks_dialog.h"

#include <QGridLayout>
#include <QListWidget>
#include <QPushButton>
#include <numeric>

#include "listing/track_info.h"
#include "app/core/document.h"
#include "smf/names.h"

namespace ui {
namespace {

constexpr int kMostTracks = 255;

QString channelPart(int channel) {
    if (channel == kNoChannel) return QStringLiteral("-");
    if (channel == kMultiChannel) return QStringLiteral("multi");
    return QString::number(channel + 1);
}

QString titlePart(int track, const TrackRecord& record) {
    if (record.hasName()) return QStringLiteral(" Title \"%1\" ").arg(QString::fromLatin1(record.name()));
    return track == 1 ? QStringLiteral(" Tempotrack") : QString();
}

QString programPart(const TrackRecord& record, int mode) {
    const int channel = record.channel;
    if (channel < 0 || channel > 15) return {};
    const char* voice = voiceName(channel, record.bankMsbs[channel], record.bankLsbs[channel],
                                  record.programs[channel], mode);
    return QStringLiteral(" Program %1").arg(QString::fromUtf8(voice ? voice : "???"));
}

}  // namespace

QStringList trackDescriptions(const std::string& path) {
    TrackInfo info(path.c_str());
    QStringList descriptions;
    if (!info.readOk()) return descriptions;
    for (int track = 1; track <= std::min(info.trackCount(), kMostTracks); ++track) {
        const TrackRecord& record = *info.track(track);
        descriptions << QStringLiteral("Track %1 Channel %2%3%4")
                            .arg(track)
                            .arg(channelPart(record.channel), titlePart(track, record),
                                 programPart(record, info.mode()));
    }
    return descriptions;
}

SortTracksDialog::SortTracksDialog(QWidget* parent, QStringList descriptions, int tracks)
    : ParameterDialog(parent), order(std::max(0, std::min(tracks, kMostTracks))),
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
    selectRow(list_, 1);
}

void SortTracksDialog::exchange(bool toControls) {
    if (!toControls) return;  // the order follows every move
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
    if (row < 1 || other < 1 || other >= list_->count()) return;
    std::swap(order[row], order[other]);
    exchange(true);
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
    SortTracksDialog dialog(parent, trackDescriptions(document.path()), document.facts().tracks);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.order;
}

}  // namespace ui
