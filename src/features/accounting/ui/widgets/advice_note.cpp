/*
 * Shows a short piece of advice as a framed amber note, with a warning icon beside text that
 * wraps.
 */
#include "features/accounting/ui/widgets/advice_note.h"

#include "shared/theme/look.h"

#include <QHBoxLayout>
#include <QLabel>

AdviceNote::AdviceNote(const QString& text, QWidget* parent)
    : QFrame(parent) {
    look::setComponent(this, look::Component::note);
    look::setHue(this, Hue::amber);
    auto* row = new QHBoxLayout(this);
    row->setSpacing(10);
    auto* icon = new QLabel(this);
    look::setIconPixmap(icon, QStringLiteral("warning"), Hue::amber, 18);
    // Aligned to the top so the icon stays beside the first line when the text wraps.
    row->addWidget(icon, 0, Qt::AlignTop);
    m_text = new QLabel(text, this);
    m_text->setObjectName(QStringLiteral("adviceText"));
    // Markup characters in the text are shown literally.
    m_text->setTextFormat(Qt::PlainText);
    m_text->setWordWrap(true);
    look::setTextRole(m_text, TextRole::caption);
    row->addWidget(m_text, 1);
}

QString AdviceNote::text() const {
    return m_text->text();
}
