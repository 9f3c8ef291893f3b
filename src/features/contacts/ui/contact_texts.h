#pragma once

#include <QString>

// The English and Arabic texts of the contact screens.
struct ContactTexts {
    QString contacts;
    QString all;
    QString customers;
    QString suppliers;
    QString employees;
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
    QString error;
    QString contactName;
    QString phone;
    QString email;
    QString address;
    QString taxNumber;
    QString contactType;
    QString openingBalance;
    QString save;
    QString fieldRequired;
    QString enterValidNumber;
    QString contactSaved;

    static const ContactTexts& english();
    static const ContactTexts& arabic();
    static const ContactTexts& current();
    // "Error: " followed by the message.
    QString errorLine(const QString& message) const {
        return error + QStringLiteral(": ") + message;
    }
};
