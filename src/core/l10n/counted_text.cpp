/*
 * Picks the wording that fits a number and puts the number into it. A count is sorted into an
 * Arabic plural category, form() finds the text stored for that category, and the call operator
 * fills in "%1".
 */
#include "core/l10n/counted_text.h"

#include <cstdlib>

PluralForm englishPluralForm(qint64 count) {
    return count == 1 ? PluralForm::one : PluralForm::other;
}

PluralForm arabicPluralForm(qint64 count) {
    const qint64 n = count < 0 ? -count : count;
    if (n == 0)
        return PluralForm::zero;
    if (n == 1)
        return PluralForm::one;
    if (n == 2)
        return PluralForm::two;
    // For 103 the last two digits are 3, so few; for 111 they are 11, so many; for 200 they are 0,
    // so other.
    const qint64 lastTwo = n % 100;
    if (lastTwo >= 3 && lastTwo <= 10)
        return PluralForm::few;
    if (lastTwo >= 11)
        return PluralForm::many;
    return PluralForm::other;
}

// The members are initialised in their declared order, so m_other comes last and may take the
// string by move; the copies before it still find it filled.
CountedText::CountedText(EnglishCount forms)
    : m_zero(forms.other)
    , m_one(std::move(forms.one))
    , m_two(forms.other)
    , m_few(forms.other)
    , m_many(forms.other)
    , m_other(std::move(forms.other)) {}

CountedText::CountedText(ArabicCount forms)
    : m_zero(std::move(forms.zero))
    , m_one(std::move(forms.one))
    , m_two(std::move(forms.two))
    , m_few(std::move(forms.few))
    , m_many(std::move(forms.many))
    , m_other(std::move(forms.other)) {}

const QString& CountedText::form(PluralForm form) const {
    switch (form) {
    case PluralForm::zero:
        return m_zero;
    case PluralForm::one:
        return m_one;
    case PluralForm::two:
        return m_two;
    case PluralForm::few:
        return m_few;
    case PluralForm::many:
        return m_many;
    case PluralForm::other:
        break;
    }
    return m_other;
}

QString CountedText::operator()(qint64 count) const {
    QString text = form(arabicPluralForm(count));
    // Qt warns when arg() finds no placeholder, as in forms that leave the number out.
    if (text.contains(QLatin1String("%1")))
        text = text.arg(count);
    return text;
}
