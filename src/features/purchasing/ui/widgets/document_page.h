#pragma once

#include "core/theme/typography.h"

#include <QString>

#include <functional>

class ActionRunner;
class LoadStateStack;
class QGridLayout;
class QLabel;
class QVBoxLayout;
class QWidget;
class Router;

// The frame a purchasing record's page is built in: its title, a scrolling
// column for the record and the loading, empty and error states around it.
struct PurchasingPage {
    QVBoxLayout* layout = nullptr;  // the page's own: title, states, then what follows
    QVBoxLayout* content = nullptr; // the scrolling column the record fills
    LoadStateStack* states = nullptr;
};

PurchasingPage buildPurchasingPage(QWidget* page, const QString& title,
                                   const std::function<void()>& reload);

// The page's action runner, with the area's failure texts.
ActionRunner* makePurchasingRunner(QWidget* page, Router& router,
                                   std::function<void(bool busy)> setBusy,
                                   std::function<void()> reload);

// A text inside a hued note or box: its role's size, coloured by the note.
QLabel* purchasingNoteLabel(const QString& text, QWidget* parent, TextRole role);

// One row of a record's facts: a muted caption after its icon (none when
// empty), the value at the row's end, named for tests.
void addPurchasingInfoRow(QGridLayout* grid, const QString& label, const QString& value,
                          const QString& icon, const QString& name, QWidget* parent,
                          bool emphasised = false);
