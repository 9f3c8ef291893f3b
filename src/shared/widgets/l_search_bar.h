#pragma once

#include <QLineEdit>
#include <QTimer>

class QAction;

// A search field that reports its text once typing pauses for the delay. The
// clear button empties the text and reports the empty text at once.
class LSearchBar : public QLineEdit {
    Q_OBJECT
public:
    static constexpr int defaultDebounceMs = 300;

    // An empty hint shows the localised "Search".
    explicit LSearchBar(const QString& hint = {}, int debounceMs = defaultDebounceMs,
                        QWidget* parent = nullptr);

    bool hasText() const { return m_hasText; }
    QAction* clearAction() const { return m_clearAction; }
    void clearSearch();

signals:
    void searchChanged(const QString& text);

protected:
    void changeEvent(QEvent* event) override;

private:
    // The icons in the theme in force.
    void refreshIcons();

    void onTextChanged(const QString& text);

    QTimer m_debounce;
    QAction* m_searchAction;
    QAction* m_clearAction;
    bool m_hasText = false;
};
