#pragma once

#include "core/theme/typography.h"

#include <QString>

#include <functional>

class LoadStateStack;
class QGridLayout;
class QLabel;
class QVBoxLayout;
class QWidget;

// The frame a document's page is built in: its title, a scrolling column for
// the record and the loading, empty and error states around it. Pages of
// every area (vouchers, purchase orders and invoices, payroll runs, orders,
// returns) build on it; their action runner is an ActionRunner given the
// area's failure texts.
struct DocumentPage {
    QVBoxLayout* layout = nullptr;  // the page's own: title, states, then what follows
    QVBoxLayout* content = nullptr; // the scrolling column the record fills
    LoadStateStack* states = nullptr;
};

// `emptyText` is shown when the record is not found; `reload` runs from the
// error state's retry.
DocumentPage buildDocumentPage(QWidget* page, const QString& title, const QString& emptyText,
                               const std::function<void()>& reload);

// A text inside a hued note or box: its role's size, coloured by the note.
QLabel* noteLabel(const QString& text, QWidget* parent, TextRole role);

// One row of a record's facts: a muted caption after its icon (none when
// empty), the value at the row's end, named for tests.
void addFactRow(QGridLayout* grid, const QString& label, const QString& value, const QString& icon,
                const QString& name, QWidget* parent, bool emphasised = false);
// The same row around a value the page made (a pill, a link).
void addFactRow(QGridLayout* grid, const QString& label, QWidget* value, const QString& icon,
                QWidget* parent);
