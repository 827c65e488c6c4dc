#include "app/ui/localized.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace ui {

namespace {
// One context for every text of the program: the texts come from tables
// shared with the headless core, not from classes.
constexpr const char* kContext = "velutto";
}  // namespace

QString localized(const char* english) {
    return QCoreApplication::translate(kContext, english);
}

// The core's texts are UTF-8, as the catalog's are: one untranslated shows as it is.
QString localized(const std::string& english) {
    return localized(english.c_str());
}

QList<QTranslator*> installTranslations(QCoreApplication& application) {
    const QLocale locale;
    QList<QTranslator*> installed;
    auto install = [&](const QString& name, const QString& folder) {
        auto* translator = new QTranslator(&application);
        if (translator->load(locale, name, "_", folder) &&
            application.installTranslator(translator))
            installed << translator;
        else
            delete translator;
    };
    install("velutto", ":/i18n");
    install("qtbase", QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    return installed;
}

}  // namespace ui
