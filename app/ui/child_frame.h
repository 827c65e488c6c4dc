// CChildFrame: one document window in the main frame's MDI area, showing one view.
#pragma once

#include <QMdiSubWindow>

#include "app/ui/velutto_view.h"

namespace ui {

class CChildFrame : public QMdiSubWindow {
    Q_OBJECT
public:
    CChildFrame(CVeluttoView* view, QWidget* parent = nullptr);
    CVeluttoView* view() const { return view_; }
    app::Document& document() const { return view_->document(); }
    // Closes without asking the frame: the document is already gone.
    void closeQuietly();

signals:
    // The user closes the window; accepting is the frame's decision.
    void closing(CChildFrame* frame, bool& accept);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    CVeluttoView* view_;
    bool quiet_ = false;
};

}  // namespace ui
