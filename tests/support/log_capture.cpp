#include "support/log_capture.h"

LogCapture::LogCapture() {
    s_current = this;
    m_previous = qInstallMessageHandler(&LogCapture::handler);
    m_previousFilter = QLoggingCategory::installFilter(&LogCapture::enableAll);
}

LogCapture::~LogCapture() {
    QLoggingCategory::installFilter(m_previousFilter);
    qInstallMessageHandler(m_previous);
    s_current = nullptr;
}

void LogCapture::handler(QtMsgType, const QMessageLogContext&, const QString& message) {
    if (s_current)
        s_current->m_lines.append(message);
}

void LogCapture::enableAll(QLoggingCategory* category) {
    if (s_current && s_current->m_previousFilter)
        s_current->m_previousFilter(category);
    const char* name = category->categoryName();
    if (qstrcmp(name, "default") == 0 || qstrncmp(name, "lumora.", 7) == 0)
        category->setEnabled(QtDebugMsg, true);
}
