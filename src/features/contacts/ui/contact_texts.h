/*
 * Declares the set of texts the contact screens read, as plain members that the two language
 * tables fill in. A screen takes the table from current() and reads its members directly, or uses
 * errorLine() to put the error word before a message.
 */
#pragma once

#include "core/l10n/counted_text.h"

#include <QString>

// The English and Arabic texts of the contact screens.
struct ContactTexts {
    // The tables' designated initialisers follow this order, so moving a member here means moving
    // it in english() and arabic() too.
    QString contacts;
    QString all;
    QString customers;
    QString suppliers;
    QString employees;
    // The singular kinds label the check boxes of the contact form.
    QString customer;
    QString supplier;
    QString employee;
    QString addContact;
    QString editContact;
    QString noContactsFound;
    QString deleteTitle;
    QString deleteQuestion;
    QString contactDeleted;
    QString beingSynced;
    // Holds the bare word without a colon, because errorLine() adds the separator.
    QString error;
    QString contactName;
    QString phone;
    QString email;
    QString address;
    QString taxNumber;
    QString contactType;
    QString openingBalance;
    QString save;
    QString contactSaved;
    QString contactDetail;
    QString contactInfo;
    QString edit;
    QString accountSettled;
    // This name and the next three are the same as the non-settled values of
    // ContactBalanceLook::Wording.
    QString youOweSupplier;
    QString customerOwesYou;
    QString supplierOwesYou;
    QString youOweCustomer;
    QString receivePayment;
    QString makePayment;
    QString statement;
    QString orders;
    QString purchases;
    QString noTransactions;
    QString noOrders;
    QString noPurchaseOrders;
    QString orderNumber;
    // The import and export screens and the list's menu.
    QString importContacts;
    QString exportContacts;
    QString importTemplate;
    QString templateHint;
    QString templateButton;
    QString exportAsCsv;
    QString csvDescription;
    QString noContactsToExport;
    CountedText exportCompleted;
    QString shareFile;
    QString shareText;
    QString fillData;
    QString nameRequiredHint;
    QString phoneHint;
    QString flagsHint;
    QString uploadFile;
    QString progressPercent;
    CountedText contactsImported;
    CountedText importErrors;
    QString errorRow;
    QString phoneExists;
    CountedText moreErrors;

    // The returned references point to shared constant tables, so a caller may keep one without
    // copying it.
    static const ContactTexts& english();
    static const ContactTexts& arabic();
    static const ContactTexts& current();
    // "Error: " followed by the message.
    QString errorLine(const QString& message) const {
        // The separator is the same for both languages; errorLine("timeout") on the English table
        // gives "Error: timeout".
        return error + QStringLiteral(": ") + message;
    }
};
