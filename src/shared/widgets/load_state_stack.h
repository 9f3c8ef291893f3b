#pragma once

#include <QStackedWidget>

#include <functional>

class QLabel;

// The four faces of something loaded: a busy page, an error with Retry, an
// empty state and the content itself.
class LoadStateStack : public QStackedWidget {
    Q_OBJECT

public:
    enum class Face { busy, error, empty, content };

    // `busy` null gives a centred progress indicator; `retry` empty shows no
    // Retry button.
    LoadStateStack(QWidget* content, QWidget* busy, const QString& emptyIcon,
                   const QString& emptyTitle, std::function<void()> retry,
                   QWidget* parent = nullptr);

    void showBusy();
    // The error's title over its message (either may be empty).
    void showError(const QString& title, const QString& message = {});
    // The content, or the empty state when there is nothing to show.
    void showContent(bool empty);
    Face face() const;

private:
    QWidget* m_busy = nullptr;
    QWidget* m_error = nullptr;
    QLabel* m_errorTitle = nullptr;
    QLabel* m_errorMessage = nullptr;
    QWidget* m_empty = nullptr;
    QWidget* m_content = nullptr;
};
