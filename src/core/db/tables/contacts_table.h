#pragma once

#include "core/db/table.h"

struct Contact;
struct ContactsCompanion;
using ContactsTable = Table<Contact, ContactsCompanion>;

// A customer, supplier or employee (a contact may be several at once).
struct Contact : RowBase<Contact> {
    QString id;
    std::optional<QString> serverId;
    // The name in English (or the one name a contact has), and in Arabic
    // when the server holds one apart.
    QString name;
    std::optional<QString> nameAr;
    std::optional<QString> phone;
    std::optional<QString> email;
    std::optional<QString> address;
    bool isCustomer = false;
    bool isSupplier = false;
    bool isEmployee = false;
    double balance = 0.0;
    std::optional<QString> taxNumber;
    qint64 version = 1;
    bool synced = false;
    QDateTime createdAt;
    QDateTime updatedAt;

    static const ContactsTable& table();
};

struct ContactsCompanion {
    Value<QString> id{};
    Value<QString> serverId{};
    Value<QString> name{};
    Value<QString> nameAr{};
    Value<QString> phone{};
    Value<QString> email{};
    Value<QString> address{};
    Value<bool> isCustomer{};
    Value<bool> isSupplier{};
    Value<bool> isEmployee{};
    Value<double> balance{};
    Value<QString> taxNumber{};
    Value<qint64> version{};
    Value<bool> synced{};
    Value<QDateTime> createdAt{};
    Value<QDateTime> updatedAt{};
    Value<qint64> rowid{};

    // The required columns; set the others on the result.
    static ContactsCompanion insert(QString id, QString name) {
        ContactsCompanion c;
        c.id = std::move(id);
        c.name = std::move(name);
        return c;
    }
};
