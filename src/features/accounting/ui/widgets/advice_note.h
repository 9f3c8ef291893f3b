#pragma once

#include <QFrame>

class QLabel;

// An amber note with a warning icon, its text in the note's own ink (the
// warning that default accounts are best left as they are).
class AdviceNote : public QFrame {
    Q_OBJECT

public:
    AdviceNote(const QString& text, QWidget* parent = nullptr);

    QString text() const;

private:
    QLabel* m_text = nullptr;
};
