#pragma once

#include <QString>

// A text that says how many of something there are, in the forms its
// language needs: English one and other; Arabic zero, one, two, few, many and
// other. Each form holds "%1" where the number goes (a form may leave the
// number out, as "منتجان" does). A text struct member is a CountedText given
// either set of forms, and each set is an aggregate: a form left out of
// either language fails the build (-Werror=missing-field-initializers) as a
// missing text does.
//
//     .itemCount = EnglishCount{.one = "%1 item", .other = "%1 items"},
//     .itemCount = ArabicCount{.zero = ..., .one = ..., ..., .other = ...},
//
// A count is never joined to a word by concatenation: texts.itemCount(n).

// The plural categories of the common locale data, for whole numbers.
enum class PluralForm { zero, one, two, few, many, other };

// English: one for 1, other for everything else.
PluralForm englishPluralForm(qint64 count);
// Arabic: zero for 0, one for 1, two for 2, few when the last two digits are
// 3 to 10, many when they are 11 to 99, other for the rest (100, 101, 102 ...).
PluralForm arabicPluralForm(qint64 count);

struct EnglishCount {
    QString one;
    QString other;
};

struct ArabicCount {
    QString zero;
    QString one;
    QString two;
    QString few;
    QString many;
    QString other;
};

class CountedText {
public:
    CountedText() = default;
    CountedText(EnglishCount forms); // NOLINT: a text struct initialises it from the forms
    CountedText(ArabicCount forms);  // NOLINT

    // The form for `count` with the number in place of "%1".
    QString operator()(qint64 count) const;
    // The form of a category as written, "%1" kept.
    const QString& form(PluralForm form) const;

private:
    // Only QStrings, in the order of PluralForm, so that a text struct holding
    // CountedText members can still be read as an array of QStrings. English
    // fills its one and other, and other stands in the four forms it lacks:
    // English one is exactly Arabic one (the number 1), so the Arabic
    // categories choose the right English form too.
    QString m_zero;
    QString m_one;
    QString m_two;
    QString m_few;
    QString m_many;
    QString m_other;
};
