/*
 * Maps contacts to export rows and import rows back to contact input. Columns are matched by
 * position alone, so the header, exportFields() and the indexes in readRow() have to change
 * together. Reading a row checks its width, then its name, and then turns flag cells into kinds
 * through truthOf().
 */
#include "features/contacts/data/contact_csv.h"

#include "core/utils/ordered_json.h"

#include <QRegularExpression>

#include <cmath>

namespace contact_csv {

namespace {

// Written as a number field, not as text, so truthOf() can read the cell numerically on import.
csv::Field kindFlag(bool set) {
    return csv::Field::number(set ? QStringLiteral("1") : QStringLiteral("0"));
}

// The value of a text that is a number as a whole: a whole number (also
// "0x" hexadecimal) or a decimal one (also with an exponent), signed or not.
std::optional<double> numberOf(const QString& text) {
    static const QRegularExpression hex(QStringLiteral("^([+-]?)0[xX]([0-9a-fA-F]+)$"));
    static const QRegularExpression decimal(
        QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"));
    if (const QRegularExpressionMatch match = hex.match(text); match.hasMatch()) {
        bool ok = false;
        // The prefix and sign are left out of the captured digits: "0x1" gives 1 and "-0x1" gives
        // -1. A failed conversion returns 0 and clears ok.
        const qulonglong value = match.captured(2).toULongLong(&ok, 16);
        // Too many digits for a whole number: some large number, never 1.
        const double magnitude = ok ? double(value) : HUGE_VAL;
        return match.captured(1) == QLatin1String("-") ? -magnitude : magnitude;
    }
    if (decimal.match(text).hasMatch())
        return text.toDouble();
    return std::nullopt;
}

std::optional<QString> optionalText(const csv::Cell& cell) {
    const QString text = cell.text.trimmed();
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

} // namespace

QStringList exportHeader() {
    return templateHeader() << QStringLiteral("Balance");
}

QStringList templateHeader() {
    return {QStringLiteral("Name"),
            QStringLiteral("Phone"),
            QStringLiteral("Email"),
            QStringLiteral("Address"),
            QStringLiteral("Is Customer (1/0)"),
            QStringLiteral("Is Supplier (1/0)"),
            QStringLiteral("Is Employee (1/0)"),
            QStringLiteral("Tax Number")};
}

csv::Fields exportFields(const Contact& c) {
    // The order is that of exportHeader(), with the balance last, beyond the columns an import
    // reads.
    return {c.name,
            c.phone.value_or(QString()),
            c.email.value_or(QString()),
            c.address.value_or(QString()),
            kindFlag(c.isCustomer),
            kindFlag(c.isSupplier),
            kindFlag(c.isEmployee),
            c.taxNumber.value_or(QString()),
            csv::Field::number(QString::fromLatin1(formatJsonReal(c.balance)))};
}

bool truthOf(const csv::Cell& cell) {
    if (!cell.markedAsText()) {
        // A cell that is a number is settled here: "1e0" and "0x1" are true, "2" is false. A
        // quoted "1.0" skips this and is false, as its text is not "1". The pattern allows no
        // spaces, so " 1 " falls through and is true once trimmed.
        if (const std::optional<double> number = numberOf(cell.text))
            return *number == 1.0;
    }
    const QString text = cell.text.trimmed().toLower();
    return text == QLatin1String("1") || text == QLatin1String("true") ||
           text == QLatin1String("yes");
}

RowReading readRow(const csv::Record& record) {
    // Must come before any indexing, since index 7 is read below. Wider rows pass, such as an
    // exported one with nine columns.
    if (record.size() < importColumns)
        return {.contact = std::nullopt,
                .error = QStringLiteral("Row has %1 columns, expected %2")
                             .arg(record.size())
                             .arg(importColumns)};
    const QString name = record[0].text.trimmed();
    if (name.isEmpty())
        return {.contact = std::nullopt, .error = QStringLiteral("Name is required")};
    // The initialisers follow the order of the struct's members, not of the columns, which is why
    // index 7 comes before 4.
    ContactInput contact{.name = name,
                         .phone = optionalText(record[1]),
                         .email = optionalText(record[2]),
                         .address = optionalText(record[3]),
                         .taxNumber = optionalText(record[7]),
                         .isCustomer = truthOf(record[4]),
                         .isSupplier = truthOf(record[5]),
                         .isEmployee = truthOf(record[6])};
    // Flags of 0, 0, 0, or ones that cannot be read as true, end as a customer.
    if (!contact.isCustomer && !contact.isSupplier && !contact.isEmployee)
        contact.isCustomer = true;
    return {.contact = contact, .error = {}};
}

} // namespace contact_csv
