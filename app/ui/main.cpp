// velutto [file...]: the window program.
#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/core/profile.h"
#include "app/playback/device_sequencer.h"
#include "app/ui/application_icon.h"
#include "app/ui/localized.h"
#include "app/ui/piano_roll_painter.h"
#include "app/ui/velutto_app.h"

namespace {

// The version and the usage are answered before any window exists, so that
// they need no display.
bool answerWithoutWindows(int argc, char** argv) {
    if (argc != 2) return false;
    if (std::strcmp(argv[1], "--version") == 0) {
        std::printf("velutto %s\n", VELUTTO_VERSION);
        return true;
    }
    if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
        std::printf(
            "usage: velutto [file...]\n       velutto --version\n"
            "       velutto --roll song.mid picture.png\n");
        return true;
    }
    return false;
}

// The piano roll as a picture: drawn offscreen, so no display is needed.
bool isRollPicture(int argc, char** argv) {
    return argc == 4 && std::strcmp(argv[1], "--roll") == 0;
}

int writeRollPicture(int argc, char** argv) {
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (!platform || !*platform) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication application(argc, argv);
    return ui::writeRollPicture(argv[2], argv[3]);
}

}  // namespace

int main(int argc, char** argv) {
    if (answerWithoutWindows(argc, argv)) return 0;
    if (isRollPicture(argc, argv)) return writeRollPicture(argc, argv);
    QApplication application(argc, argv);
    QApplication::setApplicationName("velutto");
    QApplication::setApplicationVersion(VELUTTO_VERSION);
    // Ties the windows to the desktop entry, its name and its icon.
    QGuiApplication::setDesktopFileName(VELUTTO_APP_ID);
    ui::installTranslations(application);
    QApplication::setWindowIcon(ui::applicationIcon());
    // The file names as the shell gave their bytes; Qt took out its own options.
    const std::vector<std::string> files(argv + 1, argv + argc);
    auto sequencer = playback::systemSequencer(playback::sourcesFromProfile(app::userProfile()));
    playback::DeviceSequencer* device = sequencer.get();
    ui::CVeluttoApp velutto(std::move(sequencer));
    // The end of a song arrives on the sequencer's thread; it is handled on
    // the window thread, and only for the play that is still current.
    device->setCompletion([&velutto, device](uint64_t play) {
        QMetaObject::invokeMethod(
            &velutto.frame(),
            [&velutto, device, play] {
                if (play == device->currentPlay()) velutto.playbackCompleted(true);
            },
            Qt::QueuedConnection);
    });
    // The desktop hands over every file chosen; the first decides the start,
    // as a single one does, and any other that fails is reported by its window.
    if (!velutto.start(files.empty() ? std::string() : files.front())) return 1;
    for (size_t i = 1; i < files.size(); ++i) velutto.frame().openFile(files[i]);
    QObject::connect(&application, &QApplication::aboutToQuit, [&velutto] { velutto.exit(); });
    return application.exec();
}
