// The user's language for the program's own texts: English is the source,
// German comes from the embedded catalog.
#pragma once

#include <QList>
#include <QString>
#include <string>

class QCoreApplication;
class QTranslator;

namespace ui {

// The text in the user's language; a text the catalog lacks stays English.
QString localized(const char* english);
QString localized(const std::string& english);

// Installs the program's catalog and Qt's own for the default locale's
// language; returns what it installed (owned by the application).
QList<QTranslator*> installTranslations(QCoreApplication& application);

}  // namespace ui
