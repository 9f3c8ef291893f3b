// The chart of accounts, the vouchers and the voucher forms.

#include "shots.h"

#include "core/db/app_database.h"
#include "core/db/tables/accounts_table.h"
#include "core/db/tables/vouchers_table.h"
#include "features/accounting/providers/account_chart.h"
#include "features/accounting/ui/screens/account_list_screen.h"
#include "features/accounting/ui/screens/journal_entry_screen.h"
#include "features/accounting/ui/screens/quick_voucher_screen.h"
#include "shared/widgets/l_bottom_sheet.h"
#include "shared/widgets/l_button.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>

namespace {

// A small chart of accounts (a system cash account, a parent with children,
// a negative balance, a role) and postings on the main cash account.
QCoro::Task<void> seedAccounts(AppContext& context) {
    const QDateTime now = QDateTime::currentDateTime();
    // Everything below runs in one transaction, so the chart and its postings are written
    // together. The single timestamp is copied into the lambda and every date is counted back from
    // it.
    auto writing = context.database().transaction([now](Session& s) {
        // Parents stand before their children, so the row a parentId points to has already been
        // inserted. An empty parent or role means the account has none.
        const struct {
            const char* id;
            const char* code;
            const char* name;
            const char* nameAr;
            const char* type;
            const char* parent;
            bool isParent, isSystem;
            double balance;
            const char* role;
        } accounts[] = {
            {"a-1", "1", "Assets", "الأصول", "asset", "", true, true, 0, ""},
            {"a-11", "11", "Current Assets", "الأصول المتداولة", "asset", "a-1", true, false, 0,
             ""},
            {"a-111", "1110", "Main Cash", "الصندوق الرئيسي", "asset", "a-11", false, true,
             12450.75, "main_cash"},
            {"a-112", "1120", "Main Bank Account", "الحساب البنكي الرئيسي", "asset", "a-11", false,
             false, 84210.5, "bank"},
            {"a-113", "1130", "Accounts Receivable", "ذمم العملاء", "asset", "a-11", false, false,
             -320.4, "accounts_receivable"},
            {"a-2", "2", "Liabilities", "الالتزامات", "liability", "", true, true, 0, ""},
            {"a-21", "2110", "Accounts Payable", "ذمم الموردين", "liability", "a-2", false, false,
             -15800, "accounts_payable"},
            {"a-3", "3", "Equity", "حقوق الملكية", "equity", "", true, false, 0, ""},
            {"a-4", "4", "Revenue", "الإيرادات", "revenue", "", true, false, 0, ""},
            {"a-41", "4100", "Sales Revenue", "إيرادات المبيعات", "revenue", "a-4", false, false,
             -98500, "sales_revenue"},
            {"a-5", "5", "Expenses", "المصروفات", "expense", "", true, false, 0, ""},
            {"a-51", "5100", "Rent", "الإيجار", "expense", "a-5", false, false, 6000, ""},
        };
        // The chart takes over the roles an earlier page's accounts held: two
        // active accounts of one role make every lookup of it fail.
        s.customStatement(QStringLiteral("UPDATE accounts SET default_for = NULL"));
        for (const auto& a : accounts) {
            // The normal side follows from the type: assets and expenses are debit accounts, the
            // other types credit accounts. Rent (a-51, expense) becomes debit and Sales Revenue
            // (a-41, revenue) credit. Names go through UTF-8 because the Arabic ones would be
            // garbled as Latin-1; the other columns are plain ASCII.
            auto row = AccountsCompanion::insert(
                QString::fromLatin1(a.id), QString::fromLatin1(a.code), QString::fromUtf8(a.name),
                QString::fromLatin1(a.type),
                QString::fromLatin1(a.type) == QLatin1String("asset") ||
                        QString::fromLatin1(a.type) == QLatin1String("expense")
                    ? QStringLiteral("debit")
                    : QStringLiteral("credit"));
            row.nameAr = QString::fromUtf8(a.nameAr);
            // Tests the first character: for an empty string it is the terminating zero, and the
            // parent is then left unset instead of being stored as an empty id.
            if (*a.parent)
                row.parentId = QString::fromLatin1(a.parent);
            row.isParent = a.isParent;
            row.isSystem = a.isSystem;
            row.currentBalance = a.balance;
            // Accounts with children open at zero and the others at 1000. The current balance
            // comes straight from the table above; the postings inserted below do not recompute it
            // here.
            row.openingBalance = a.isParent ? 0.0 : 1000.0;
            // Roles are set after the update above has emptied the column, and no role appears
            // twice in the table, so each one ends up on a single account.
            if (*a.role)
                row.defaultFor = QString::fromLatin1(a.role);
            row.synced = true;
            row.createdAt = now;
            s.insert(Account::table(), row);
        }
        // Each line fills one side only. On the cash account, a debit is money coming in and a
        // credit money going out: 3600 in and 1150.25 out over the four lines.
        const struct {
            const char* type;
            double debit, credit;
            const char* description;
            int daysAgo;
        } lines[] = {{"POS_RV", 2400, 0, "Counter sales", 12},
                     {"PV", 0, 850, "Supplier payment", 9},
                     {"RV", 1200, 0, "Customer payment", 6},
                     {"PV", 0, 300.25, "Delivery charge", 2}};
        int n = 0;
        for (const auto& line : lines) {
            // The counter is raised before use, so the first voucher is av-1 with the number
            // V-2024-0101. The offset of 100 keeps these numbers apart from V-2024-0001 to
            // V-2024-0005, which seedContacts writes.
            const QString id = QStringLiteral("av-%1").arg(++n);
            auto voucher = VouchersCompanion::insert(
                id, QStringLiteral("V-2024-%1").arg(100 + n, 4, 10, QChar('0')),
                QString::fromLatin1(line.type), now.addDays(-line.daysAgo));
            // Set to approved, unlike the drafts that seedVouchers adds later.
            voucher.status = QStringLiteral("approved");
            s.insert(Voucher::table(), voucher);
            // One line per voucher, on a-111, the account whose detail and statement
            // accountingShots opens. The line's id is the voucher's id with a suffix, so it stays
            // unique as long as the voucher ids are.
            auto item = VoucherItemsCompanion::insert(id + "-1", id, "a-111", "Main Cash");
            item.debit = line.debit;
            item.credit = line.credit;
            item.description = QString::fromUtf8(line.description);
            s.insert(VoucherItem::table(), item);
        }
    });
    // The caller goes on only once the transaction has finished, so the pages opened afterwards
    // find the rows.
    co_await writing;
}

// Vouchers the accounting screens write, beside the approved ones of the
// chart: a draft payment of two lines with its narration, a journal entry
// and a reversed receipt.
QCoro::Task<void> seedVouchers(AppContext& context) {
    const QDateTime now = QDateTime::currentDateTime();
    auto writing = context.database().transaction([now](Session& s) {
        // One amount serves both the debit and the credit line, so each voucher balances by
        // construction. The account ids must be those of seedAccounts, which therefore has to run
        // first, and the names repeat the ones given there.
        const struct {
            const char* id;
            const char* number;
            const char* type;
            const char* status;
            const char* description;
            const char* debitAccount;
            const char* debitName;
            const char* creditAccount;
            const char* creditName;
            double amount;
            int hoursAgo;
        } vouchers[] = {
            {"vs-1", "PV-2024-0142", "PV", "draft", "Shop rent for March", "a-51", "Rent", "a-111",
             "Main Cash", 1500, 1},
            {"vs-2", "JV-2024-0031", "JV", "draft", "", "a-112", "Main Bank Account", "a-111",
             "Main Cash", 4000, 3},
            {"vs-3", "RV-2024-0088", "RV", "reversed", "Customer payment", "a-111", "Main Cash",
             "a-113", "Accounts Receivable", 640.5, 30},
        };
        // The voucher date steps back by hours but createdAt only by seconds: the three rows are
        // stored as 1, 3 and 30 seconds old, which keeps them in the order of the table, newest
        // first.
        for (const auto& v : vouchers) {
            const QString id = QString::fromLatin1(v.id);
            // Hours are turned into seconds: vs-3, at 30 hours, is dated 108000 seconds before
            // now, so it falls on an earlier day.
            auto row = VouchersCompanion::insert(id, QString::fromLatin1(v.number),
                                                 QString::fromLatin1(v.type),
                                                 now.addSecs(-3600 * v.hoursAgo));
            row.status = QString::fromLatin1(v.status);
            if (*v.description)
                row.description = QString::fromUtf8(v.description);
            // The total is one side of the voucher, not the sum of its lines: vs-1 has a debit and
            // a credit of 1500 and a total of 1500.
            row.totalAmount = v.amount;
            // Stored after the chart's vouchers, so the list opens on them.
            row.createdAt = now.addSecs(-v.hoursAgo);
            s.insert(Voucher::table(), row);
            // The debit line repeats the voucher's narration and the credit line carries none. For
            // vs-2 the text is empty, so neither the voucher nor its lines get one.
            auto debit = VoucherItemsCompanion::insert(id + "-1", id, v.debitAccount, v.debitName);
            debit.debit = v.amount;
            if (*v.description)
                debit.description = QString::fromUtf8(v.description);
            s.insert(VoucherItem::table(), debit);
            auto credit =
                VoucherItemsCompanion::insert(id + "-2", id, v.creditAccount, v.creditName);
            credit.credit = v.amount;
            s.insert(VoucherItem::table(), credit);
        }
    });
    co_await writing;
}

} // namespace

