/*
 * Gives an account two shapes: a full row whose members are plain values or optionals, and a
 * companion in which each member is wrapped in Value. Account::table() returns the one table
 * object that links both to the column names. A new record starts from AccountsCompanion::insert,
 * and the caller then sets further members on the result.
 */
#pragma once

#include "core/db/table.h"

struct Account;
struct AccountsCompanion;
using AccountsTable = Table<Account, AccountsCompanion>;

// An account of the chart of accounts.
struct Account : RowBase<Account> {
    // QString has no initializer here, so a row built by hand starts with null strings in id,
    // code, name, type and nature.
    QString id;
    std::optional<QString> serverId;
    QString code;
    QString name;
    std::optional<QString> nameAr;
    QString type;
    QString nature;
    std::optional<QString> parentId;
    bool isParent = false;
    bool isSystem = false;
    std::optional<QString> defaultFor;
    std::optional<QString> subType;
    bool reconcile = false;
    bool deprecated = false;
    double currentBalance = 0.0;
    double openingBalance = 0.0;
    bool active = true;
    bool synced = false;
    QDateTime createdAt;

    static const AccountsTable& table();
};

struct AccountsCompanion {
    Value<QString> id{};
    // Wraps a plain QString although the row's member is a std::optional.
    Value<QString> serverId{};
    Value<QString> code{};
    Value<QString> name{};
    Value<QString> nameAr{};
    Value<QString> type{};
    Value<QString> nature{};
    Value<QString> parentId{};
    Value<bool> isParent{};
    Value<bool> isSystem{};
    Value<QString> defaultFor{};
    Value<QString> subType{};
    Value<bool> reconcile{};
    Value<bool> deprecated{};
    Value<double> currentBalance{};
    Value<double> openingBalance{};
    Value<bool> active{};
    Value<bool> synced{};
    Value<QDateTime> createdAt{};
    Value<qint64> rowid{};

    // The required columns; set the others on the result.
    static AccountsCompanion insert(QString id, QString code, QString name, QString type,
                                    QString nature) {
        // Covers exactly the columns that are neither optional in the row nor given a default.
        AccountsCompanion c;
        c.id = std::move(id);
        c.code = std::move(code);
        c.name = std::move(name);
        c.type = std::move(type);
        c.nature = std::move(nature);
        return c;
    }
};
