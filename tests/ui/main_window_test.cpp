// The main window as the desktop and the user see it: its title, where the
// document windows go, the toolbars' buttons, the message boxes, the menus'
// mnemonics and the rectangles kept in the profile.
#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOption>
#include <QToolBar>
#include <QToolButton>
#include <QTranslator>
#include <QXmlStreamReader>
#include <map>
#include <set>

#include "app/core/command_id.h"
#include "app/core/profile.h"
#include "app/core/window_placement.h"
#include "app/playback/device_sequencer.h"
#include "app/playback/play_clock.h"
#include "app/playback/recording_midi_out.h"
#include "app/ui/localized.h"
#include "app/ui/toolbar_icons.h"
#include "tests/support_qt/screenshot.h"
#include "tests/ui/window_program.h"

namespace {

using Id = app::CommandId;

// Fixture for the window tests. Some tests replace velutto with an app of their own, after
// preparing what that app finds at start: a clock, a saved profile or the German catalogs.
class MainWindow : public WindowProgram {
protected:
    // The document windows in the order they were opened.
    QList<QMdiSubWindow*> windows() {
        return frame().mdiArea()->subWindowList(QMdiArea::CreationOrder);
    }
    // Document windows are children of the viewport, so their geometry() counts from its corner
    // and compares directly with this rectangle at (0, 0).
    QRect area() { return QRect(QPoint(0, 0), frame().mdiArea()->viewport()->size()); }
    // A toolbar without the action yields a null widget, which qobject_cast passes on as null, and
    // the search goes to the next bar. The result is null when no bar shows the action as a tool
    // button.
    QToolButton* button(Id id) {
        for (QToolBar* bar : frame().toolbars())
            if (auto* b = qobject_cast<QToolButton*>(bar->widgetForAction(frame().action(id))))
                return b;
        return nullptr;
    }
    // Installs the German catalogs for the test's lifetime.
    void speakGerman() {
        // The default locale is German only while the catalogs are installed. It is back to C
        // before a test builds its app, so later formatting by the default locale does not depend
        // on this call.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        german = ui::installTranslations(*QCoreApplication::instance());
        QLocale::setDefault(QLocale::c());
        ASSERT_FALSE(german.isEmpty());
    }
    // The translators come off the application before they are deleted. In a test that never spoke
    // German the list is empty and both steps do nothing.
    void TearDown() override {
        WindowProgram::TearDown();
        for (QTranslator* translator : german) QCoreApplication::removeTranslator(translator);
        qDeleteAll(german);
    }
    // Owned by the fixture and deleted in TearDown. speakGerman replaces the list, so call it once
    // in a test.
    QList<QTranslator*> german;
};

TEST_F(MainWindow, TheTitleNamesTheActiveDocument) {
    ASSERT_TRUE(velutto->start(QString()));
    EXPECT_EQ(frame().windowTitle(), "velutto");
    ASSERT_NE(frame().openFile(QString::fromStdString(songPath)), nullptr);
    frame().updateCommands();
    EXPECT_EQ(frame().windowTitle(), "song.mid - velutto");
    frame().runCommand(Id::ToFormat0);  // a new document, active
    // The converted document is the newest, so it is last in the workspace. The title shows the
    // part after the last slash: "/tmp/x/a.mid" gives "a.mid".
    const std::string output = velutto->workspace().documents().back()->path();
    EXPECT_EQ(frame().windowTitle().toStdString(),
              output.substr(output.rfind('/') + 1) + " - velutto");
    frame().mdiArea()->setActiveSubWindow(windows().first());
    frame().updateCommands();
    EXPECT_EQ(frame().windowTitle(), "song.mid - velutto");
    // With no document marked as modified, closing has no changes to ask about, so no answer to a
    // message box is prepared here.
    for (const auto& document : velutto->workspace().documents()) document->setModified(false);
    frame().runCommand(Id::Close);
    frame().runCommand(Id::Close);
    QApplication::processEvents();
    EXPECT_EQ(frame().windowTitle(), "velutto");
}

// Each window must lie wholly inside the area and be large enough to read.
void expectReadableInside(const QList<QMdiSubWindow*>& windows, const QRect& area) {
    for (QMdiSubWindow* window : windows) {
        const QRect box = window->geometry();
        EXPECT_TRUE(area.contains(box))
            << window->windowTitle().toStdString() << " at " << box.x() << "," << box.y() << " "
            << box.width() << "x" << box.height();
        // An area smaller than the readable size cannot hold a readable window wholly inside it.
        // The limit then drops to the area's own width or height.
        EXPECT_GE(box.width(), std::min(area.width(), app::kReadableWidth));
        EXPECT_GE(box.height(), std::min(area.height(), app::kReadableHeight));
    }
}

TEST_F(MainWindow, NewWindowsOpenCascadedInsideTheArea) {
    ASSERT_TRUE(velutto->start(QString::fromStdString(songPath)));
    for (int i = 0; i < 7; ++i) frame().runCommand(Id::NewWindow);
    const QList<QMdiSubWindow*> all = windows();
    // Seven commands and the window opened at start make eight. The size is asserted because the
    // checks below index the list.
    ASSERT_EQ(all.size(), 8);
    expectReadableInside(all, area());
    // Each below and right of the one before, until they start at the corner again.
    EXPECT_EQ(all[0]->pos(), QPoint(0, 0));
    int restarts = 0;
    for (qsizetype i = 1; i < all.size(); ++i) {
        // A window at (44, 44) after one at (22, 22) gives the step (22, 22), right and down by
        // the same amount. A restart would give a negative step, so it is counted and skipped
        // before the checks.
        const QPoint step = all[i]->pos() - all[i - 1]->pos();
        if (all[i]->pos() == QPoint(0, 0)) {
            ++restarts;
            continue;
        }
        EXPECT_GT(step.x(), 0) << i;
        EXPECT_EQ(step.x(), step.y()) << i;
    }
    // Two restarts split the eight windows into at most three runs. Without this limit, windows
    // all piled on the corner would pass the loop.
    EXPECT_LE(restarts, 2);
    saveScreenshot(frame(), "main-frame-new-windows");

    // One moved mostly out of the area: the next window does not follow it there.
    all.back()->move(area().width() - 40, area().height() - 30);
    frame().runCommand(Id::NewWindow);
    // The list taken earlier does not hold the ninth window, so windows() is asked again. Only the
    // new one is checked, since the moved one sticks out of the area on purpose.
    expectReadableInside({windows().back()}, area());
}

TEST_F(MainWindow, CascadeKeepsTheWindowsReadable) {
    ASSERT_TRUE(velutto->start(QString::fromStdString(songPath)));
    for (int i = 0; i < 9; ++i) frame().runCommand(Id::NewWindow);
    windows().first()->showMaximized();
    // The active window is neither the first nor the last, so a cascade that merely left the
    // window it placed last on top would fail below.
    frame().mdiArea()->setActiveSubWindow(windows()[3]);
    frame().runCommand(Id::Cascade);
    // Creation order does not change when windows are raised, so index 3 is still the window
    // activated before the cascade.
    const QList<QMdiSubWindow*> all = windows();
    ASSERT_EQ(all.size(), 10);
    expectReadableInside(all, area());
    EXPECT_FALSE(all.first()->isMaximized());
    // The active window stays active, on top of the others.
    EXPECT_EQ(frame().mdiArea()->activeSubWindow(), all[3]);
    // Stacking order runs from the bottom to the top, so the last entry is the topmost window.
    EXPECT_EQ(frame().mdiArea()->subWindowList(QMdiArea::StackingOrder).last(), all[3]);
    saveScreenshot(frame(), "main-frame-cascade");
}

TEST_F(MainWindow, PlayIsCheckedWhileTheSongPlays) {
    playback::VirtualPlayClock clock;
    velutto = recordingApp(clock);
    ASSERT_TRUE(velutto->start(QString::fromStdString(songPath)));
    QAction* play = frame().action(Id::Play);
    ASSERT_TRUE(play->isCheckable());
    EXPECT_FALSE(play->isChecked());
    // Qt itself flips the mark of a checkable action when it is triggered, so the mark must still
    // be there after updateCommands. Triggering Stop does not touch Play's mark in Qt, so there
    // the program has to clear it.
    play->trigger();
    frame().updateCommands();
    EXPECT_TRUE(play->isChecked());
    ASSERT_NE(button(Id::Play), nullptr);
    EXPECT_TRUE(button(Id::Play)->isChecked()) << "the toolbar button shows it pressed";
    saveScreenshot(*frame().toolbars()[1], "toolbar-convert-playing");
    frame().action(Id::Stop)->trigger();
    frame().updateCommands();
    EXPECT_FALSE(play->isChecked());
    EXPECT_FALSE(button(Id::Play)->isChecked());
}

// How dark the opaque pixels of an icon are on average: 0 black, 255 white.
double meanGrey(const QPixmap& pixmap) {
    const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    double sum = 0;
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.alpha() < 128) continue;
            sum += qGray(c.rgb());
            ++count;
        }
    return count ? sum / count : 255;
}