// Works in two rounds: the chart is seeded and its pages are shot at each of the sizes, then the
// vouchers are added and the voucher pages are shot at everyWidth. Both seeds insert fixed ids, so
// each is called once, outside the loops. The account pages are taken before the drafts exist, so
// their pictures show the chart with its approved postings alone.
void accountingShots(const Stage& stage) {
    // The names bind to the members of Stage by position, so their order and number must follow
    // its declaration.
    const auto& [context, features, root, folder, look, sizes, data, everyWidth] = stage;
    await(seedAccounts(context));
    for (const Size& size : sizes) {
        // The window gets its size before any page is opened, so the pages are laid out for the
        // width they are shot at.
        root.resize(size.size);
        const auto shoot = shooter(root, folder, look, size);
        // The chart with its assets and current assets opened.
        context.router().go("/accounts");
        settle(300);
        if (auto* chart = root.findChild<AccountListScreen*>()) {
            // The order matters: a-11 is a child of a-1, so its row comes into view only once a-1
            // is open. Opening both brings the cash, bank and receivables rows into the picture.
            chart->chart().toggle(QStringLiteral("a-1"));
            settle(200);
            chart->chart().toggle(QStringLiteral("a-11"));
        }
        shoot("accounts");
        // Every page below starts again from the list, so the form, the edit page and the detail
        // page are each opened over it and not over one another.
        context.router().go("/accounts");
        context.router().push("/accounts/add");
        shoot("account-form");
        context.router().go("/accounts");
        // a-112 is an ordinary account with a parent, a role and a balance, so the edit form has
        // values to show.
        context.router().push("/accounts/edit/a-112");
        shoot("account-form-edit");
        context.router().go("/accounts");
        context.router().push("/accounts/detail/a-111");
        shoot("account-detail");
        // The statement is reached through the button on the detail page. If the button is not
        // found, the shot is still taken, of the page then in view.
        if (auto* open = root.findChild<LButton*>(QStringLiteral("viewTransactionsButton")))
            open->click();
        shoot("account-statement");
    }
    // The voucher list, a draft payment's page, a quick receipt and a
    // journal entry of two lines.
    await(seedVouchers(context));
    for (const Size& size : everyWidth) {
        root.resize(size.size);
        const auto shoot = shooter(root, folder, look, size);
        context.router().go("/vouchers");
        shoot("vouchers");
        // The sheet of the kinds of entry a new one can be.
        if (auto* add = root.findChild<LButton*>(QStringLiteral("newVoucherButton"));
            add && add->isVisible()) {
            // The shot is inside the condition as well, so a width where the button is missing or
            // hidden gets no vouchers-new picture.
            add->click();
            shoot("vouchers-new");
            // The sheet is closed again so that it does not lie over the pages that follow.
            if (auto* sheet = root.findChild<LBottomSheet*>(QStringLiteral("newVoucherSheet")))
                sheet->dismiss();
        }
        // vs-1 is the draft rent payment, which has a narration and two lines.
        context.router().push("/vouchers/vs-1");
        shoot("voucher-detail");
        context.router().go("/vouchers");
        context.router().pushNamed("quick-receipt");
        settle(200);
        // The receipt shown (the screens of earlier sizes linger hidden
        // until the tool's event loop deletes them), from a customer: the
        // heading names them.
        QuickVoucherScreen* receipt = nullptr;
        // The last visible match wins. If none is visible the pointer stays null, and the steps
        // that need the form are skipped while the plain shot is still taken.
        for (QuickVoucherScreen* screen : root.findChildren<QuickVoucherScreen*>())
            if (screen->isVisible())
                receipt = screen;
        if (receipt) {
            // The field is looked up inside the visible receipt and not from the root, where a
            // lingering screen's field of the same name could be found instead.
            receipt->findChild<QLineEdit*>(QStringLiteral("amountField"))
                ->setText(QStringLiteral("250.00"));
            // The contact goes straight into the draft, without the picker. Its name is passed
            // along with the id.
            receipt->draft().setContact(QStringLiteral("c-huda"), QStringLiteral("Huda Al-Salem"));
        }
        shoot("quick-receipt");
        // Its end: the narration and "Approve Immediately".
        if (receipt) {
            // The maximum is the bar's last position, so the form is shown from its bottom edge.
            // It depends on the layout at the current size, hence it is read here for each size
            // anew.
            QScrollBar* bar = receipt->findChild<QScrollArea*>()->verticalScrollBar();
            bar->setValue(bar->maximum());
            shoot("quick-receipt-end");
        }
        // A payment the cash cannot cover, refused: its draft is kept.
        context.router().go("/vouchers");
        context.router().pushNamed("quick-payment");
        settle(200);
        if (auto* amount = root.findChild<QLineEdit*>(QStringLiteral("amountField")))
            amount->setText(QStringLiteral("999999"));
        // The box is ticked before the save button is clicked, since the click acts on what the
        // form holds at that moment.
        if (auto* approve = root.findChild<QCheckBox*>(QStringLiteral("autoApproveSwitch")))
            approve->setChecked(true);
        if (auto* save = root.findChild<LButton*>(QStringLiteral("saveButton")))
            save->click();
        shoot("quick-payment-kept");
        context.router().go("/vouchers");
        context.router().pushNamed("journal-entry");
        settle(200);
        if (auto* form = root.findChild<JournalEntryFormScreen*>()) {
            // The entry balances: 1200 debited to Rent and 1200 credited to Main Cash. Each line
            // names only one side, and the other keeps its default. Id, name and code are written
            // out here, so they have to match the rows of seedAccounts.
            form->draft().updateLine(0, {.accountId = QStringLiteral("a-51"),
                                         .accountName = QStringLiteral("Rent"),
                                         .accountCode = QStringLiteral("5100"),
                                         .debit = 1200});
            form->draft().updateLine(1, {.accountId = QStringLiteral("a-111"),
                                         .accountName = QStringLiteral("Main Cash"),
                                         .accountCode = QStringLiteral("1110"),
                                         .credit = 1200});
        }
        shoot("journal-entry");
    }
}
