/*
 * Runs the main window: menus, toolbars, document windows in an MDI area, and the commands that
 * act on them. The menus and toolbars share one QAction for each command id, kept in actions_; a
 * trigger goes to runCommand, which tries the window's own commands before it hands the id to the
 * core. updateCommands brings enabled states, check marks, menus and titles in line with the
 * workspace, after commands, when another window becomes active and on a timer. Documents can be
 * opened once setWorkspace has supplied a workspace.
 */
#include "app/ui/main_frame.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QFileDialog>
#include <QLabel>
#include <QLayout>
#include <QMdiArea>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <algorithm>
#include <optional>

#include "app/core/command_help.h"
#include "app/core/commands.h"
#include "app/core/info_text.h"
#include "app/core/paths.h"
#include "app/core/profile.h"
#include "app/core/window_placement.h"
#include "app/core/window_title.h"
#include "app/ui/application_icon.h"
#include "app/ui/localized.h"
#include "app/ui/menu_layout.h"
#include "app/ui/qt_command_host.h"
#include "app/ui/texts.h"
#include "app/ui/toolbar_icons.h"

namespace ui {

namespace {

using Id = app::CommandId;

// Two semicolons separate the filters for QFileDialog. Open and Save As share this list.
constexpr const char* kOpenFilter =
    "Midi Files (*.mid);;Karaoke Midi Files (*.kar);;RIFF Midi Files (*.rmi);;All Files (*)";
constexpr const char* kRecentSection = "Recent File List";

// Shortcuts of the accelerator table; the menu texts show them after a tab.
const std::multimap<Id, QKeySequence>& accelerators() {
    // A multimap, because a command may have several keys: CopyInformation has Ctrl+C and
    // Ctrl+Insert.
    static const std::multimap<Id, QKeySequence> keys = {
        {Id::New, QKeySequence(Qt::CTRL | Qt::Key_N)},
        {Id::CopyInformation, QKeySequence(Qt::CTRL | Qt::Key_C)},
        {Id::CopyInformation, QKeySequence(Qt::CTRL | Qt::Key_Insert)},
        {Id::Edit, QKeySequence(Qt::CTRL | Qt::Key_E)},
        {Id::Open, QKeySequence(Qt::CTRL | Qt::Key_O)},
        {Id::Polyphony, QKeySequence(Qt::CTRL | Qt::Key_P)},
        {Id::Save, QKeySequence(Qt::CTRL | Qt::Key_S)},
        {Id::TrackTitles, QKeySequence(Qt::CTRL | Qt::Key_T)},
    };
    return keys;
}

// The text of a menu item without the accelerator shown after the tab.
QString menuLabel(const char* text) {
    // The catalog is asked for the part before the first tab: "&Save\tCtrl+S" is looked up as
    // "&Save".
    return localized(QString(text).section('\t', 0, 0).trimmed().toStdString());
}

// Left, top, right and bottom on the screen; right and bottom lie just
// outside the window, as the desktop counts them.
std::string screenRectangleText(const QWidget& window) {
    // A window of its own has screen coordinates and a frame around it. A docked toolbar is placed
    // relative to its parent, so its corner has to be mapped to the screen.
    const QPoint topLeft =
        window.isWindow() ? window.frameGeometry().topLeft() : window.mapToGlobal(QPoint(0, 0));
    const QSize size = window.isWindow() ? window.frameGeometry().size() : window.size();
    // A window whose frame measures 960 by 680 at 10,20 gives "10,20,970,700".
    return QString("%1,%2,%3,%4")
        .arg(topLeft.x())
        .arg(topLeft.y())
        .arg(topLeft.x() + size.width())
        .arg(topLeft.y() + size.height())
        .toStdString();
}

QRect boxRect(const app::WindowBox& box) {
    return QRect(box.x, box.y, box.width, box.height);
}

app::WindowBox rectBox(const QRect& r) {
    return {r.x(), r.y(), r.width(), r.height()};
}

// The mnemonic of a recent file is the last digit of its number, as in "1&0".
QString recentFileLabel(int number, const QString& path) {
    QString digits = QString::number(number);
    // The position is the length minus one: "3" becomes "&3", while "10" gets the mark before its
    // 0.
    digits.insert(digits.size() - 1, '&');
    return digits + ' ' + path;
}

}  // namespace

CMainFrame::CMainFrame(QWidget* parent) : QMainWindow(parent), mdi_(new QMdiArea(this)) {
    setObjectName("mainFrame");
    setWindowTitle(app::kApplicationTitle);
    setWindowIcon(applicationIcon());
    useDesktopIcons();
    setAcceptDrops(true);
    mdi_->setObjectName("mdiArea");
    setCentralWidget(mdi_);
    const app::Profile profile = app::userProfile();
    // Empty slots are skipped and the rest move up: with just File1 and File3 set, they become
    // entries 1 and 2.
    for (int i = 1; i <= app::kRecentFileCount; ++i) {
        const std::string file = profile.getString(kRecentSection, "File" + std::to_string(i), "");
        if (!file.empty()) recentFiles_.push_back(file);
    }
    // The actions come first, because the toolbars and menus fetch them with actions_[id], which
    // would insert a null pointer for an id not yet created.
    createActions();
    buildToolbars();
    buildStatusBar();
    buildMenus(false);
    connect(mdi_, &QMdiArea::subWindowActivated, this, [this] { updateCommands(); });
    connect(&updateTimer_, &QTimer::timeout, this, &CMainFrame::updateCommands);
    // Polling four times a second picks up changes in the workspace that send no signal to this
    // window.
    updateTimer_.start(250);
    resize(960, 680);
}

CMainFrame::~CMainFrame() {
    // Windows closing with the frame decide nothing any more.
    updateTimer_.stop();
    // Closing the child windows activates others in turn. With the signals cut, neither
    // updateCommands nor childClosing runs on a frame that is being destroyed.
    disconnect(mdi_, nullptr, this, nullptr);
    workspace_ = nullptr;
    for (CChildFrame* frame : frames(nullptr)) {
        disconnect(frame, nullptr, this, nullptr);
        frame->closeQuietly();
    }
}

// The pointer is kept but not owned. Until it is set, commands do nothing and openFile returns
// null.
void CMainFrame::setWorkspace(app::Workspace* workspace) {
    workspace_ = workspace;
    updateCommands();
}

// runWindowCommand looks here before its own switch, so a handler can take over a command such as
// Open. A second handler for the same id replaces the first.
void CMainFrame::setCommandHandler(Id id, std::function<void()> handler) {
    handlers_[id] = std::move(handler);
}

// ---- commands ----------------------------------------------------------------

void CMainFrame::createActions() {
    for (const app::DocumentCommand& command : app::documentCommands()) createAction(command.id);
    for (const app::ApplicationCommand& command : app::applicationCommands())
        createAction(command.id);
    for (int i = 0; i < app::kRecentFileCount; ++i) createAction(app::recentFile(i));
    // F6 and Shift+F6 move between the document windows.
    auto pane = [this](const QKeySequence& key, bool next) {
        // These two actions stay out of actions_, so updateCommands does not enable or disable
        // them.
        QAction* a = new QAction(this);
        a->setShortcut(key);
        connect(a, &QAction::triggered, mdi_,
                next ? &QMdiArea::activateNextSubWindow : &QMdiArea::activatePreviousSubWindow);
        addAction(a);
    };
    pane(QKeySequence(Qt::Key_F6), true);
    pane(QKeySequence(Qt::SHIFT | Qt::Key_F6), false);
    // Adding the actions to the window itself keeps their shortcuts working when the current menus
    // do not contain them.
    for (const auto& [id, a] : actions_) addAction(a);
}

void CMainFrame::createAction(Id id) {
    // An id listed in more than one table keeps its first action; a second one with the same keys
    // would make the shortcut ambiguous.
    if (actions_.count(id)) return;
    QAction* a = new QAction(menuLabel(app::menuText(id)), this);
    a->setObjectName(QString("cmd%1").arg(int(id)));
    a->setData(int(id));
    if (const char* help = app::statusHelp(id)) a->setStatusTip(localized(help));
    if (const char* tip = app::toolTip(id)) a->setToolTip(localized(tip));
    QList<QKeySequence> keys;
    for (auto [k, end] = accelerators().equal_range(id); k != end; ++k) keys << k->second;
    if (!keys.isEmpty()) {
        a->setShortcuts(keys);
        // The keys work whichever window of the program is active, not just in this one.
        a->setShortcutContext(Qt::ApplicationShortcut);
    }
    a->setCheckable(app::isCheckItem(id));
    // Qt flips the mark of a checkable action before this signal; the updateCommands call in
    // runCommand puts the real state back.
    connect(a, &QAction::triggered, this, [this, id] { runCommand(id); });
    actions_[id] = a;
}

// Looks up with find, so that an unknown id gives null and does not add an empty entry as
// actions_[id] would.
QAction* CMainFrame::action(Id id) const {
    const auto found = actions_.find(id);
    return found == actions_.end() ? nullptr : found->second;
}

void CMainFrame::buildMenus(bool withDocument) {
    // updateCommands compares this flag with the presence of a document to decide when the menus
    // must be built again.
    documentMenu_ = withDocument;
    // The command actions are children of the frame, so they survive this and are put into the new
    // menus.
    menuBar()->clear();
    // A std::function, because the lambda calls itself for submenus.
    std::function<void(QMenu*, const std::vector<MenuItem>&)> fill = [&](QMenu* menu,
                                                                         const auto& items) {
        for (const MenuItem& item : items) {
            switch (item.kind) {
                case MenuItem::Kind::Separator:
                    menu->addSeparator();
                    break;
                case MenuItem::Kind::Submenu:
                    fill(menu->addMenu(localized(item.title)), item.submenu);
                    break;
                case MenuItem::Kind::RecentFiles:
                    // The full set of entries goes into the menu once; updateRecentFiles then
                    // hides or renames them without building the menu again.
                    for (int i = 0; i < app::kRecentFileCount; ++i)
                        menu->addAction(actions_[app::recentFile(i)]);
                    break;
                case MenuItem::Kind::Command: {
                    QAction* a = actions_[item.command];
                    // One action serves both menu bars, but its text can differ between them, so
                    // it is set at each build.
                    a->setText(menuLabel(app::menuText(item.command, withDocument)));
                    menu->addAction(a);
                    break;
                }
            }
        }
    };
    for (const MenuBar& bar : withDocument ? menuWithDocument() : menuWithoutDocument()) {
        QMenu* menu = menuBar()->addMenu(localized(bar.title));
        menu->setObjectName(QString(bar.title).remove('&').toLower() + "Menu");
        fill(menu, bar.items);
        connect(menu, &QMenu::aboutToShow, this, &CMainFrame::updateCommands);
    }
    // createAction gave these entries their plain menu text; this puts the file names in.
    updateRecentFiles();
}

void CMainFrame::buildToolbars() {
    for (const ToolbarLayout& layout : ui::toolbars()) {
        QToolBar* bar = addToolBar(layout.name);
        // writeWindowRectangles builds the profile key from this name, so renaming a bar also
        // changes where its position is stored.
        bar->setObjectName(layout.name);
        bar->setIconSize(QSize(20, 20));
        bar->setAllowedAreas(Qt::AllToolBarAreas);
        bar->setMovable(true);
        for (const auto& group : layout.groups) {
            // The address tells the first group from the others, which works because the loop
            // variable is a reference into the vector.
            if (&group != &layout.groups.front()) bar->addSeparator();
            for (const Id id : group) {
                QAction* a = actions_[id];
                // An action that sits in several bars gets its icon once.
                if (a->icon().isNull()) a->setIcon(commandIcon(id));
                bar->addAction(a);
            }
        }
        toolbars_.push_back(bar);
        // Two rows: the structure and file bars, then the modify bar.
        if (layout.resource == 145) addToolBarBreak();
    }
}

void CMainFrame::buildStatusBar() {
    QStatusBar* bar = statusBar();
    bar->setObjectName("statusBar");
    for (const char* indicator : {"NUM", "SCRL"}) {
        QLabel* label = new QLabel(indicator, bar);
        label->setObjectName(QString("indicator") + indicator);
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        label->setEnabled(false);
        bar->addPermanentWidget(label);
    }
    // An empty text arrives when a passing message, such as a menu's status tip, is cleared.
    // Showing "Ready" raises the signal again, but with a text, so it ends there.
    connect(bar, &QStatusBar::messageChanged, this, [bar](const QString& text) {
        if (text.isEmpty()) bar->showMessage(localized("Ready"));
    });
    bar->showMessage(localized("Ready"));
}

void CMainFrame::runCommand(Id id) {
    // The states may be as old as the last timer tick, so they are refreshed before the test below
    // relies on them.
    updateCommands();
    QAction* a = action(id);
    // An id without an action is not held back here; a disabled action is.
    if (!workspace_ || (a && !a->isEnabled())) return;
    if (!runWindowCommand(id)) app::runCommand(*workspace_, activeDocument(), id);
    updateCommands();
}

// True means the command is dealt with, even if it had nothing to act on, such as Save without a
// document. False lets runCommand pass the id to the core.
bool CMainFrame::runWindowCommand(Id id) {
    app::Document* document = activeDocument();
    if (const int index = app::recentFileIndex(id); index >= 0) {
        // An index past the end of the list does nothing, yet the command still counts as handled.
        if (size_t(index) < recentFiles_.size()) openFile(recentFiles_[size_t(index)]);
        return true;
    }
    if (const auto handler = handlers_.find(id); handler != handlers_.end()) {
        handler->second();
        return true;
    }
    switch (id) {
        case Id::Open: {
            const QString path = QFileDialog::getOpenFileName(this, "Open", QString(), kOpenFilter);
            if (!path.isEmpty()) openFile(path);
            return true;
        }
        case Id::Exit:
            close();
            return true;
        case Id::Close:
            // This closes the document with all its windows, whereas closing one child window
            // leaves the others open.
            if (document) closeDocument(*document, true);
            return true;
        case Id::Save:
            if (document) saveDocument(*document, false);
            return true;
        case Id::SaveAs:
            if (document) saveDocument(*document, true);
            return true;
        case Id::NewWindow:
            // This adds a further window on the same document; it does not copy the document.
            if (document) openWindow(*document);
            return true;
        case Id::Cascade:
            cascadeWindows();
            return true;
        case Id::Tile:
            mdi_->tileSubWindows();
            return true;
        case Id::ArrangeIcons:
            arrangeIcons();
            return true;
        case Id::ToggleToolbar:
            for (QToolBar* bar : toolbars_) bar->setVisible(!bar->isVisible());
            return true;
        case Id::ToggleStatusBar:
            statusBar()->setVisible(!statusBar()->isVisible());
            return true;
        default:
            return false;
    }
}

void CMainFrame::updateCommands() {
    app::Document* document = activeDocument();
    // The menus are rebuilt just when the first document appears or the last one goes. Doing it on
    // each timer tick would pull an open menu away from the user.
    if ((document != nullptr) != documentMenu_) buildMenus(document != nullptr);
    const app::WindowState window{int(recentFiles_.size()),
                                  !toolbars_.empty() && toolbars_.front()->isVisible(),
                                  statusBar()->isVisible()};
    for (const auto& [id, a] : actions_) {
        // Without a workspace each command gets the default CommandState.
        const app::CommandState state = workspace_
                                            ? app::commandState(id, {*workspace_, document, window})
                                            : app::CommandState{};
        a->setEnabled(state.enabled);
        if (a->isCheckable()) a->setChecked(state.checked);
    }
    for (CChildFrame* frame : frames(nullptr)) {
        const QString title = windowTitleOf(frame->document());
        // Comparing first avoids setting unchanged titles again at each timer tick.
        if (frame->windowTitle() != title) frame->setWindowTitle(title);
    }
    const QString title = mainWindowTitle(document);
    if (windowTitle() != title) setWindowTitle(title);
}

QString CMainFrame::mainWindowTitle(const app::Document* active) {
    if (!active) return app::kApplicationTitle;
    // A new document has no path; its window's name stands for it.
    const std::string name = active->path().empty()
                                 ? toCoreText(windowTitleOf(*active))
                                 : app::fileNameForDisplay(app::documentTitle(active->path()));
    return fromCoreText(app::mainWindowTitle(name));
}

// ---- documents -------------------------------------------------------------

app::Document* CMainFrame::openFile(const QString& path) {
    return openFile(toPath(path));
}

// Returns null without a workspace or when the file cannot be opened; in the second case the user
// has already answered the message box by then.
app::Document* CMainFrame::openFile(const std::string& path) {
    if (!workspace_) return nullptr;
    app::Document* document = workspace_->open(app::absolutePath(path));
    if (!document) {
        QMessageBox box(QMessageBox::Warning, "velutto",
                        localized("%1\nCannot open this file.").arg(fromPath(path)),
                        QMessageBox::Ok, this);
        box.setObjectName("messageBox");
        box.exec();
        return nullptr;
    }
    if (document->entersRecentFiles()) addRecentFile(document->path());
    return document;
}

void CMainFrame::openWindow(app::Document& document) {
    const bool* verbose = workspace_ ? &workspace_->settings.verbose : nullptr;
    // The lambdas hold the workspace of this moment, not the member. A window opened before
    // setWorkspace therefore keeps an empty text and no playback position.
    app::Workspace* workspace = workspace_;
    auto text = [workspace, verbose](app::Document& d) {
        return workspace ? app::informationText(d, *verbose, workspace->trackListing) : "";
    };
    auto clock = [workspace](const app::Document& d, uint32_t& elapsed) {
        return workspace && app::highlightElapsed(workspace->playback(), d.path(), elapsed);
    };
    CVeluttoView* view = new CVeluttoView(document, text, clock);
    PianoRollView* roll = new PianoRollView(document, clock);
    CChildFrame* frame = new CChildFrame(view, roll, workspace ? &workspace->settings : nullptr);
    connect(roll, &PianoRollView::statusMessage, this,
            [this](const QString& message) { statusBar()->showMessage(message); });
    frame->setWindowTitle(windowTitleOf(document));
    connect(frame, &CChildFrame::closing, this, &CMainFrame::childClosing);
    // The document is captured by reference here and below, so it must live as long as the view
    // can send these signals. False means that this way of closing does not ask about changes.
    connect(view, &CVeluttoView::closeRequested, this,
            [this, &document] { closeDocument(document, false); });
    connect(view, &CVeluttoView::checkOutsideChange, this, [this, &document] {
        if (!workspace_) return;
        // Asked before the check, since the check may read the file again, after which the
        // document would no longer count as changed. The answer is needed further down.
        const bool reloading = document.changedOnDisk();
        workspace_->checkModifiedOutside(document);
        for (CVeluttoView* v : views(&document)) v->refresh();
        // The roll reads the song itself: only a song read anew needs it again.
        if (reloading)
            for (CChildFrame* f : frames(&document)) f->refresh();
    });
    // The frame must be in the area before it is placed, and it is placed before it shows, so that
    // it does not appear in one spot and jump to another.
    mdi_->addSubWindow(frame);
    placeAfterLastWindow(frame);
    frame->show();
    view->setFocus();
    updateCommands();
}

QString CMainFrame::windowTitleOf(const app::Document& document) {
    // A new document has no file: it is named after the program, numbered.
    if (!document.path().empty()) return fromCoreText(document.windowTitle());
    // A document keeps the number it got on the first call: the first new one is "Velutto1", the
    // next "Velutto2". The counter does not go back when a document closes.
    auto [found, added] = newDocumentNumbers_.try_emplace(&document, 0);
    if (added) found->second = ++newDocuments_;
    return QString("Velutto%1").arg(found->second);
}

// Null stands for the windows of all documents. The result is a separate vector, so callers may
// close windows while they go through it.
std::vector<CChildFrame*> CMainFrame::frames(const app::Document* document) const {
    std::vector<CChildFrame*> out;
    for (QMdiSubWindow* window : mdi_->subWindowList()) {
        auto* frame = qobject_cast<CChildFrame*>(window);
        if (frame && (!document || &frame->document() == document)) out.push_back(frame);
    }
    return out;
}

void CMainFrame::showPianoRolls(bool shown) {
    for (CChildFrame* frame : frames(nullptr)) frame->showRoll(shown);
}

void CMainFrame::refreshRollTexts() {
    for (CChildFrame* frame : frames(nullptr)) frame->roll()->refreshTexts();
}

std::vector<CVeluttoView*> CMainFrame::views(const app::Document* document) const {
    std::vector<CVeluttoView*> out;
    for (CChildFrame* frame : frames(document)) out.push_back(frame->view());
    return out;
}

void CMainFrame::closeWindows(app::Document& document) {
    // The numbers are keyed by address. A later document at the same address would otherwise take
    // over this one's number.
    newDocumentNumbers_.erase(&document);
    // The window that started the closing is already in its own close event, so it is passed over
    // here.
    for (CChildFrame* frame : frames(&document))
        if (frame != closingFrame_) frame->closeQuietly();
}

app::Document* CMainFrame::activeDocument() const {
    auto* frame = qobject_cast<CChildFrame*>(mdi_->activeSubWindow());
    // With no active child window the newest one stands in, so null comes back only when there are
    // no document windows at all.
    if (!frame) {
        const auto all = frames(nullptr);
        frame = all.empty() ? nullptr : all.back();
    }
    return frame ? &frame->document() : nullptr;
}

// Returns false when the user cancels or there is no workspace. With ask false, or without
// changes, no question is put.
bool CMainFrame::closeDocument(app::Document& document, bool ask) {
    if (!workspace_) return false;
    if (ask && document.modified()) {
        const std::string question =
            toCoreText(localized("Save changes to %1?").arg(fromPath(document.path())));
        switch (workspace_->host().ask(question, true)) {
            case app::Answer::Cancel:
                return false;
            case app::Answer::Yes:
                workspace_->save(document, document.path());
                break;
            case app::Answer::No:
                break;
        }
    }
    // The document must not be used after this call, since the workspace has let go of it.
    workspace_->close(document);
    // Delayed until control is back in the event loop, so that windows still in the middle of
    // closing are not looked at.
    QTimer::singleShot(0, this, &CMainFrame::updateCommands);
    return true;
}

void CMainFrame::childClosing(CChildFrame* frame, bool& accept) {
    // Another window still shows the document: only this one closes.
    if (frames(&frame->document()).size() > 1) return;
    // Marks the frame for the time of the call, so that closeWindows does not close it a second
    // time. It must be cleared again, or a later closing would skip this window.
    closingFrame_ = frame;
    accept = closeDocument(frame->document(), true);
    closingFrame_ = nullptr;
}

// Needs a workspace; the commands that lead here have passed the test in runCommand.
void CMainFrame::saveDocument(app::Document& document, bool choosePath) {
    std::string path = document.path();
    if (choosePath) {
        const QString chosen =
            QFileDialog::getSaveFileName(this, "Save As", fromPath(path), kOpenFilter);
        // A cancelled file dialog returns an empty name.
        if (chosen.isEmpty()) return;
        path = toPath(chosen);
    }
    // Just a successful save enters the recent files, under the path the document has afterwards.
    if (workspace_->save(document, path) && document.entersRecentFiles())
        addRecentFile(document.path());
    updateCommands();
}

int CMainFrame::cascadeStep() const {
    // One title bar, so that each window's title shows below the one before.
    return std::max(16, style()->pixelMetric(QStyle::PM_TitleBarHeight));
}

void CMainFrame::placeAfterLastWindow(CChildFrame* frame) {
    std::optional<app::WindowBox> last;
    // Going through the windows in the order they were made leaves in last the newest one before
    // this frame. Minimized and maximized windows are skipped, as their geometry is no normal
    // place; for a first window last stays empty.
    for (QMdiSubWindow* window : mdi_->subWindowList(QMdiArea::CreationOrder)) {
        if (window == frame) break;
        if (!window->isMinimized() && !window->isMaximized()) last = rectBox(window->geometry());
    }
    const QSize area = areaSize();
    frame->setGeometry(
        boxRect(app::nextWindowPlace(area.width(), area.height(), last, cascadeStep())));
}

QSize CMainFrame::areaSize() {
    // Before the main window shows, its layout gives the area its size.
    if (!mdi_->isVisible()) layout()->activate();
    return mdi_->contentsRect().size();
}

void CMainFrame::cascadeWindows() {
    // The active window goes last, on top of the others.
    QMdiSubWindow* active = mdi_->activeSubWindow();
    std::vector<QMdiSubWindow*> windows;
    for (QMdiSubWindow* window : mdi_->subWindowList(QMdiArea::CreationOrder))
        if (!window->isMinimized() && window != active) windows.push_back(window);
    if (active && !active->isMinimized()) windows.push_back(active);
    const QSize area = areaSize();
    // One place is asked for each window, so both vectors run on the same index.
    const std::vector<app::WindowBox> places =
        app::cascadePlaces(area.width(), area.height(), int(windows.size()), cascadeStep());
    for (size_t i = 0; i < windows.size(); ++i) {
        // A maximized window has to leave that state before a geometry of its own can hold.
        if (windows[i]->isMaximized()) windows[i]->showNormal();
        windows[i]->setGeometry(boxRect(places[i]));
        // Raising in list order stacks each window above the one before.
        windows[i]->raise();
    }
    // Moving and restoring windows can shift the activation, so it is given back at the end.
    if (active) mdi_->setActiveSubWindow(active);
}

void CMainFrame::arrangeIcons() {
    // Minimized windows in a row along the bottom of the area.
    int x = 0;
    for (QMdiSubWindow* window : mdi_->subWindowList()) {
        if (!window->isMinimized()) continue;
        // Each window starts where the previous one ends: after widths of 200 and 180 the third
        // stands at x = 380. There is one row, without wrapping.
        window->move(x, mdi_->height() - window->height());
        x += window->width();
    }
}

void CMainFrame::addRecentFile(const std::string& path) {
    // Removing the path first avoids duplicates and moves a known file to the front: A, B, C
    // becomes C, A, B when C is opened. The argument must not refer to an element of recentFiles_,
    // because erasing shifts the elements.
    std::erase(recentFiles_, path);
    recentFiles_.insert(recentFiles_.begin(), path);
    if (recentFiles_.size() > size_t(app::kRecentFileCount))
        recentFiles_.resize(app::kRecentFileCount);
    app::Profile profile = app::userProfile();
    // Each slot is written, the unused ones as empty, so that old entries do not linger in the
    // profile; the constructor skips empty ones.
    for (size_t i = 0; i < size_t(app::kRecentFileCount); ++i)
        profile.setString(kRecentSection, "File" + std::to_string(i + 1),
                          i < recentFiles_.size() ? recentFiles_[i] : "");
    profile.save();
    updateRecentFiles();
}

void CMainFrame::updateRecentFiles() {
    for (int i = 0; i < app::kRecentFileCount; ++i) {
        QAction* a = actions_[app::recentFile(i)];
        const bool used = size_t(i) < recentFiles_.size();
        // The first entry stays visible when the list is empty and then shows the placeholder
        // text.
        a->setVisible(used || i == 0);
        a->setText(used ? recentFileLabel(i + 1, fromPath(recentFiles_[size_t(i)]))
                        : localized(app::kRecentFileText));
    }
}

// ---- window events -----------------------------------------------------------

void CMainFrame::writeWindowRectangles() {
    app::Profile profile = app::userProfile();
    profile.setString("Init", "MainPos", screenRectangleText(*this));
    for (QToolBar* bar : toolbars_)
        profile.setString("Init", (bar->objectName() + "Pos").toStdString(),
                          screenRectangleText(*bar));
    profile.save();
}

void CMainFrame::closeEvent(QCloseEvent* event) {
    if (workspace_) {
        // Each pass must take a document off the list, or the loop would not end. A cancel keeps
        // the window open, but documents closed before it stay closed.
        while (!workspace_->documents().empty()) {
            if (!closeDocument(*workspace_->documents().back(), true)) {
                event->ignore();
                return;
            }
        }
    }
    // Written once the closing is certain and while the window still has its place on the screen.
    writeWindowRectangles();
    event->accept();
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* event) {
    // The test is just for URLs; dropEvent picks out those that are local files.
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* event) {
    // The path from the URL's own bytes: a name that is no UTF-8 arrives
    // percent-encoded, and decoding it to text would lose those bytes.
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile())
            openFile(QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1())
                         .toStdString());
    event->acceptProposedAction();
}

}  // namespace ui
