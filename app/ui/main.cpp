// velutto [file]: the window program.
#include <QApplication>
#include <QIcon>

#include "app/ui/localized.h"
#include "app/ui/velutto_app.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationName("velutto");
    ui::installTranslations(application);
    QApplication::setWindowIcon(QIcon::fromTheme("audio-x-generic"));
    const QStringList arguments = QApplication::arguments();
    ui::CVeluttoApp velutto;
    if (!velutto.start(arguments.size() > 1 ? arguments[1] : QString())) return 1;
    QObject::connect(&application, &QApplication::aboutToQuit, [&velutto] { velutto.exit(); });
    return application.exec();
}
