// PianoRollView: the notes of a document's song as a piano roll, below its
// information text. It draws the core's scene and turns wheel, keys and
// mouse into zoom, scroll, hover texts and hidden tracks; while the song
// plays, a cursor follows the playback clock.
#pragma once

#include <QAbstractScrollArea>
#include <QFont>
#include <QTimer>
#include <functional>
#include <optional>

#include "app/core/document.h"
#include "app/core/roll_scene.h"

namespace ui {

class PianoRollView : public QAbstractScrollArea {
    Q_OBJECT
public:
    // elapsed: the song time of the document's own playback, false when it does not play.
    using PlaybackClock = std::function<bool(const app::Document&, uint32_t& elapsedMs)>;

    PianoRollView(app::Document& document, PlaybackClock clock, QWidget* parent = nullptr);

    // Reads the song again (after opening or reloading the document); a roll
    // that is not shown reads it when it shows.
    void refresh();
    // False for a text document or a song that cannot be read: nothing to show.
    // The track names and syllables anew, as the document shows its texts now.
    void refreshTexts();
    bool hasSong() const { return loaded_ ? model_.has_value() : app::hasRoll(document_); }
    const app::RollModel* model() const { return model_ ? &*model_ : nullptr; }

    void setPlaybackClock(PlaybackClock clock) { clock_ = std::move(clock); }
    // One step of the playback: the cursor moves, the view follows, the syllable sung shows.
    void followPlayback();

    void zoomTime(double factor);
    void zoomPitch(double factor);
    void fitToWindow();
    void setTrackHidden(int32_t track, bool hidden);

    const app::RollViewport& rollViewport() const { return viewport_; }
    const app::RollBands& bands() const { return bands_; }
    const app::RollState& state() const { return state_; }
    app::RollGeometry geometry() const;
    // The picture as last drawn, built anew when something changed since.
    const app::RollScene& scene();

signals:
    // What lies under the pointer, for the status bar; empty when nothing does.
    void statusMessage(const QString& text);

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void load();
    void changeViewport(const app::RollViewport& viewport);
    void relayout();
    void updateScrollBars();
    void scrollBy(double pixelsRight, double pixelsDown);
    void showHover(const QPoint& at);
    QPoint anchor() const;

    app::Document& document_;
    PlaybackClock clock_;
    std::optional<app::RollModel> model_;
    bool loaded_ = false;  // the model was read for the document as it is
    QFont font_;
    app::TextWidth measure_;
    app::RollBands bands_;
    app::RollViewport viewport_;
    app::RollState state_;
    app::RollScene scene_;
    bool sceneDirty_ = true;
    bool fitted_ = true;  // the view follows the window's size until the user zooms
    bool syncingBars_ = false;
    QString hover_;
    QTimer playbackTimer_;
};

}  // namespace ui
