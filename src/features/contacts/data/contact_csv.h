#pragma once

#include "core/db/tables/contacts_table.h"
#include "core/utils/csv.h"
#include "features/contacts/data/contact_repository.h"

#include <QString>
#include <QStringList>

#include <optional>

// How contacts become the rows of the contact export and how the rows of an
// import become contacts. The export writes nine columns; the import reads
// the first eight by position (the header's texts are not read) and ignores
// the rest, so an exported file imports as it is.
namespace contact_csv {

// The columns an import reads.
inline constexpr qsizetype importColumns = 8;

// "Name", "Phone", "Email", "Address", the three kind flags, "Tax Number",
// "Balance".
QStringList exportHeader();
// The export's header without "Balance": the import template's one row.
QStringList templateHeader();

// A contact's export row: texts it lacks as empty cells, the kinds as 1 or
// 0, the stored balance always with a decimal point ("0.0", "12.75"); the
// kinds and the balance are the row's numbers.
csv::Fields exportFields(const Contact& contact);

// A flag cell's truth. A cell not marked as text (neither quoted nor after
// the apostrophe that keeps a spreadsheet from running it) that reads whole as a
// number (whole, 0x hexadecimal, decimal, with an exponent) is true when it
// equals 1 ("1", "1.0"); any other cell is true when its trimmed text is
// "1", "true" or "yes" in any case.
bool truthOf(const csv::Cell& cell);

// One data row read: the contact to create, or why the row fails.
struct RowReading {
    std::optional<ContactInput> contact;
    QString error;
};

// Reads a data row. Name, phone, e-mail, address and tax number are taken as
// the text written (trimmed; a leading zero stays), empty meaning none; a
// row of no kind is a customer; the balance is never read (new contacts
// start at 0). Fails with "Row has N columns, expected 8" or "Name is
// required".
RowReading readRow(const csv::Record& record);

} // namespace contact_csv
