/*
 * Builds its pages once in the constructor and from then on only switches which one is current.
 * showError() fills the error labels before it switches, while the other show methods just pick a
 * page. face() reads the state back from the current page, so no separate state variable has to be
 * kept in step.
 */
#include "shared/widgets/load_state_stack.h"

#include "core/l10n/common_texts.h"
#include "core/utils/log_categories.h"
#include "shared/theme/look.h"
#include "shared/theme/shell_colors.h"
#include "shared/widgets/app_icon.h"
#include "shared/widgets/l_button.h"
#include "shared/widgets/l_empty_state.h"
#include "shared/widgets/scroll_column.h"

#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace {

QWidget* progressPage(QWidget* parent) {
    auto* page = new QWidget(parent);
    auto* layout = new QVBoxLayout(page);
    auto* bar = makeProgressBar(page, QString(), 0);
    bar->setFixedSize(120, 6);
    // Equal stretches above and below hold the bar at mid-height.
    layout->addStretch(1);
    layout->addWidget(bar, 0, Qt::AlignCenter);
    layout->addStretch(1);
    return page;
}

QLabel* centredLabel(QWidget* parent) {
    auto* label = new QLabel(parent);
    // Error texts can contain angle brackets; plain text shows them as they are, where QLabel's
    // default would try to detect rich text.
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}

} // namespace

LoadStateStack::LoadStateStack(QWidget* content, QWidget* busy, const QString& emptyIcon,
                               const QString& emptyTitle, std::function<void()> retry,
                               QWidget* parent)
    : QStackedWidget(parent)
    , m_busy(busy ? busy : progressPage(this))
    , m_content(content) {
    m_error = new QWidget(this);
    m_error->setObjectName(QStringLiteral("errorState"));
    auto* column = new QVBoxLayout(m_error);
    column->addStretch(1);
    auto* icon = new QLabel(m_error);
    look::setIconPixmap(icon, QStringLiteral("error"), look::Tone::error, 48);
    icon->setAlignment(Qt::AlignCenter);
    column->addWidget(icon);
    m_errorTitle = centredLabel(m_error);
    m_errorTitle->setObjectName(QStringLiteral("errorTitle"));
    look::setTextRole(m_errorTitle, TextRole::subheading);
    column->addWidget(m_errorTitle);
    m_errorMessage = centredLabel(m_error);
    m_errorMessage->setObjectName(QStringLiteral("errorMessage"));
    column->addWidget(m_errorMessage);
    // Calling an empty std::function throws, so the button is made only when there is something to
    // call.
    if (retry) {
        auto* button = new LButton(CommonTexts::current().retry, LButtonVariant::outlined, m_error);
        button->setObjectName(QStringLiteral("retryButton"));
        // The callback is copied into the connection because the parameter ends with the
        // constructor. A click does not switch pages: whoever loads again calls showBusy().
        connect(button, &QPushButton::clicked, this, [retry] { retry(); });
        column->addSpacing(12);
        column->addWidget(button, 0, Qt::AlignHCenter);
    }
    column->addStretch(1);
    m_empty = new LEmptyState(emptyIcon, emptyTitle, {}, {}, {}, this);
    m_empty->setObjectName(QStringLiteral("emptyState"));
    // addWidget() reparents each page, so the stack owns the content and busy widgets it was given
    // from here on.
    for (QWidget* page : {m_busy, m_error, m_empty, m_content})
        addWidget(page);
    // States the starting page outright, so that it does not depend on the order the pages were
    // added in.
    showBusy();
}

void LoadStateStack::showBusy() {
    setCurrentWidget(m_busy);
}

void LoadStateStack::showError(const QString& title, const QString& message) {
    qCDebug(lcUi) << "load failed:" << title << message;
    m_errorTitle->setText(title);
    // An empty label is hidden so that it leaves no gap between the icon and the rest.
    m_errorTitle->setVisible(!title.isEmpty());
    m_errorMessage->setText(message);
    m_errorMessage->setVisible(!message.isEmpty());
    setCurrentWidget(m_error);
}

void LoadStateStack::showContent(bool empty) {
    setCurrentWidget(empty ? m_empty : m_content);
}

LoadStateStack::Face LoadStateStack::face() const {
    if (currentWidget() == m_busy)
        return Face::busy;
    if (currentWidget() == m_error)
        return Face::error;
    if (currentWidget() == m_empty)
        return Face::empty;
    // What is left is the content page, as the stack adds no page beyond the four.
    return Face::content;
}
