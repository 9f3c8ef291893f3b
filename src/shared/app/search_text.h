#pragma once

#include <QObject>
#include <QString>

// The search typed into one list, kept while the application runs so that
// the list shows it again when it reopens. It filters that list only.
class SearchText : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    const QString& text() const { return m_text; }
    void setText(const QString& text) {
        if (text == m_text)
            return;
        m_text = text;
        emit changed();
    }

signals:
    void changed();

private:
    QString m_text;
};
