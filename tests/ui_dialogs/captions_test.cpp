// Every dialog is wide enough for a title bar to show its caption whole, in
// English and in German.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QTranslator>
#include <functional>
#include <memory>

#include "app/ui/dialogs/about_dialog.h"
#include "app/ui/dialogs/channel_map_dialog.h"
#include "app/ui/dialogs/chord_dialog.h"
#include "app/ui/dialogs/controller_dialog.h"
#include "app/ui/dialogs/cut_dialog.h"
#include "app/ui/dialogs/directory_chooser.h"
#include "app/ui/dialogs/fade_dialog.h"
#include "app/ui/dialogs/humanize_dialog.h"
#include "app/ui/dialogs/karaoke_dialog.h"
#include "app/ui/dialogs/medley_dialog.h"
#include "app/ui/dialogs/mute_dialog.h"
#include "app/ui/dialogs/output_device_dialog.h"
#include "app/ui/dialogs/replace_note_dialog.h"
#include "app/ui/dialogs/replace_notes_dialog.h"
#include "app/ui/dialogs/resolution_dialog.h"
#include "app/ui/dialogs/setup_dialog.h"
#include "app/ui/dialogs/sort_tracks_dialog.h"
#include "app/ui/dialogs/stretch_dialog.h"
#include "app/ui/dialogs/tempo_dialog.h"
#include "app/ui/dialogs/text_dialog.h"
#include "app/ui/dialogs/track_titles_dialog.h"
#include "app/ui/dialogs/transpose_dialog.h"
#include "app/ui/dialogs/volume_dialog.h"
#include "app/ui/localized.h"

namespace {

using Make = std::function<std::unique_ptr<QWidget>()>;

// The arguments are captured by copy, so a maker can run later and more than once. The dialog gets
// no parent, which leaves the returned pointer as its sole owner.
template <class Dialog, class... Args>
Make make(Args... args) {
    return [=] { return std::make_unique<Dialog>(nullptr, args...); };
}

// Made anew in each language: the captions are translated when a dialog is made.
std::vector<Make> everyDialog() {
    // The values only have to be good enough to construct each dialog; the captions are what
    // counts. The list is kept by hand, so a new dialog is covered once it has an entry here.
    return {
        make<ui::AboutDialog>(),
        make<ui::ChannelMapDialog>(),
        make<ui::ChordDialog>(app::ChordValues{}),
        make<ui::ControllerDialog>(app::ControllerValues{}),
        make<ui::CutDialog>(app::CutValues{0, 60000}),
        make<ui::DirectoryChooser>(QString("Choose directory with files to convert to format 0"),
                                   std::string("/"), std::vector<std::string>{"/"}),
        make<ui::FadeDialog>(ui::SongLength{60000, 1920, 96}, app::FadeValues{}),
        make<ui::HumanizeDialog>(app::HumanizeValues{}),
        make<ui::KaraokeDialog>(),
        make<ui::MedleyDialog>(std::vector<std::string>{}),
        make<ui::MuteDialog>(3),
        make<ui::OutputDeviceDialog>(std::vector<std::string>{"Synthesizer"}, 0),
        make<ui::ReplaceNoteDialog>(),
        make<ui::ReplaceNotesDialog>(ReplaceRuleList{}),
        make<ui::ResolutionDialog>(96),
        make<ui::SetupDialog>(app::SetupValues{}),
        make<ui::SortTracksDialog>(QStringList{"Track 1", "Track 2", "Track 3"}, 3),
        make<ui::StretchDialog>(app::StretchValues{}),
        make<ui::TempoDialog>(),
        make<ui::TextDialog>(std::string("Copyright"), std::string("Enter a copyright text:"),
                             std::string()),
        make<ui::TrackTitlesDialog>(app::TrackTitleValues{{"Piano"}, false}),
        make<ui::TransposeDialog>(app::TransposeValues{}),
        make<ui::VolumeDialog>(app::VolumeValues{}),
    };
}

// The caption in bold, as title bars draw it, with room for the window's icon
// and its buttons (three of 24 pixels and the icon).
int widthForCaption(const QString& caption) {
    // A copy of the application's font, so making it bold affects nothing else.
    QFont bold = QApplication::font();
    bold.setBold(true);
    // Four squares of 24 pixels make 96, so a caption 200 pixels wide asks for a dialog of at
    // least 296.
    return QFontMetrics(bold).horizontalAdvance(caption) + 4 * 24;
}

// The language serves only to name the failing case; the translators must already be in place when
// this is called.
void expectCaptionsWhole(const char* language) {
    // One dialog exists at a time: it is destroyed at the end of its round, before the next is
    // made.
    for (const Make& makeDialog : everyDialog()) {
        const std::unique_ptr<QWidget> dialog = makeDialog();
        dialog->show();
        // The size is final only after the show events and the layout have run, so they are
        // handled before anything is measured.
        QApplication::processEvents();
        const QString caption = dialog->windowTitle();
        // EXPECT lets the loop go on after a failure, so one run names all the dialogs that are
        // too narrow.
        EXPECT_GE(dialog->width(), widthForCaption(caption))
            << language << ": " << caption.toStdString() << " in " << dialog->width() << "x"
            << dialog->height();
        // Still laid out as before: not squeezed in height.
        EXPECT_GE(dialog->height(), dialog->minimumSizeHint().height()) << caption.toStdString();
    }
}

TEST(Captions, EveryDialogShowsItsCaptionWhole) {
    // English has to come first, while no translator is installed.
    expectCaptionsWhole("English");
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QList<QTranslator*> german = ui::installTranslations(*QCoreApplication::instance());
    QLocale::setDefault(QLocale::c());
    // With no translation found the second pass would measure the English captions again and prove
    // nothing.
    ASSERT_FALSE(german.isEmpty());
    expectCaptionsWhole("German");
    // Removing comes before deleting, so the application never holds a pointer to a translator
    // that is gone, and later tests find English again.
    for (QTranslator* translator : german) QCoreApplication::removeTranslator(translator);
    qDeleteAll(german);
}

}  // namespace
