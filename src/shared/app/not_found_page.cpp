/*
 * Shows a centred column with a title, the error text it is given and a button that goes to "/".
 */
#include "shared/app/not_found_page.h"

#include "core/l10n/shell_screen_texts.h"
#include "shared/router/router.h"
#include "shared/theme/look.h"
#include "shared/widgets/l_button.h"

#include <QLabel>
#include <QVBoxLayout>

NotFoundPage::NotFoundPage(Router& router, const QString& error, QWidget* parent)
    : QWidget(parent) {
    setObjectName("page");
    // A QWidget subclass paints a style sheet background only with this attribute.
    setAttribute(Qt::WA_StyledBackground);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(16);
    layout->addStretch();
    const ShellScreenTexts& texts = ShellScreenTexts::current();
    auto* title = new QLabel(texts.pageNotFound, this);
    look::setTextRole(title, TextRole::title);
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);
    auto* message = new QLabel(error, this);
    message->setObjectName("notFoundError");
    // Shown literally; QLabel's automatic format would read markup in the error as rich text.
    message->setTextFormat(Qt::PlainText);
    message->setWordWrap(true);
    message->setAlignment(Qt::AlignCenter);
    layout->addWidget(message);
    auto* home = new LButton(texts.home, LButtonVariant::primary, this);
    home->setObjectName("notFoundHome");
    // The router is captured by reference and must outlive the page; the connection ends with the
    // page.
    connect(home, &QPushButton::clicked, this, [&router] { router.go(QStringLiteral("/")); });
    layout->addWidget(home, 0, Qt::AlignHCenter);
    layout->addStretch();
}
