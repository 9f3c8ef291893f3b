/*
 * Replaces Qt's process-wide message handler and category filter for one object's lifetime, then
 * restores both. The static handler finds that object through s_current, so one capture may live
 * at a time.
 */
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
    // The previous handler does not see the message.
    if (s_current)
        s_current->m_lines.append(message);
}

void LogCapture::enableAll(QLoggingCategory* category) {
    if (qstrcmp(category->categoryName(), "default") == 0 ||
        qstrncmp(category->categoryName(), "lumora.", 7) == 0)
        category->setEnabled(QtDebugMsg, true);
}
