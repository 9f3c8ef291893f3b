/*
 * Turns typing into a delayed searchChanged. Each edit passes through onTextChanged, which shows
 * or hides the clear action and restarts the single-shot timer; when it runs out, the signal
 * carries the field's text at that moment. The clear action reports the empty text at once.
 */
#include "shared/widgets/l_search_bar.h"

#include "core/l10n/shell_screen_texts.h"
#include "shared/theme/alpha.h"
#include "shared/theme/shell_colors.h"
#include "shared/widgets/app_icon.h"

#include <QAction>
#include <QEvent>

LSearchBar::LSearchBar(const QString& hint, int debounceMs, QWidget* parent)
    : QLineEdit(parent) {
    setObjectName("searchBar");
    setPlaceholderText(hint.isEmpty() ? ShellScreenTexts::current().search : hint);
    m_searchAction = addAction(QIcon(), QLineEdit::LeadingPosition);
    m_clearAction = addAction(QIcon(), QLineEdit::TrailingPosition);
    // Needs both actions to exist already.
    refreshIcons();
    m_clearAction->setVisible(false);
    connect(m_clearAction, &QAction::triggered, this, &LSearchBar::clearSearch);
    m_debounce.setSingleShot(true);
    m_debounce.setInterval(debounceMs);
    connect(&m_debounce, &QTimer::timeout, this, [this] { emit searchChanged(text()); });
    connect(this, &QLineEdit::textChanged, this, &LSearchBar::onTextChanged);
}

void LSearchBar::refreshIcons() {
    const QColor text = ShellColors::current().textPrimary;
    m_searchAction->setIcon(appIcon("search", look::translucent(text, look::Alpha::half)));
    m_clearAction->setIcon(appIcon("close", text));
}

void LSearchBar::changeEvent(QEvent* event) {
    // The icons are made in a colour read from the theme, so they are made again when the palette
    // changes.
    if (event->type() == QEvent::PaletteChange)
        refreshIcons();
    QLineEdit::changeEvent(event);
}

void LSearchBar::clearSearch() {
    clear();
    emit searchChanged(QString());
}

void LSearchBar::onTextChanged(const QString& text) {
    const bool hasText = !text.isEmpty();
    if (hasText != m_hasText) {
        m_hasText = hasText;
        m_clearAction->setVisible(hasText);
    }
    // Starting a running timer begins its wait again: with 300 ms, edits at 0, 100 and 200 ms give
    // one signal at 500 ms.
    m_debounce.start();
}
