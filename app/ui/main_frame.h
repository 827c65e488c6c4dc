// CMainFrame: the main window with its MDI area of document windows, the
// menus and toolbars built from the command tables, and the status bar.
#pragma once

#include <QMainWindow>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/core/command_id.h"
#include "app/core/workspace.h"
#include "app/ui/child_frame.h"

class QMdiArea;
class QToolBar;

namespace ui {

class CMainFrame : public QMainWindow {
    Q_OBJECT
public:
    explicit CMainFrame(QWidget* parent = nullptr);
    ~CMainFrame() override;

    // The frame is made before the workspace whose host it is.
    void setWorkspace(app::Workspace* workspace);
    // Application commands with dialogs of their own, which the frame
    // neither runs itself nor leaves to the core.
    void setCommandHandler(app::CommandId id, std::function<void()> handler);

    // Open, recent file, drop and command line: null when the file cannot be
    // opened. The path is the file system's bytes; a typed or chosen name is
    // encoded as the file system does.
    app::Document* openFile(const std::string& path);
    app::Document* openFile(const QString& path);
    void openWindow(app::Document& document);
    void closeWindows(app::Document& document);
    std::vector<CVeluttoView*> views(const app::Document* document = nullptr) const;
    void showPianoRolls(bool shown);
    // After the documents' texts changed their encoding.
    void refreshRollTexts();
    app::Document* activeDocument() const;
    // Closes a document, asking first whether a modified one is to be saved;
    // false when the user cancelled.
    bool closeDocument(app::Document& document, bool ask);

    QAction* action(app::CommandId id) const;
    void runCommand(app::CommandId id);
    // Enables and checks every command as the core's rules say.
    void updateCommands();
    bool showsDocumentMenu() const { return documentMenu_; }
    // The paths, as bytes, most recent first.
    const std::vector<std::string>& recentFiles() const { return recentFiles_; }
    QMdiArea* mdiArea() const { return mdi_; }
    std::vector<QToolBar*> toolbars() const { return toolbars_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void createActions();
    void createAction(app::CommandId id);
    void buildMenus(bool withDocument);
    void buildToolbars();
    void buildStatusBar();
    // The commands that act on the window; false for the others.
    bool runWindowCommand(app::CommandId id);
    void addRecentFile(const std::string& path);
    void updateRecentFiles();
    void saveDocument(app::Document& document, bool choosePath);
    void arrangeIcons();
    void cascadeWindows();
    // A new window: one title bar lower and to the right of the last one.
    void placeAfterLastWindow(CChildFrame* frame);
    int cascadeStep() const;
    QSize areaSize();
    void writeWindowRectangles();
    void childClosing(CChildFrame* frame, bool& accept);
    std::vector<CChildFrame*> frames(const app::Document* document) const;
    QString windowTitleOf(const app::Document& document);
    QString mainWindowTitle(const app::Document* active);

    app::Workspace* workspace_ = nullptr;
    QMdiArea* mdi_;
    std::map<app::CommandId, QAction*> actions_;
    std::map<app::CommandId, std::function<void()>> handlers_;
    std::vector<QToolBar*> toolbars_;
    std::vector<std::string> recentFiles_;
    bool documentMenu_ = false;
    CChildFrame* closingFrame_ = nullptr;
    std::map<const app::Document*, int> newDocumentNumbers_;  // Velutto1, Velutto2, ...
    int newDocuments_ = 0;
    QTimer updateTimer_;
};

}  // namespace ui