TEST_F(MainWindow, EnabledButtonsLookEnabledAndDisabledOnesPale) {
    ASSERT_TRUE(velutto->start(QString::fromStdString(songPath)));
    frame().updateCommands();
    int enabled = 0;
    int disabled = 0;
    for (QToolBar* bar : frame().toolbars())
        for (QAction* a : bar->actions()) {
            if (a->isSeparator()) continue;
            const int size = bar->iconSize().width();
            // The normal picture is asked for by name, so a currently disabled action is measured
            // in both looks like the others.
            const double normal = meanGrey(a->icon().pixmap(size, size, QIcon::Normal));
            QStyleOption option;
            // The style derives the disabled look from the option's palette, so the option is
            // filled from the bar that holds the button.
            option.initFrom(bar);
            const double pale = meanGrey(bar->style()->generatedIconPixmap(
                QIcon::Disabled, a->icon().pixmap(size, size, QIcon::Normal), &option));
            // A pale grey picture reads as disabled whatever its state.
            EXPECT_LT(normal, 150) << a->objectName().toStdString();
            // The disabled look must be clearly lighter: a normal mean of 90 needs a pale one
            // above 120.
            EXPECT_GT(pale - normal, 30) << a->objectName().toStdString();
            // The conditional yields one of the two counters itself, not a copy, so the increment
            // reaches the right one.
            ++(a->isEnabled() ? enabled : disabled);
        }
    // The loop would pass on empty toolbars. These counts prove that it saw buttons, and both
    // enabled and disabled ones.
    EXPECT_GT(enabled, 20);
    EXPECT_GT(disabled, 2);
    EXPECT_TRUE(frame().action(Id::Play)->isEnabled());
    for (QToolBar* bar : frame().toolbars()) saveScreenshot(*bar, "toolbar-" + bar->objectName());
}

