#pragma once

#include <QStackedWidget>

class QBoxLayout;
class QLineEdit;
class QToolButton;

// A screen's title that gives way to a search field: the title and the field
// share one place in the header, and the toggle button after them (named
// "searchToggle") opens the field, focused, or closes it, emptied. The owner
// follows the field's text (its textChanged, which also reports the emptying
// when it closes); closed() follows every closing.
class TitleSearch : public QStackedWidget {
    Q_OBJECT

public:
    struct Texts {
        QString title;
        QString search;
        QString closeSearch;
    };

    // Adds itself, stretched, then its toggle to `header`; the field is named
    // `fieldName`. Opens closed.
    TitleSearch(QBoxLayout* header, QWidget* owner, const Texts& texts, const QString& fieldName);

    QLineEdit* field() const { return m_field; }
    QToolButton* toggle() const { return m_toggle; }
    bool isOpen() const;
    void setOpen(bool open);

signals:
    void closed();

private:
    Texts m_texts;
    QLineEdit* m_field = nullptr;
    QToolButton* m_toggle = nullptr;
};
