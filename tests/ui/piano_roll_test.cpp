/*
 * Runs the window application inside the test process against a small generated song or a bundled
 * example, and checks the piano roll through its scene, its viewport, the status bar and the saved
 * profile. The fixture builds the application but leaves starting it to the test, because the file
 * to open differs; the helpers that reach a window or its roll work only after that start. Mouse
 * and wheel input is sent straight to the widgets, so its effect can be read on the next line. The
 * last test runs the built program as a separate process and compares its picture with one drawn
 * here.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>
#include <QSplitter>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>
#include <QTranslator>
#include <QWheelEvent>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "app/core/command_id.h"
#include "app/core/profile.h"
#include "app/core/roll_hover.h"
#include "app/core/text_encoding.h"
#include "app/ui/child_frame.h"
#include "app/ui/localized.h"
#include "app/ui/piano_roll_painter.h"
#include "app/ui/velutto_app.h"
#include "tests/support/process.h"
#include "tests/support/smf_builder.h"
#include "tests/support/tool_run.h"
#include "tests/support_qt/screenshot.h"
#include "tests/ui/window_program.h"

namespace {

using Id = app::CommandId;

// A user's session with a small song: two syllables on c4 and e4, a bass drum.
class PianoRoll : public UserSession {
protected:
    // The base class comes first: it points the config and state folders into the private folder,
    // and the application must not be built before that. TearDown of the base class later exits
    // and destroys the application.
    void SetUp() override {
        UserSession::SetUp();
        SmfBuilder song(1, 96);
        // At 500000 microseconds per beat and 96 ticks per beat, 96 ticks last half a second. The
        // second syllable and its note therefore start at tick 96, which is 0.500 s. This track
        // has no notes, so the piano is track 2 and the drums are track 3.
        song.text(3, "Tempo").tempo(500000);
        song.track().text(3, "Piano").text(5, "Hel").noteOn(0, 60, 100).delta(96).noteOff(0, 60);
        song.text(5, "lo").noteOn(0, 64, 90).delta(96).noteOff(0, 64);
        song.track().text(3, "Drums").noteOn(9, 36, 120).delta(48).noteOff(9, 36);
        songPath = song.writeTo(dir.file("song.mid"));
        velutto = std::make_unique<ui::CVeluttoApp>();
    }
    // The list is built anew on each call, so it also holds after a window was opened or the
    // application was replaced. A subwindow of another class would appear as a null pointer.
    std::vector<ui::CChildFrame*> windows() {
        std::vector<ui::CChildFrame*> found;
        for (QMdiSubWindow* window : frame().mdiArea()->subWindowList())
            found.push_back(qobject_cast<ui::CChildFrame*>(window));
        return found;
    }
    // Looks up the first window each time; at(0) throws when no document window is open, which
    // ends the test with a message instead of a crash.
    ui::PianoRollView& roll() { return *windows().at(0)->roll(); }
    // The middle of a note's bar, in the roll's viewport.
    QPoint middleOf(uint32_t note) {
        // The rectangle follows the current zoom and scroll position, so the point is good only
        // until the view changes. The roll must have a model, which it lacks while it is hidden.
        const app::RectD r = roll().geometry().noteRect(roll().model()->notes()[note]);
        return QPoint(int(r.x + r.w / 2), int(r.y + r.h / 2));
    }
    // Returns the index of the first note on that key, as middleOf takes it. It throws when there
    // is none, so a wrong key cannot turn into an index past the end.
    uint32_t noteOf(int key) {
        const std::vector<app::RollNote>& notes = roll().model()->notes();
        for (uint32_t i = 0; i < notes.size(); ++i)
            if (notes[i].key == key) return i;
        throw std::runtime_error("no note");
    }
    // The Amazing Grace example, which the build compiles.
    std::string example() {
        const std::string path = dir.file("amazing_grace.mid");
        // The test opens a copy in its private folder, so whatever is done to the document leaves
        // the example itself alone.
        writeFile(path, readFileBytes(std::string(VELUTTO_EXAMPLES_DIR) + "/amazing_grace.mid"));
        return path;
    }
    // The picture a user takes: a large main window, the document window filling it.
    void largeWindow() {
        // The frame grows before the child is maximized, and the pending events are handled last,
        // so that the layout is settled when a test reads the geometry or the fitted zoom.
        frame().resize(1280, 860);
        windows().at(0)->showMaximized();
        QApplication::processEvents();
    }
    void moveSplitterBy(QSplitter& splitter, int dy) {
        // Handle 1 lies between the text and the roll; Qt keeps handle 0 hidden. A positive dy
        // drags it down and so makes the roll lower.
        QWidget* handle = splitter.handle(1);
        const QPoint middle = handle->rect().center();
        QTest::mousePress(handle, Qt::LeftButton, {}, middle);
        // The move is built by hand because it has to report the left button as held; a splitter
        // handle ignores moves without it.
        QMouseEvent move(QEvent::MouseMove, QPointF(middle + QPoint(0, dy)),
                         handle->mapToGlobal(QPointF(middle + QPoint(0, dy))), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(handle, &move);
        QTest::mouseRelease(handle, Qt::LeftButton, {}, middle + QPoint(0, dy));
    }
    void wheel(QWidget* widget, QPoint at, int angle, Qt::KeyboardModifiers keys) {
        // The angle is in eighths of a degree, as Qt counts it: 120 is one notch away from the
        // user, a negative value turns the wheel back. The pixel delta stays empty, as with an
        // ordinary mouse.
        QWheelEvent event(QPointF(at), QPointF(widget->mapToGlobal(at)), QPoint(), QPoint(0, angle),
                          Qt::NoButton, keys, Qt::NoScrollPhase, false);
        QApplication::sendEvent(widget, &event);
    }
    void pointAt(QPoint at) {
        // A move with no button held is plain hovering. It goes to the viewport, which is the
        // widget that receives the mouse in a scroll area, and at is in its coordinates.
        QMouseEvent move(QEvent::MouseMove, QPointF(at),
                         QPointF(roll().viewport()->mapToGlobal(at)), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(roll().viewport(), &move);
    }

    std::string songPath;
};

TEST_F(PianoRoll, ShowsBelowTheInformationTextInASplitter) {
    ASSERT_TRUE(velutto->start(QString::fromStdString(songPath)));
    ui::CChildFrame* window = windows().at(0);
    QSplitter* splitter = window->splitter();
    EXPECT_EQ(splitter->orientation(), Qt::Vertical);
    EXPECT_EQ(splitter->widget(0), window->view());
    EXPECT_EQ(splitter->widget(1), window->roll());
    EXPECT_TRUE(window->roll()->isVisible());
    // The text can't be dragged away, while the roll can: closing it by the splitter is one way to
    // hide it.
    EXPECT_FALSE(splitter->isCollapsible(0));
    EXPECT_TRUE(splitter->isCollapsible(1));
    EXPECT_GT(splitter->sizes().value(1), splitter->sizes().value(0) / 2);
    // The text above is the information text as ever; the roll has a bar for each note.
    EXPECT_EQ(window->view()->lines().value(0), "Filename:\t" + QString::fromStdString(songPath));
    EXPECT_EQ(window->roll()->scene().bars.size(), 3u);
    // The drum note counts twice: it is one of the three bars and has an entry among the drums as
    // well.
    EXPECT_EQ(window->roll()->scene().drums.size(), 1u);
}

// The window still owns a roll widget for a plain text file, so callers may use roll() without a
// null check; it just has no song and stays hidden.
TEST_F(PianoRoll, ATextDocumentHasNone) {
    const std::string text = dir.file("notes.txt");
    writeFile(text, Bytes{'h', 'i'});
    ASSERT_TRUE(velutto->start(QString::fromStdString(text)));
    EXPECT_FALSE(windows().at(0)->roll()->hasSong());
    EXPECT_FALSE(windows().at(0)->roll()->isVisible());
}

TEST_F(PianoRoll, TheViewMenuAndTheToolbarHideAndShowEveryRoll) {
    ASSERT_TRUE(velutto->start(QString::fromStdString(songPath)));
    // With two windows open, the test can tell a command that reaches all rolls from one that
    // changes only the active window.
    frame().runCommand(Id::NewWindow);
    ASSERT_EQ(windows().size(), 2u);
    QAction* toggle = frame().action(Id::PianoRoll);
    ASSERT_NE(toggle, nullptr);
    EXPECT_EQ(toggle->text(), "&Piano roll");
    EXPECT_EQ(toggle->toolTip(), "Piano Roll");
    // Brings the action's check mark in line with the state of the windows before it is read.
    frame().updateCommands();
    EXPECT_TRUE(toggle->isCheckable());
    EXPECT_TRUE(toggle->isChecked());
    // Where the user finds it: the View submenu of Window, and the file toolbar.
    QMenu* view = nullptr;
    // The submenu has no object name to search for here, so it is found by its English title,
    // ampersand included.
    for (QAction* item : frame().menuBar()->findChild<QMenu*>("windowMenu")->actions())
        if (item->menu() && item->text() == "&View") view = item->menu();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->actions().contains(toggle));
    bool onToolbar = false;
    for (QToolBar* bar : frame().toolbars())
        onToolbar = onToolbar || bar->actions().contains(toggle);
    EXPECT_TRUE(onToolbar);

    toggle->trigger();
    for (ui::CChildFrame* window : windows()) EXPECT_FALSE(window->roll()->isVisible());
    EXPECT_FALSE(toggle->isChecked());
    saveScreenshot(frame(), "main-frame-roll-hidden");
    toggle->trigger();
    for (ui::CChildFrame* window : windows()) {
        EXPECT_TRUE(window->roll()->isVisible());
        // A visible roll could still be squeezed to nothing by the splitter, so its height is
        // checked too.
        EXPECT_GT(window->splitter()->sizes().value(1), 0);
    }
    EXPECT_TRUE(toggle->isChecked());
}

TEST_F(PianoRoll, ItsHeightAndWhetherItShowsAreKeptInTheProfile) {
    ASSERT_TRUE(velutto->start(QString::fromStdString(songPath)));
    QSplitter* splitter = windows().at(0)->splitter();
    const int before = splitter->sizes().value(1);
    moveSplitterBy(*splitter, 40);
    const int after = splitter->sizes().value(1);
    EXPECT_LT(after, before);
    // Leaving writes the settings but keeps the windows alive, which is why the splitter can be
    // dragged again below. The file is then read through a Profile of its own, not through the
    // application's memory.
    velutto->exit();
    {
        const app::Profile profile(dir.file("config/velutto.ini"));
        EXPECT_EQ(profile.getInt("Settings", "PianoRollHeight", -1), after);
        EXPECT_EQ(profile.getInt("Settings", "PianoRoll", -1), 1);
    }
    // Pushed down to nothing, the roll is closed, and the next start keeps it closed.
    moveSplitterBy(*splitter, 2000);
    EXPECT_EQ(splitter->sizes().value(1), 0);
    velutto->exit();
    EXPECT_EQ(app::Profile(dir.file("config/velutto.ini")).getInt("Settings", "PianoRoll", -1), 0);
    // The old application is destroyed before the new one is built, so the new one knows only what
    // the profile tells it.
    velutto.reset();
    velutto = std::make_unique<ui::CVeluttoApp>();
    ASSERT_TRUE(velutto->start(QString::fromStdString(songPath)));
    frame().updateCommands();
    EXPECT_FALSE(roll().isVisible());
    EXPECT_FALSE(frame().action(Id::PianoRoll)->isChecked());
    EXPECT_EQ(roll().model(), nullptr);  // a roll not shown does not read the song
    // Shown again, at the height the user gave it.
    frame().action(Id::PianoRoll)->trigger();
    // Closing the roll changed the flag to 0 but did not overwrite the height, so the value from
    // the first drag comes back and not the 0 of the second.
    EXPECT_EQ(windows().at(0)->splitter()->sizes().value(1), after);
    ASSERT_NE(roll().model(), nullptr);
    EXPECT_EQ(roll().model()->notes().size(), 3u);
}

TEST_F(PianoRoll, PointingAtANoteShowsItInTheStatusBar) {
    ASSERT_TRUE(velutto->start(QString::fromStdString(songPath)));
    pointAt(middleOf(noteOf(64)));
    // The numbers follow from the song: tick 96 at 96 ticks per beat is bar 1, beat 2, tick 0.
    // Channels count from 1 here, so channel 0 of the file reads as 1.
    EXPECT_EQ(frame().statusBar()->currentMessage(),
              "e4, track 2 \"Piano\", channel 1, velocity 90, start 1:2:0 (0:00.500), length 96 "
              "ticks (0:00.500)");
    // On the drum channel the key is named by its instrument instead of its pitch.
    pointAt(middleOf(noteOf(36)));
    EXPECT_TRUE(frame().statusBar()->currentMessage().startsWith("Bass Drum 1 (36), track 3"))
        << frame().statusBar()->currentMessage().toStdString();
    pointAt(QPoint(2, 2));  // the corner above the key names
    EXPECT_EQ(frame().statusBar()->currentMessage(), "Ready");
}

TEST_F(PianoRoll, AClickOnTheLegendHidesATrackAndAnotherShowsIt) {
    ASSERT_TRUE(velutto->start(QString::fromStdString(songPath)));
    const app::RollScene& scene = roll().scene();
    // Two entries for three tracks: the tempo track has no notes and gets none. Index 1 is
    // therefore track 3.
    ASSERT_EQ(scene.legend.size(), 2u);
    // The box is copied, since the click changes the scene it came from. The same point serves for
    // both clicks.
    const app::RectD box = scene.legend[1].box;
    EXPECT_EQ(scene.legend[1].track, 3);
    const QPoint entry(int(box.x + 4), int(box.y + box.h / 2));
    QTest::mouseClick(roll().viewport(), Qt::LeftButton, {}, entry);
    EXPECT_TRUE(roll().state().hidden(3));
    // The drum's bar is gone, but its legend entry stays in place and is marked hidden; otherwise
    // there would be nothing to click to bring the track back.
    EXPECT_EQ(roll().scene().bars.size(), 2u);
    EXPECT_TRUE(roll().scene().legend[1].hidden);
    saveScreenshot(frame(), "main-frame-roll-track-hidden");
    QTest::mouseClick(roll().viewport(), Qt::LeftButton, {}, entry);
    EXPECT_FALSE(roll().state().hidden(3));
    EXPECT_EQ(roll().scene().bars.size(), 3u);
}

TEST_F(PianoRoll, ZoomsWithCtrlAndTheWheelOrTheKeysAndFitsTheWindowAgain) {
    ASSERT_TRUE(velutto->start(QString::fromStdString(example())));
    largeWindow();
    ui::PianoRollView& view = roll();
    // A copy of the fitted state, against which all later zoom steps are measured.
    const app::RollViewport fitted = view.rollViewport();
    const QPoint middle = view.viewport()->rect().center();
    // One notch multiplies the width of a tick by 1.25.
    wheel(view.viewport(), middle, 120, Qt::ControlModifier);
    EXPECT_NEAR(view.rollViewport().pixelsPerTick, fitted.pixelsPerTick * 1.25, 1e-9);
    // With Shift the same gesture changes the key height. Two notches in one event count as two
    // steps: 1.25 * 1.25 = 1.5625.
    wheel(view.viewport(), middle, 240, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_NEAR(view.rollViewport().keyHeight, fitted.keyHeight * 1.5625, 1e-9);
    view.setFocus();
    // One step back undoes the single notch above, and the height of the keys plays no part in it.
    QTest::keyClick(&view, Qt::Key_Minus);
    EXPECT_NEAR(view.rollViewport().pixelsPerTick, fitted.pixelsPerTick, 1e-9);
    // Six steps give 1.25 to the power of 6, about 3.8 times the fitted width, which leaves plenty
    // to scroll sideways.
    for (int i = 0; i < 6; ++i) QTest::keyClick(&view, Qt::Key_Plus);
    EXPECT_NEAR(view.rollViewport().pixelsPerTick, fitted.pixelsPerTick * std::pow(1.25, 6), 1e-9);
    // The wheel alone scrolls, and so does the scroll bar.
    wheel(view.viewport(), middle, -120, Qt::NoModifier);
    EXPECT_GT(view.rollViewport().top, 0);
    view.horizontalScrollBar()->setValue(view.horizontalScrollBar()->maximum() / 3);
    // The scroll bar counts in pixels while the viewport stores a tick, so the tick is multiplied
    // back; the tolerance of 1 covers rounding to whole pixels.
    EXPECT_NEAR(view.rollViewport().firstTick * view.rollViewport().pixelsPerTick,
                view.horizontalScrollBar()->maximum() / 3, 1);
    QTest::keyClick(&view, Qt::Key_0);
    EXPECT_NEAR(view.rollViewport().pixelsPerTick, fitted.pixelsPerTick, 1e-9);
    EXPECT_EQ(view.rollViewport().firstTick, 0);
    // A closer look at the first verse: the melody and its words around the pointer.
    const app::RollGeometry whole = view.geometry();
    // The point is tick 8640 on key 70, taken from the geometry after the fit.
    const QPoint melody(int(whole.x(480 * 3 * 6)), int(whole.keyTop(70)));
    wheel(view.viewport(), melody, 4 * 120, Qt::ControlModifier);
    wheel(view.viewport(), melody, 6 * 120, Qt::ControlModifier | Qt::ShiftModifier);
    saveScreenshot(frame(), "main-frame-roll-zoomed");
}

TEST_F(PianoRoll, TheCursorFollowsThePlaybackAndTheSyllableSungIsHighlighted) {
    ASSERT_TRUE(velutto->start(QString::fromStdString(example())));
    largeWindow();
    ui::PianoRollView& view = roll();
    uint32_t now = 0;
    bool playing = true;
    // The callback reports whether the song plays and, through elapsed, the milliseconds since its
    // start. Both variables are captured by reference, so the test moves time by changing them.
    view.setPlaybackClock([&](const app::Document&, uint32_t& elapsed) {
        elapsed = now;
        return playing;
    });
    for (int i = 0; i < 5; ++i) view.zoomTime(1.25);  // a closer look, the verse readable
    const app::RollModel& model = *view.model();
    // The song as it plays: 24.2 seconds in, at "sound" of the second line.
    for (now = 0; now <= 24200; now += 100) view.followPlayback();
    const app::RollScene& scene = view.scene();
    // The cursor is optional and is set only during playback, so it must be tested before it is
    // read.
    ASSERT_TRUE(scene.cursorX);
    EXPECT_NEAR(*scene.cursorX, view.geometry().x(model.clock().tickAt(24200)), 1e-6);
    std::vector<std::string> sung;
    for (const app::TextLabel& label : scene.textLabels)
        if (label.highlighted) sung.push_back(label.text);
    ASSERT_EQ(sung.size(), 1u);
    const app::RollTextMark* due = nullptr;
    // Finds the last syllable that starts at or before 24200 ms. This relies on the syllables
    // being in order of time.
    for (const app::RollTextMark& mark : model.syllables())
        if (mark.ms <= 24200) due = &mark;
    ASSERT_NE(due, nullptr);
    EXPECT_EQ(sung[0], due->text);
    // The view followed: the cursor is in sight although the song began far to the left.
    EXPECT_GT(view.rollViewport().firstTick, 0);
    saveScreenshot(frame(), "main-frame-roll-playing");
    playing = false;
    // The next call after the end of playback clears the cursor and the highlight.
    view.followPlayback();
    EXPECT_FALSE(view.scene().cursorX);
    EXPECT_TRUE(view.state().highlight.empty());
}

TEST_F(PianoRoll, TheTextEncodingMenuChangesTheRollsTextsToo) {
    SmfBuilder song(0, 96);
    // The title and the lyric are raw bytes that mean different letters in different code pages.
    // 0xCF, for one, is U+041F in Windows-1251 and U+00CF in Windows-1252.
    song.text(3, "\xc1\xe0\xf1").text(5, "\xcf\xf0\xe8\xe2\xe5\xf2").noteOn(0, 60, 90);
    song.delta(96).noteOff(0, 60);
    ASSERT_TRUE(velutto->start(QString::fromStdString(song.writeTo(dir.file("privet.mid")))));
    auto encodingCommand = [](const char* name) {
        // The command is computed from the position in the encoding table, so the entry is
        // searched by name and the test does not depend on the table's order.
        for (size_t i = 0; i < app::textEncodings().size(); ++i)
            if (std::string(app::textEncodings()[i].name) == name)
                return app::textEncodingCommand(int(i));
        throw std::runtime_error(name);
    };
    frame().runCommand(encodingCommand("Windows-1251"));
    ASSERT_EQ(roll().scene().textLabels.size(), 1u);
    EXPECT_EQ(roll().scene().textLabels[0].text, "\u041f\u0440\u0438\u0432\u0435\u0442");
    EXPECT_EQ(roll().scene().legend[0].text, "1 [1] \u0411\u0430\u0441");
    // The same bytes are decoded again, without opening the file anew.
    frame().runCommand(encodingCommand("Windows-1252"));
    EXPECT_EQ(roll().scene().textLabels[0].text, "\u00cf\u00f0\u00e8\u00e2\u00e5\u00f2");
}

TEST_F(PianoRoll, ShowsTheExampleSong) {
    ASSERT_TRUE(velutto->start(QString::fromStdString(example())));
    largeWindow();
    const app::RollScene& scene = roll().scene();
    EXPECT_EQ(scene.legend.size(), 5u);
    // The legend gives the track number, then the channel in brackets, then the track's name.
    EXPECT_EQ(scene.legend[0].text, "2 [1] Melody");
    EXPECT_FALSE(scene.drums.empty());
    EXPECT_FALSE(scene.textLabels.empty());
    saveScreenshot(frame(), "main-frame-roll");
}

TEST_F(PianoRoll, SpeaksGermanInAGermanLocale) {
    // The default locale is German just while the translations are chosen; after that the C locale
    // is back for the rest of the run.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QList<QTranslator*> german = ui::installTranslations(*QCoreApplication::instance());
    QLocale::setDefault(QLocale::c());
    ASSERT_FALSE(german.isEmpty());
    // The application from SetUp was built before the translators were installed, so a new one
    // takes its place.
    velutto = std::make_unique<ui::CVeluttoApp>();
    ASSERT_TRUE(velutto->start(QString::fromStdString(example())));
    largeWindow();
    EXPECT_EQ(frame().action(Id::PianoRoll)->text(), "&Klavierrolle");
    const app::RollModel& model = *roll().model();
    // Walks to the first note of track 2; the loop has no other end, so the song must have one.
    uint32_t melody = 0;
    while (model.notes()[melody].track != 2) ++melody;
    pointAt(middleOf(melody));
    EXPECT_TRUE(frame().statusBar()->currentMessage().contains(", Spur 2 \"Melody\", Kanal 1,"))
        << frame().statusBar()->currentMessage().toStdString();
    saveScreenshot(frame(), "main-frame-roll-german");
    // The translators are taken out before they are deleted, because later tests in this process
    // compare English texts.
    for (QTranslator* translator : german) QCoreApplication::removeTranslator(translator);
    qDeleteAll(german);
}

// `velutto --roll song.mid picture.png`, without a display.
TEST_F(PianoRoll, TheWindowProgramDrawsTheRollIntoAPicture) {
    const std::string picture = dir.file("roll.png");
    const ProcessResult run = runProcess(
        {std::string(std::getenv("VELUTTO_BINARY_DIR")) + "/velutto", "--roll", songPath, picture},
        {"QT_QPA_PLATFORM=", "DISPLAY="});
    ASSERT_EQ(run.status, 0) << run.err;
    const QImage image(QString::fromStdString(picture));
    // An image that could not be loaded is empty, so this also catches a missing or broken file.
    ASSERT_EQ(image.size(), ui::kRollPictureSize);
    // The same picture as the window program draws in its own process.
    const std::optional<app::RollModel> model = [&] {
        app::Document document;
        document.open(songPath);
        return app::loadRollModel(document);
    }();
    ASSERT_TRUE(model);
    const QImage again = ui::rollPicture(*model, ui::kRollPictureSize, QGuiApplication::font());
    // Both are brought to one pixel format first, so that the format in which the file was loaded
    // does not decide the comparison.
    EXPECT_EQ(again.convertToFormat(QImage::Format_RGB32),
              image.convertToFormat(QImage::Format_RGB32));
    // A song that can't be opened gives 1, both from the function called here and as the exit
    // status of the program below.
    EXPECT_EQ(ui::writeRollPicture(dir.file("absent.mid").c_str(), picture.c_str()), 1);
    const ProcessResult bad =
        runProcess({std::string(std::getenv("VELUTTO_BINARY_DIR")) + "/velutto", "--roll",
                    dir.file("absent.mid"), picture},
                   {"QT_QPA_PLATFORM=", "DISPLAY="});
    EXPECT_EQ(bad.status, 1);
    // Qt may say a word of its own first.
    EXPECT_NE(bad.err.find(dir.file("absent.mid") + ": No such file or directory\n"),
              std::string::npos)
        << bad.err;
}

}  // namespace
