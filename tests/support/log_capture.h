#pragma once

#include <QLoggingCategory>
#include <QString>
#include <QStringList>

// Collects every message of the default and the application's categories
// written while it lives, debug lines included even where the environment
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
