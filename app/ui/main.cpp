// velutto [file]: the window program.
#include <QApplication>
#include <QIcon>

#include "app/playback/device_sequencer.h"
#include "app/ui/localized.h"
#include "app/ui/velutto_app.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationName("velutto");
    ui::installTranslations(application);
    QApplication::setWindowIcon(QIcon::fromTheme("audio-x-generic"));
    const QStringList arguments = QApplication::arguments();
    auto sequencer = playback::systemSequencer();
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
    if (!velutto.start(arguments.size() > 1 ? arguments[1] : QString())) return 1;
    QObject::connect(&application, &QApplication::aboutToQuit, [&velutto] { velutto.exit(); });
    return application.exec();
}
