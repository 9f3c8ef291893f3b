/*
 * Stacks a title label and a search field in one header place and switches between them with a
 * toggle button. The button calls setOpen(), which shows the page, sets the button's icon and
 * tooltip, and either focuses the field or empties it and emits closed().
 */
#include "shared/widgets/title_search.h"

#include "shared/theme/look.h"
#include "shared/widgets/screen_title.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

TitleSearch::TitleSearch(QBoxLayout* header, QWidget* owner, const Texts& texts,
                         const QString& fieldName)
    : QStackedWidget(owner)
    , m_texts(texts) {
    auto* title = new QLabel(texts.title, this);
    styleScreenTitle(title);
    m_field = new QLineEdit(this);
    m_field->setObjectName(fieldName);
    m_field->setFrame(false);
    m_field->setPlaceholderText(texts.search);
    // setOpen() goes by this order: the title is page 0, the field page 1.
    addWidget(title);
    addWidget(m_field);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    header->addWidget(this, 1);
    m_toggle = new QToolButton(owner);
    m_toggle->setObjectName(QStringLiteral("searchToggle"));
    m_toggle->setAutoRaise(true);
    connect(m_toggle, &QToolButton::clicked, this, [this] { setOpen(!isOpen()); });
    header->addWidget(m_toggle);
    // Gives the toggle its first icon and tooltip, so it must follow the toggle's creation.
    setOpen(false);
}

bool TitleSearch::isOpen() const {
    return currentWidget() == m_field;
}

void TitleSearch::setOpen(bool open) {
    setCurrentIndex(open ? 1 : 0);
    look::setIcon(m_toggle, open ? QStringLiteral("close") : QStringLiteral("search"),
                  look::Tone::normal);
    m_toggle->setToolTip(open ? m_texts.closeSearch : m_texts.search);
    if (open) {
        m_field->setFocus();
        return;
    }
    // Emptied before closed(), so whoever follows the text hears of that first.
    if (!m_field->text().isEmpty())
        m_field->clear();
    emit closed();
}
