/*
 * Shows a statement's date range and lets the user change or clear it. The buttons only write to
 * the shared StatementRangeState; the bar redraws when that state signals a change, so a range set
 * elsewhere shows here as well. The state is held by reference and must outlive the bar.
 */
#include "features/accounting/ui/widgets/statement_range_bar.h"

#include "features/accounting/data/accounting_texts.h"
#include "features/accounting/providers/statement_range_state.h"
#include "shared/widgets/date_range_dialog.h"
#include "shared/widgets/l_button.h"

#include <QHBoxLayout>

StatementRangeBar::StatementRangeBar(StatementRangeState& range, Fit fit, QWidget* parent)
    : QWidget(parent)
    , m_range(range) {
    const AccountingTexts& texts = AccountingTexts::current();
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    m_button = new LButton(texts.dateRange, LButtonVariant::outlined, this);
    m_button->setObjectName(QStringLiteral("rangeButton"));
    m_button->setIconName(QStringLiteral("date-range"));
    connect(m_button, &QPushButton::clicked, this, [this] {
        // A dialog that gives back no range leaves the present one alone; clearing is left to the
        // cross.
        if (const auto picked = DateRangeDialog::pick(this, m_range.range()))
            m_range.setRange(picked);
    });
    m_clear = new LButton(QString(), LButtonVariant::text, this);
    m_clear->setObjectName(QStringLiteral("clearRangeButton"));
    m_clear->setIconName(QStringLiteral("close"));
    m_clear->setToolTip(texts.cancel);
    m_clear->setAccent(LButtonAccent::error);
    connect(m_clear, &QPushButton::clicked, this, [this] { m_range.setRange(std::nullopt); });
    row->addWidget(m_button, fit == Fit::fill ? 1 : 0);
    row->addWidget(m_clear);
    // With natural fit the button has no stretch, and this trailing one takes up the spare width
    // instead.
    if (fit == Fit::natural)
        row->addStretch(1);
    connect(&m_range, &StatementRangeState::changed, this, &StatementRangeBar::render);
    // Gives the label and the cross their first look, before any change is signalled.
    render();
}

void StatementRangeBar::render() {
    m_button->setLabel(m_range.label(AccountingTexts::current().dateRange));
    m_clear->setVisible(m_range.range().has_value());
}
