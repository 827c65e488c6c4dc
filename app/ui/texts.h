// How the window program shows what the core hands it, and hands back what
// the user typed or chose: the core's texts are UTF-8 (the information text,
// the messages, the song texts as the document shows them); file names are
// the file system's bytes, kept as they are on the way through.
#pragma once

#include <QFile>
#include <QString>
#include <string>

namespace ui {

inline QString fromCoreText(const std::string& text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}
inline std::string toCoreText(const QString& text) {
    return text.toUtf8().toStdString();
}

// A name that is not valid UTF-8 shows its stray bytes as replacement
// characters; the bytes themselves stay with the document.
inline QString fromPath(const std::string& path) {
    return QFile::decodeName(QByteArray(path.data(), qsizetype(path.size())));
}
inline std::string toPath(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

}  // namespace ui
