#pragma once

#include "core/theme/colors.h"

#include <QFrame>

class QLabel;

// A tinted note with an icon before its text (the import and export screens'
// error, success and result lines). Its text is data: shown as plain text.
class CsvNote : public QFrame {
    Q_OBJECT
public:
    CsvNote(const QString& iconName, Hue hue, QWidget* parent = nullptr);
    void setText(const QString& text);
    QString text() const;

private:
    QLabel* m_text;
};