TEST_F(MainWindow, ToolbarButtonsAreToldApart) {
    ASSERT_TRUE(velutto->start(QString()));
    // The escape takes exactly four hex digits, so the digit behind it is a character of its own
    // and the text reads 1, arrow, 0.
    EXPECT_EQ(ui::buttonFace(Id::ToFormat0), QString::fromUtf8("1\u21920"));
    EXPECT_EQ(ui::buttonFace(Id::ToFormat1), QString::fromUtf8("0\u21921"));
    EXPECT_EQ(ui::buttonFace(Id::ResetGm), "GM");
    EXPECT_EQ(ui::buttonFace(Id::ResetGs), "GS");
    EXPECT_EQ(ui::buttonFace(Id::ResetXg), "XG");
    // No two buttons show the same picture.
    std::map<QString, QString> seen;  // picture bytes -> command
    for (QToolBar* bar : frame().toolbars())
        for (QAction* a : bar->actions()) {
            // Separators carry no picture and would all look alike.
            if (a->isSeparator()) continue;
            // One fixed size for all the bars, so pictures differ by their content and not by a
            // bar's icon size.
            const QImage picture = a->icon().pixmap(20, 20).toImage();
            const QString key = QString::fromLatin1(QByteArray(
                reinterpret_cast<const char*>(picture.constBits()), picture.sizeInBytes()));
            // On a duplicate, try_emplace keeps the first entry and returns it, so the message can
            // name both commands.
            const auto [other, added] = seen.try_emplace(key, a->objectName());
            EXPECT_TRUE(added) << a->objectName().toStdString() << " looks like "
                               << other->second.toStdString();
        }
}

