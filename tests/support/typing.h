#pragma once

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QString>
#include <QTest>

// Types `text` into `target` as a keyboard of any script does: one key press
// and release per character, carrying the character as the event's text
// (QTest::keyClicks knows only the keys of ASCII characters, so Arabic digits
// need this).
inline void typeText(QWidget* target, const QString& text) {
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(target, &release);
    }
}

// Replaces what the line holds by `text`, typed: everything selected and
// erased, then the text typed character by character.
inline void retypeLine(QLineEdit* edit, const QString& text) {
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    typeText(edit, text);
}
