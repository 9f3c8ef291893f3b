/*
 * Lays out an icon and a wrapping label in one hue; the label starts empty and is filled through
 * setText.
 */
#include "features/products/ui/widgets/product_csv_parts.h"

#include "shared/theme/look.h"

#include <QHBoxLayout>
#include <QLabel>

CsvNote::CsvNote(const QString& iconName, Hue hue, QWidget* parent)
    : QFrame(parent) {
    look::setComponent(this, look::Component::note);
    look::setHue(this, hue);
    auto* row = new QHBoxLayout(this);
    auto* icon = new QLabel(this);
    look::setIconPixmap(icon, iconName, hue, 20);
    // Keeps the icon beside the first line when the text wraps over several.
    icon->setAlignment(Qt::AlignTop);
    row->addWidget(icon);
    m_text = new QLabel(this);
    m_text->setObjectName(QStringLiteral("noteText"));
    m_text->setTextFormat(Qt::PlainText);
    m_text->setWordWrap(true);
    look::setHue(m_text, hue);
    // The stretch gives the text all the width the icon leaves.
    row->addWidget(m_text, 1);
}

void CsvNote::setText(const QString& text) {
    m_text->setText(text);
}

QString CsvNote::text() const {
    return m_text->text();
}
