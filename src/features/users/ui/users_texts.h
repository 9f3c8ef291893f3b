#pragma once

#include "core/auth/module_permission.h"
#include "core/l10n/counted_text.h"

#include <QString>

// The English and Arabic texts of the users and roles screen.
struct UsersTexts {
    QString title;
    QString usersTab;
    QString rolesTab;
    QString add;
    QString noUsers;
    QString noRoles;
    QString disabled;
    QString system;
    QString edit;
    QString disable;
    QString enable;
    QString deleteTitle;
    QString deleteUserQuestion;
    QString deleteRoleQuestion;
    // "%1 - %2": the users, then the permissions.
    QString roleCounts;
    CountedText userCount;
    CountedText permissionCount;
    QString editUser;
    QString addUser;
    QString fullName;
    QString email;
    QString phone;
    QString role;
    QString password;
    QString save;
    QString required;
    QString invalidEmail;
    QString shortPassword;
    QString editRole;
    QString addRole;
    QString roleName;
    QString permissions;
    QString systemRoleNote;
    QString selectAll;
    QString clearAll;
    QString selectOnePermission;
    // The modules, in their declaration order.
    QString dashboard;
    QString pos;
    QString order;
    QString salesDashboard;
    QString coupon;
    QString product;
    QString category;
    QString brand;
    QString unit;
    QString stock;
    QString stockTake;
    QString productAdjustment;
    QString purchase;
    QString returns;
    QString customer;
    QString supplier;
    QString contact;
    QString account;
    QString voucher;
    QString report;
    QString currency;
    QString asset;
    QString partner;
    QString hr;
    QString employee;
    QString employeeRole;
    QString onlineStore;
    QString setting;
    QString language;
    QString counter;

    // The module's label.
    const QString& permissionLabel(ModulePermission module) const;

    static const UsersTexts& english();
    static const UsersTexts& arabic();
    // The texts of the language in force (the default QLocale's).
    static const UsersTexts& current();
};

// The icon of a module's row in the role sheet.
QString permissionIcon(ModulePermission module);
