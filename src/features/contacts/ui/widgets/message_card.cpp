/*
 * Lays out an icon beside a wrapped text in one hue. The constructor ends by hiding the card, so
 * it takes no room in a layout until showText gives it a message.
 */
#include "features/contacts/ui/widgets/message_card.h"

#include "shared/theme/look.h"

#include <QHBoxLayout>
#include <QLabel>

MessageCard::MessageCard(Hue hue, const QString& icon, QWidget* parent)
    : QFrame(parent) {
    look::setComponent(this, look::Component::card);
    look::setHue(this, hue);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(10);
    auto* mark = new QLabel(this);
    look::setIconPixmap(mark, icon, hue, 22);
    layout->addWidget(mark, 0, Qt::AlignTop);
    m_text = new QLabel(this);
    m_text->setObjectName(QStringLiteral("messageText"));
    // A message with characters such as < or & is shown as it stands, not read as markup.
    m_text->setTextFormat(Qt::PlainText);
    m_text->setWordWrap(true);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    look::setTextRole(m_text, TextRole::body);
    look::setHue(m_text, hue);
    layout->addWidget(m_text, 1);
    hide();
}

void MessageCard::showText(const QString& text) {
    m_text->setText(text);
    show();
}

QString MessageCard::text() const {
    return m_text->text();
}
