// CChildFrame: one document window in the main frame's MDI area, showing the
// document's information text and, below it in a splitter, its piano roll.
#pragma once

#include <QMdiSubWindow>

#include "app/ui/piano_roll_view.h"
#include "app/ui/velutto_view.h"

class QSplitter;

namespace app {
struct Settings;
}

namespace ui {

class CChildFrame : public QMdiSubWindow {
    Q_OBJECT
public:
    // settings: where the roll's height and whether it shows are kept; may be null.
    CChildFrame(CVeluttoView* view, PianoRollView* roll, app::Settings* settings,
                QWidget* parent = nullptr);
    CVeluttoView* view() const { return view_; }
    PianoRollView* roll() const { return roll_; }
    QSplitter* splitter() const { return splitter_; }
    app::Document& document() const { return view_->document(); }
    // Closes without asking the frame: the document is already gone.
    void closeQuietly();
    // Shows or hides the roll, at the height it had; a document without a
    // song never shows one.
    void showRoll(bool shown);
    // After the document was read again.
    void refresh();

signals:
    // The user closes the window; accepting is the frame's decision.
    void closing(CChildFrame* frame, bool& accept);

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void placeRoll();
    void rollMoved();

    CVeluttoView* view_;
    PianoRollView* roll_;
    QSplitter* splitter_;
    app::Settings* settings_;
    bool wanted_ = true;   // the roll shows when the song has notes to show
    bool placed_ = false;  // the splitter got the remembered height
    bool quiet_ = false;
};

}  // namespace ui
