#pragma once

#include "core/db/tables/accounts_table.h"
#include "features/accounting/data/account_repository.h"

#include <QObject>
#include <QStringList>

#include <utility>

// The rules of the account form: what choosing a type sets, the sub-types
// and roles it offers, the parents an account may take, and the values a
// save hands to the repository.
namespace account_form {

// "credit" for liability, equity and revenue; "debit" otherwise.
QString natureOf(const QString& type);
// The sub-type keys offered for a type, in order; none for an unknown type.
QStringList subTypesOf(const QString& type);
// The default-account roles the form offers, in order.
const QStringList& offeredRoles();
// The accounts an account may be placed under: active parent accounts of
// `type`, neither `editedId` nor one of its descendants, in the order of
// `all` (every active account).
QList<Account> parentsFor(const QList<Account>& all, const QString& type,
                          const std::optional<QString>& editedId);
// The opening balance typed: 0 when blank, none for a text that is no number
// or a figure beyond the largest amount.
std::optional<double> openingBalanceOf(const QString& text);

} // namespace account_form

// What the account form holds: the account being edited once read, its
// choices and the texts as typed. A choice the form does not offer (a stored
// parent of another type, a role such as "main_bank") stays as it is until
// the user picks another entry.
class AccountDraft : public QObject {
    Q_OBJECT

public:
    // What keeps a save from going ahead.
    enum class Problem { none, codeRequired, nameRequired, invalidOpening };
    struct Check {
        Problem code = Problem::none;
        Problem name = Problem::none;
        Problem opening = Problem::none;
        // Set when nothing is missing.
        std::optional<AccountInput> input;
    };

    // The code, the names and the opening balance as typed.
    struct Typed {
        QString code{};
        QString name{};
        QString nameAr{};
        QString opening = QStringLiteral("0");
    };

    using QObject::QObject;

    const std::optional<Account>& account() const { return m_account; }
    // A system account is shown, never changed.
    bool readOnly() const { return m_account && m_account->isSystem; }
    const AccountInput& choices() const { return m_choices; }
    // The opening balance as the form first shows it ("0", or the stored
    // amount with at least one decimal).
    QString openingText() const;
    const Typed& typed() const { return m_typed; }
    // Not announced (the fields show it already).
    void setTyped(Typed typed) { m_typed = std::move(typed); }

    // Takes the account's values, its texts included.
    void load(const Account& account);
    // The type, its nature, and no parent or sub-type.
    void setType(const QString& type);
    void setNature(const QString& nature);
    void setParentId(std::optional<QString> id);
    void setIsParent(bool isParent);
    void setDefaultFor(std::optional<QString> role);
    void setSubType(std::optional<QString> subType);
    void setReconcile(bool reconcile);
    void setDeprecated(bool deprecated);

    // The typed texts checked: code and name required (blanks count as
    // none), the opening balance a number within the largest amount or
    // blank (0); the Arabic name none when blank.
    Check check(const QString& code, const QString& name, const QString& nameAr,
                const QString& opening) const;

signals:
    void changed();

private:
    std::optional<Account> m_account;
    Typed m_typed;
    AccountInput m_choices{.type = QStringLiteral("asset"), .nature = QStringLiteral("debit")};
};
