/*
 * Builds the whole badge in the constructor: the day count from expiryBadgeDays decides whether it
 * shows, and its sign picks text and colours. Nothing updates it later.
 */
#include "features/products/ui/widgets/expiry_badge.h"

#include "features/products/providers/expiry_days.h"
#include "features/products/ui/product_texts.h"

ExpiryBadge::ExpiryBadge(const QDateTime& expiry, const QDate& today, QWidget* parent)
    : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    const std::optional<qint64> days = expiryBadgeDays(expiry, today);
    if (!days) {
        hide();
        return;
    }
    const ProductTexts& texts = ProductTexts::current();
    // Day 0 is not yet expired: 0 shows as days left in orange, -1 turns red.
    const bool expired = *days < 0;
    setText(expired ? QStringLiteral("⚠ ") + texts.expired
                    : QStringLiteral("⏱ %1 %2").arg(*days).arg(texts.daysLeft));
    setStyleSheet(expired ? "color:#B91C1C;background:#FEE2E2;border-radius:6px;padding:1px 6px;"
                          : "color:#C2410C;background:#FFEDD5;border-radius:6px;padding:1px 6px;");
}