TEST_F(MainWindow, FailuresShowTheWarningIconAndResultsTheInformationIcon) {
    ASSERT_TRUE(velutto->start(QString::fromStdString(songPath)));
    // The answer is arranged before the command, because the box is modal and the command returns
    // only once it is closed.
    answerNextBox(QMessageBox::Ok);
    frame().runCommand(Id::Polyphony);
    EXPECT_TRUE(boxText.startsWith("Maximum Note Polyphony:")) << boxText.toStdString();
    EXPECT_EQ(boxIcon, QMessageBox::Information);
    // The song is gone: the polyphony cannot be counted.
    std::filesystem::remove(songPath);
    answerNextBox(QMessageBox::Ok);
    frame().runCommand(Id::Polyphony);
    EXPECT_TRUE(boxText.startsWith("Operation failed.")) << boxText.toStdString();
    EXPECT_EQ(boxIcon, QMessageBox::Warning);
}

// The letter after a single "&", lower case; none for a text without one.
QChar mnemonic(const QString& text) {
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '&') continue;
        if (text[i + 1] == '&') {
            ++i;
            continue;
        }
        return text[i + 1].toLower();
    }
    return {};
}

// Every menu of the bar and its submenus: the items sharing a mnemonic, as
// "menu: first | second".
QStringList sharedMnemonics(const QList<QAction*>& items, const QString& menu) {
    QStringList shared;
    std::map<QChar, QString> taken;
    for (QAction* item : items) {
        if (item->isSeparator() || !item->isVisible()) continue;
        // The submenu's items are compared among themselves here. Its title then goes on to be
        // compared with its neighbours in this menu.
        if (item->menu()) shared += sharedMnemonics(item->menu()->actions(), item->text());
        const QChar letter = mnemonic(item->text());
        if (letter.isNull()) continue;
        // The first holder of a letter stays in the map, so three items sharing one are reported
        // as two pairs, both naming the first.
        const auto [first, added] = taken.try_emplace(letter, item->text());
        if (!added) shared << menu + ": " + first->second + " | " + item->text();
    }
    return shared;
}

TEST_F(MainWindow, NoTwoItemsOfAMenuShareAMnemonicInEitherLanguage) {
    // Ten recent files: "&1" to "1&0".
    {
        // Saved before either app is made, so that the recent files are there when the menus are
        // built.
        app::Profile profile = app::userProfile();
        for (int i = 1; i <= 10; ++i)
            profile.setString("Recent File List", "File" + std::to_string(i),
                              dir.file("song" + std::to_string(i) + ".mid"));
        ASSERT_TRUE(profile.save());
    }
    // English must come first, because the German translators stay installed until TearDown.
    for (const bool inGerman : {false, true}) {
        if (inGerman) speakGerman();
        velutto = std::make_unique<ui::CVeluttoApp>();
        ASSERT_TRUE(velutto->start(QString()));
        const QString language = inGerman ? "German" : "English";
        EXPECT_EQ(sharedMnemonics(frame().menuBar()->actions(), "menu bar"), QStringList())
            << language.toStdString() << ", without a document";
        ASSERT_NE(frame().openFile(QString::fromStdString(songPath)), nullptr);
        frame().updateCommands();
        // Makes sure that the second comparison really looks at the menus of an open document and
        // does not repeat the first.
        ASSERT_TRUE(frame().showsDocumentMenu());
        EXPECT_EQ(sharedMnemonics(frame().menuBar()->actions(), "menu bar"), QStringList())
            << language.toStdString() << ", with a document";
        for (const auto& document : velutto->workspace().documents()) document->setModified(false);
        velutto->exit();
    }
}

TEST_F(MainWindow, GermanTranslatesTheMessagesItFormatsAndTheFadeInformation) {
    speakGerman();
    // Made after the catalogs are installed, so that texts built along with the app are German
    // too.
    velutto = std::make_unique<ui::CVeluttoApp>();
    ASSERT_TRUE(velutto->start(QString::fromStdString(songPath)));
    answerNextBox(QMessageBox::Ok);
    frame().runCommand(Id::Polyphony);
    EXPECT_EQ(boxText,
              QString::fromUtf8("Maximale Notenpolyphonie:\n\n2 Noten klingen gleichzeitig bei "
                                "0:00:00.000 (MIDI-Einheit 0)"));
    // Answering No leaves the song in place for the fade dialog that follows.
    answerNextBox(QMessageBox::No);
    frame().runCommand(Id::Delete);
    EXPECT_EQ(boxText, QString::fromStdString(songPath) + QString::fromUtf8(" wirklich löschen?"));
    QString information;
    // The second function runs while the dialog is open, and its reject() lets runCommand return
    // without a fade being accepted. If the label is not found, the text stays empty and the
    // comparison below fails.
    whileModal([&] { frame().runCommand(Id::Fade); },
               [&](QDialog& dialog) {
                   if (auto* line = dialog.findChild<QLabel*>("ctl1010"))
                       information = line->text();
                   dialog.reject();
               });
    // The numbers agree with each other: 192 units over 2 beats are 96 units to the beat.
    EXPECT_EQ(information,
              QString::fromUtf8("Zeit: 0:00 - 0:01\tEinheiten: 0 - 192\tSchläge: 0 - 2\n"));
}

