#pragma once

#include <QLoggingCategory>
#include <QString>
#include <QStringList>

// Collects every message written while it lives, with the debug lines of the
// default and the application's own categories even where the environment
// turns them off.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    QString text() const { return m_lines.join(QLatin1Char('\n')); }

private:
    static void handler(QtMsgType type, const QMessageLogContext& context, const QString& message);
    static void enableAll(QLoggingCategory* category);
    static inline LogCapture* s_current = nullptr;

    QLoggingCategory::CategoryFilter m_previousFilter = nullptr;

    QtMessageHandler m_previous = nullptr;
    QStringList m_lines;
};
