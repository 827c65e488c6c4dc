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

QString localized(const std::string& english) {
    const QString text = localized(english.c_str());
    // The core's texts are bytes; an untranslated one keeps every byte.
    return text == QString::fromUtf8(english.c_str())
               ? QString::fromLatin1(english.data(), qsizetype(english.size()))
               : text;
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