TEST_F(MainWindow, TheProfileKeepsScreenRectangles) {
    ASSERT_TRUE(velutto->start(QString()));
    frame().move(130, 70);
    QApplication::processEvents();
    // move() places the outer frame, so the frame's geometry, not the client area's, starts at
    // (130, 70). It is read before the window closes.
    const QRect main = frame().frameGeometry();
    ASSERT_EQ(main.topLeft(), QPoint(130, 70));
    frame().close();
    // Read from the file only after the close, so the values are those that were stored.
    const app::Profile profile(dir.file("config/velutto.ini"));
    EXPECT_EQ(
        profile.getString("Init", "MainPos", ""),
        QString("130,70,%1,%2").arg(130 + main.width()).arg(70 + main.height()).toStdString());
    for (const char* bar : {"ToolbarPos", "ConvertToolbarPos", "ModifyToolbarPos"}) {
        const QStringList values =
            QString::fromStdString(profile.getString("Init", bar, "")).split(',');
        // A missing entry reads as an empty text, which splits into one part. The test then stops
        // here, before the indexes below.
        ASSERT_EQ(values.size(), 4) << bar;
        // The stored right and bottom lie one past the rectangle, while QRect's second corner
        // belongs to it, hence the minus one: "10,20,210,50" becomes 200 wide and 30 high.
        const QRect box(QPoint(values[0].toInt(), values[1].toInt()),
                        QPoint(values[2].toInt() - 1, values[3].toInt() - 1));
        // On the screen, where the main window shows it.
        EXPECT_TRUE(main.contains(box)) << bar << " " << profile.getString("Init", bar, "");
        EXPECT_GT(box.width(), 100) << bar;
    }
}

// The formatted texts of the catalog: a translation whose conversions differ
// from its source's would format the wrong values, or read past them.
QStringList conversions(const QString& text) {
    // Finds "%%", Qt's numbered places and printf conversions: "%1 of %ld, %.1f%%" gives "%1",
    // "%ld", "%.1f" and "%%", in the order of the text.
    static const QRegularExpression pattern(
        R"(%(?:%|\d+|[-+ 0#]*\d*(?:\.\d+)?(?:hh|h|ll|l|z)?[diouxXcsfeEgGp]))");
    QStringList found;
    for (auto match = pattern.globalMatch(text); match.hasNext();) found << match.next().captured();
    return found;
}

TEST(GermanCatalog, TranslationsKeepTheConversionsOfTheirSources) {
    QFile file(VELUTTO_GERMAN_CATALOG);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&file);
    QString source;
    int formatted = 0;
    while (xml.readNext() != QXmlStreamReader::Invalid && !xml.atEnd()) {
        if (!xml.isStartElement()) continue;
        // Kept until the translation that follows it in the same message. readElementText moves
        // the reader to the closing tag, whose name is still "source", so the next test skips it.
        if (xml.name() == QLatin1String("source")) source = xml.readElementText();
        if (xml.name() != QLatin1String("translation")) continue;
        // An element nested inside the translation makes this call raise a reader error, which
        // ends the loop and fails the hasError check.
        const QString translation = xml.readElementText();
        if (conversions(source).isEmpty()) continue;
        ++formatted;
        // The order counts as well as the set: a translation with "%2" before "%1" fails against a
        // source with "%1" before "%2", and so does an empty one.
        EXPECT_EQ(conversions(translation).join(' ').toStdString(),
                  conversions(source).join(' ').toStdString())
            << source.toStdString();
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    // Guards against a catalog in which the loop found next to nothing to compare.
    EXPECT_GT(formatted, 10);
}

}  // namespace
