// CVeluttoView: a document's information text, read-only and scrolling, with
// labels in red and the syllables being sung in blue.
#pragma once

#include <QAbstractScrollArea>
#include <QColor>
#include <QStringList>
#include <QTextOption>
#include <QTimer>
#include <functional>

#include "app/core/document.h"
#include "app/core/lyric_highlight.h"

namespace ui {

class CVeluttoView : public QAbstractScrollArea {
    Q_OBJECT
public:
    static constexpr int kScrollLimit = 32767;

    using TextSource = std::function<std::string(app::Document&)>;
    // elapsed: the song time of the document's own playback, false when it does not play.
    using PlaybackClock = std::function<bool(const app::Document&, uint32_t& elapsedMs)>;

    CVeluttoView(app::Document& document, TextSource text, PlaybackClock clock,
                 QWidget* parent = nullptr);

    app::Document& document() const { return document_; }
    // Builds the text anew and measures it (after opening, reloading, a setting change).
    void refresh();
    void startHighlight();
    void stopHighlight();

    const QStringList& lines() const { return lines_; }
    // Where the character at column of a line is drawn, from the text's left edge.
    int columnX(int line, int column) const;
    QColor background() const { return background_; }
    const app::LyricHighlight& highlight() const { return highlight_; }

signals:
    void closeRequested();  // Esc: the document closes without the save question
    void checkOutsideChange();

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void measure();
    void updateScrollBars();
    void highlightTick();
    void drawHighlight(QPainter& painter, int top);
    int lineTop(int line) const;

    app::Document& document_;
    TextSource text_;
    PlaybackClock clock_;
    QColor background_;
    std::string fullText_;     // UTF-8, as the document built it
    QStringList lines_;        // the lines shown, truncation included
    std::vector<int> labels_;  // characters of each line drawn in red
    QTextOption lineOption_;   // one line, tabs at the value column
    int textWidth_ = 0;
    int textHeight_ = 0;
    QTimer checkTimer_;
    QTimer highlightTimer_;
    app::LyricHighlight highlight_;
};

}  // namespace ui
