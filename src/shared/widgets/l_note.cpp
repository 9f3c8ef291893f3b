/*
 * Puts an icon and a wrapping, selectable label in a row, both given the hue passed to the
 * constructor. Only the text can be changed later; it is kept in the label itself.
 */
#include "shared/widgets/l_note.h"

#include "shared/theme/look.h"

#include <QHBoxLayout>
#include <QLabel>

LNote::LNote(const QString& iconName, Hue hue, QWidget* parent)
    : QFrame(parent) {
    look::setComponent(this, look::Component::note);
    look::setHue(this, hue);
    auto* row = new QHBoxLayout(this);
    row->setSpacing(10);
    auto* icon = new QLabel(this);
    look::setIconPixmap(icon, iconName, hue, 20);
    // Aligned to the top, the icon stays by the first line when the text wraps.
    row->addWidget(icon, 0, Qt::AlignTop);
    m_text = new QLabel(this);
    m_text->setObjectName(QStringLiteral("noteText"));
    m_text->setTextFormat(Qt::PlainText);
    m_text->setWordWrap(true);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    look::setTextRole(m_text, TextRole::body);
    look::setHue(m_text, hue);
    row->addWidget(m_text, 1);
}

void LNote::setText(const QString& text) {
    m_text->setText(text);
}

// setText alone leaves a hidden note hidden.
void LNote::showText(const QString& text) {
    setText(text);
    show();
}

QString LNote::text() const {
    return m_text->text();
}
