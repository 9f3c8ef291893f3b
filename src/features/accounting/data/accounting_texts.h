#pragma once

#include <QString>

// The English and Arabic texts of the accounting area: the voucher statuses'
// names, the chart of accounts, the account form, an account's page, its
// statement and the account picker, and the messages its screens show for the
// refusals of the voucher
// operations.
struct AccountingTexts {
    // The voucher statuses.
    QString draft;
    QString approved;
    QString reversed;
    // A draft whose creation is being sent cannot be deleted yet.
    QString voucherBeingSynced;
    // An approval would take a cash account below zero.
    QString cashNegativeBalance;
    // The kinds of voucher a statement line names.
    QString receipt;
    QString payment;
    QString sale;
    QString purchaseInvoice;
    QString journal;
    QString creditNote;
    QString debitNote;

    // The chart of accounts.
    QString chartOfAccounts;
    QString addAccount;
    QString all;
    QString noAccountsFound;
    QString parentAccount;
    QString edit;
    QString deleteAction;
    QString deleteQuestion;
    QString cannotDeleteSystem;
    QString cannotDeleteWithChildren;
    QString cannotDeleteWithLines;
    QString error;

    // The five account types: plural on chips and badges, singular in the form.
    QString assets;
    QString liabilities;
    QString equity;
    QString revenue;
    QString expenses;
    QString asset;
    QString liability;

    // The account form.
    QString editAccount;
    QString save;
    QString systemCannotEdit;
    QString accountCode;
    QString codeRequired;
    QString accountName;
    QString nameRequired;
    QString accountNameAr;
    QString accountType;
    QString accountNature;
    QString debit;
    QString credit;
    QString noneRoot;
    QString loading;
    QString parentSwitch;
    QString parentNote;
    QString defaultFor;
    QString none;
    QString subType;
    QString reconcilable;
    QString reconcileNote;
    QString deprecated;
    QString deprecatedNote;
    QString openingBalance;
    QString duplicateCode;
    QString accountCreated;
    QString accountUpdated;

    // The default-account roles the form offers.
    QString mainCash;
    QString pettyCash;
    QString bankAccount;
    QString accountsReceivable;
    QString inventory;
    QString accountsPayable;
    QString capital;
    QString salesRevenue;

    // The sub-types, by type.
    QString assetCash;
    QString assetBank;
    QString assetReceivable;
    QString assetInventory;
    QString assetFixed;
    QString assetPrepaid;
    QString assetCurrentOther;
    QString assetNonCurrentOther;
    QString liabilityPayable;
    QString liabilityCreditCard;
    QString liabilityTaxPayable;
    QString liabilityCurrentOther;
    QString liabilityNonCurrent;
    QString equityCapital;
    QString equityRetained;
    QString equityOther;
    QString revenueOperating;
    QString revenueOther;
    QString expenseDirectCost;
    QString expenseOperating;
    QString expenseDepreciation;
    QString expenseOther;

    // An account's page.
    QString accountDetail;
    QString viewTransactions;
    QString accountBalance;
    QString currentBalance;
    QString leafAccount;
    QString systemAccount;
    // "Default For: <role>".
    QString defaultForLine;

    // An account's statement.
    QString statement;
    QString dateRange;
    QString cancel;
    QString noTransactions;
    QString closingBalance;
    QString totalDebit;
    QString totalCredit;
    // A statement line whose amount cannot be read.
    QString unreadableAmount;

    // The account picker.
    QString selectAccount;
    QString searchAccounts;
    QString leafOnlyNote;

    // The voucher list and a voucher's page.
    QString voucherList;
    QString search;
    QString closeSearch;
    QString viewAll;
    QString receiptVoucher;
    QString paymentVoucher;
    QString journalVoucher;
    QString contraVoucher;
    QString noVouchersFound;
    QString newVoucher;
    QString quickReceipt;
    QString quickReceiptDesc;
    QString quickPayment;
    QString quickPaymentDesc;
    QString journalEntry;
    QString voucherItems;
    QString voucherDetail;
    QString voucherNumber;
    QString voucherDate;
    QString voucherType;
    QString voucherStatus;
    QString description;
    QString totalAmount;
    QString voucherItemsCount;
    QString total;
    QString approve;
    QString reverse;
    QString approveVoucherTitle;
    QString approveVoucherQuestion;
    QString reverseVoucherTitle;
    QString reverseVoucherQuestion;
    QString deleteVoucherTitle;
    QString deleteVoucherQuestion;
    QString voucherApproved;
    QString voucherReversed;
    QString voucherDeleted;

    // The quick receipt and payment.
    QString amountMustBePositive;
    QString amount;
    QString receivedFrom;
    QString depositInto;
    QString payFrom;
    QString payToFor;
    QString autoFilledNote;
    // A quick voucher whose approval was refused stays stored as a draft.
    QString draftKept;
    QString customerNone;
    QString supplierNone;
    // The heading once a contact is chosen: %1 its name.
    QString customerChosen;
    QString supplierChosen;
    QString selectCustomer;
    QString selectSupplier;
    QString noCustomers;
    QString noSuppliers;
    QString clearContact;
    QString narration;
    QString approveImmediately;
    QString approveImmediatelyDesc;
    QString expertWarningTitle;
    QString expertWarningMessage;
    QString expertStatement;
    QString expertProceed;
    QString voucherSaved;
    QString failedToSave;

    // The journal entry form.
    QString addLine;
    QString removeLine;
    QString lineDescription;
    QString costCenter;
    QString difference;
    QString balanced;
    QString voucherMustBalance;
    QString accountsAutoFilled;
    QString journalExpertMessage;

    static const AccountingTexts& english();
    static const AccountingTexts& arabic();
    static const AccountingTexts& current();
    // "Error: " followed by the message.
    QString errorLine(const QString& message) const {
        return error + QStringLiteral(": ") + message;
    }
};
