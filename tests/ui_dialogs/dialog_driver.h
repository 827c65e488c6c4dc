// Drives a dialog the way a user does: finds controls by their number,
// clicks buttons, and answers the message boxes that appear meanwhile.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>
#include <ostream>
#include <stdexcept>

// Readable failures: gtest prints a QString as its text.
inline void PrintTo(const QString& text, std::ostream* stream) {
    *stream << '"' << text.toStdString() << '"';
}

template <class Widget>
Widget* ctl(QWidget& dialog, int id) {
    auto* widget = dialog.findChild<Widget*>(QStringLiteral("ctl%1").arg(id));
    if (!widget) throw std::runtime_error("no control " + std::to_string(id));
    return widget;
}

inline void typeInto(QWidget& dialog, int id, const QString& text) {
    QLineEdit* edit = ctl<QLineEdit>(dialog, id);
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

inline void typeIntoCombo(QWidget& dialog, int id, const QString& text) {
    QComboBox* combo = ctl<QComboBox>(dialog, id);
    combo->lineEdit()->selectAll();
    QTest::keyClick(combo->lineEdit(), Qt::Key_Delete);
    QTest::keyClicks(combo->lineEdit(), text);
}

// Runs the action; a modal window that opens meanwhile is handed to onModal
// (which must close it). Returns true when one opened.
inline bool whileModal(const std::function<void()>& action,
                       const std::function<void(QWidget&)>& onModal) {
    auto seen = std::make_shared<bool>(false);
    QTimer::singleShot(0, [seen, onModal] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            *seen = true;
            onModal(*modal);
        }
    });
    action();
    QCoreApplication::processEvents();
    return *seen;
}

// Clicks the button; the text of the message box it brought up, answered
// with OK; empty when none came.
inline QString clickForMessage(QAbstractButton* button) {
    QString text;
    whileModal([button] { button->click(); },
               [&text](QWidget& modal) {
                   if (auto* box = qobject_cast<QMessageBox*>(&modal)) {
                       text = box->text();
                       box->accept();
                   }
               });
    return text;
}

inline QString clickOkForMessage(QDialog& dialog) {
    return clickForMessage(ctl<QAbstractButton>(dialog, 1));
}

// OK clicked with nothing refused: the dialog is accepted.
inline bool okAccepted(QDialog& dialog) {
    return clickOkForMessage(dialog).isEmpty() && dialog.result() == QDialog::Accepted;
}
