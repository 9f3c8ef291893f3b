// The journal entry being written, without widgets: its lines, totals and
// balance, the default accounts of each type and the save, over a real
// database file.

#include "features/accounting/data/account_repository.h"
#include "features/accounting/providers/journal_entry.h"
#include "support/await.h"
#include "support/db_test_support.h"
#include "support/test_main.h"

#include "account_records.h"

using namespace account_records;

namespace {

// Covers the entry being written at three levels: the free functions for totals and default roles,
// the draft object with its lines, and the save into a temporary database. line() builds the rows
// they work on; it turns an empty account id into no account at all but still stores the name.
// Cases that need a draft build their own, so nothing passes from one to the next, and the save
// alone opens Books. The balance verdicts are also held against VoucherRepository::validate, so a
// threshold changed on one side and not on the other shows up here.
JournalEntryLine line(const QString& account, double debit, double credit) {
    return {.accountId = account.isEmpty() ? std::nullopt : std::optional(account),
            .accountName = account,
            .debit = debit,
            .credit = credit};
}

// Members are built in the order written and destroyed in reverse: the database needs the file's
// path, and both repositories need the database, so the order must stay. The voucher repository
// gets a null client and a callable that answers false, so the save has to work without a server.
struct Books {
    TempDatabaseFile file;
    AppDatabase db{file.path()};
    AccountRepository accounts{db};
    VoucherRepository vouchers{db, [] { return std::shared_ptr<HttpClient>(); },
                               [] { return false; }};
};

} // namespace

class TestJournalEntry : public QObject {
    Q_OBJECT

private slots:
    void aNewEntryIsTwoEmptyLinesNotBalanced() {
        JournalEntryDraft draft(QDateTime(QDate(2026, 3, 7), QTime(9, 30)));
        QCOMPARE(draft.type(), VoucherType::journal);
        QCOMPARE(draft.lines(), (QList<JournalEntryLine>{{}, {}}));
        const JournalEntryTotals totals = draft.totals();
        QCOMPARE(totals.totalDebit, 0.0);
        QCOMPARE(totals.totalCredit, 0.0);
        // Both sides are equal at 0, yet equality is not enough: with nothing debited, an empty
        // entry must not count as balanced.
        QVERIFY(!totals.isBalanced);
    }

    // The threshold: within half a unit of the base currency's last digit
    // and something debited; every line counts, with an account or not.
    void totalsAndTheBalance_data() {
        QTest::addColumn<int>("places");
        QTest::addColumn<double>("debit");
        QTest::addColumn<double>("credit");
        QTest::addColumn<bool>("balanced");
        QTest::newRow("equal") << 2 << 100.0 << 100.0 << true;
        // With two places the threshold is 0.01 / 2 = 0.005, and this pair sits right on it. The
        // edge counts as balanced, and the binary rounding of 99.995 must not tip the verdict.
        QTest::newRow("half a cent apart") << 2 << 100.0 << 99.995 << true;
        QTest::newRow("0.004 apart") << 2 << 100.004 << 100.0 << true;
        QTest::newRow("0.006 apart") << 2 << 100.006 << 100.0 << false;
        QTest::newRow("a cent apart") << 2 << 100.0 << 99.99 << false;
        QTest::newRow("0.01 over") << 2 << 100.01 << 100.0 << false;
        QTest::newRow("nothing debited") << 2 << 0.0 << 0.0 << false;
        // Three places shrink the threshold to 0.0005, so a difference of 0.001 is refused here
        // although two places would let it pass.
        QTest::newRow("three digits, a thousandth apart") << 3 << 1.235 << 1.234 << false;
        QTest::newRow("three digits, half a thousandth apart") << 3 << 1.2345 << 1.234 << true;
        QTest::newRow("three digits, equal") << 3 << 1.235 << 1.235 << true;
        // Without decimal places the last digit is a whole unit, so 0.5 apart is the edge and
        // still balanced.
        QTest::newRow("no digits, half a unit apart") << 0 << 100.0 << 99.5 << true;
        QTest::newRow("no digits, a unit apart") << 0 << 100.0 << 99.0 << false;
    }
    void totalsAndTheBalance() {
        QFETCH(int, places);
        QFETCH(double, debit);
        QFETCH(double, credit);
        QFETCH(bool, balanced);
        // The credit stands on a line without an account. Were such lines left out of the totals,
        // totalCredit would be 0 and the equal pairs would fail.
        const JournalEntryTotals totals =
            journalEntryTotals({line("a", debit, 0), line("", 0, credit)}, places);
        QCOMPARE(totals.totalDebit, debit);
        QCOMPARE(totals.totalCredit, credit);
        // The difference is unsigned: 100.0 against 99.99 gives 0.01. A fixed tolerance is used
        // because QCOMPARE compares doubles relative to their size, which is too strict for
        // figures close to zero.
        QVERIFY(std::abs(totals.difference - std::abs(debit - credit)) < 1e-12);
        QCOMPARE(totals.isBalanced, balanced);
        // The repository holds the same line as the form.
        const QList<VoucherItemInput> items{
            {.accountId = "a", .accountName = "A", .debit = debit},
            {.accountId = "b", .accountName = "B", .credit = credit}};
        // Both items have an account here, unlike the lines above, so that a missing account
        // cannot be the cause of a refusal and the amounts alone decide.
        bool refused = false;
        try {
            VoucherRepository::validate(items, places);
        } catch (const VoucherUnbalancedException&) {
            refused = true;
        } catch (const VoucherValidationException&) {
            // An entry of zeros may be refused for having no valid items, which says nothing about
            // the balance. It therefore counts as a refusal only when something was debited.
            refused = debit > 0;
        }
        // 100.006 against 100 is unbalanced with a debit, so the repository must refuse it. For 0
        // against 0 the right side is false, which matches what the catch above leaves.
        QCOMPARE(refused, !balanced && debit > 0);
    }

    void validLinesNeedAnAccountAndAnAmount_data() {
        QTest::addColumn<QString>("account");
        QTest::addColumn<double>("debit");
        QTest::addColumn<double>("credit");
        QTest::addColumn<bool>("valid");
        QTest::newRow("debit") << "a" << 5.0 << 0.0 << true;
        QTest::newRow("credit") << "a" << 0.0 << 5.0 << true;
        QTest::newRow("no amount") << "a" << 0.0 << 0.0 << false;
        QTest::newRow("no account") << "" << 5.0 << 0.0 << false;
    }
    void validLinesNeedAnAccountAndAnAmount() {
        QFETCH(QString, account);
        QFETCH(double, debit);
        QFETCH(double, credit);
        QFETCH(bool, valid);
        QCOMPARE(line(account, debit, credit).isValid(), valid);
        JournalEntryLine blank = line(account, debit, credit);
        // line() never yields an account id that is present but empty, so that form is made by
        // hand. It has to be as invalid as no id at all, whatever the amount.
        if (blank.accountId) {
            blank.accountId = QString();
            QVERIFY(!blank.isValid());
        }
    }

    // Two lines stay; a third may go; indexes outside do nothing.
    void linesAddRemoveAndUpdate() {
        JournalEntryDraft draft(QDateTime::currentDateTime());
        draft.removeLine(0);
        QCOMPARE(draft.lines().size(), 2);
        draft.updateLine(5, line("x", 1, 0));
        draft.updateLine(-1, line("x", 1, 0));
        QCOMPARE(draft.lines(), (QList<JournalEntryLine>{{}, {}}));
        draft.addLine();
        draft.updateLine(2, line("c", 0, 3));
        draft.updateLine(0, line("a", 3, 0));
        // Takes out the empty middle line, so the credit line moves from index 2 to index 1. Three
        // lines are there at this point, which is why the removal is allowed.
        draft.removeLine(1);
        QCOMPARE(draft.lines(), (QList<JournalEntryLine>{line("a", 3, 0), line("c", 0, 3)}));
        draft.clear();
        QCOMPARE(draft.lines(), (QList<JournalEntryLine>{{}, {}}));
    }

    void eachTypeHasItsDefaultRoles_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<QStringList>("roles");
        QTest::newRow("journal") << int(VoucherType::journal) << QStringList{};
        QTest::newRow("receipt") << int(VoucherType::receipt)
                                 << QStringList{"main_cash", "accounts_receivable"};
        QTest::newRow("payment") << int(VoucherType::payment)
                                 << QStringList{"accounts_payable", "main_cash"};
        QTest::newRow("contra") << int(VoucherType::contra) << QStringList{"main_cash", "bank"};
    }
    void eachTypeHasItsDefaultRoles() {
        QFETCH(int, type);
        QFETCH(QStringList, roles);
        const auto found = journalDefaultRoles(VoucherType(type));
        // A type without defaults gives no pair, which becomes the empty list expected for a
        // journal.
        const QStringList named = found ? QStringList{found->first, found->second} : QStringList();
        QCOMPARE(named, roles);
    }

    // Choosing a type starts the lines afresh; the accounts found fill the
    // first two lines, one not found leaves its line.
    void defaultsFillTheFirstTwoLines() {
        JournalEntryDraft draft(QDateTime::currentDateTime());
        draft.updateLine(0, line("typed", 9, 0));
        // The type has to be chosen before the defaults are applied, since choosing it empties the
        // lines and would wipe the accounts just filled in.
        draft.chooseType(VoucherType::payment);
        QCOMPARE(draft.lines(), (QList<JournalEntryLine>{{}, {}}));
        Account payable;
        payable.id = "ap";
        payable.code = "2110";
        payable.name = "Payables";
        draft.applyDefaults(payable, std::nullopt);
        QCOMPARE(draft.lines()[0].accountId, std::optional<QString>("ap"));
        QCOMPARE(draft.lines()[0].accountCode, std::optional<QString>("2110"));
        QCOMPARE(draft.lines()[0].accountName, std::optional<QString>("Payables"));
        // The line must equal an untouched one, with its account fields absent and not set to
        // empty strings.
        QCOMPARE(draft.lines()[1], JournalEntryLine{});
    }

    // Unbalanced, or fewer than two valid lines: refused, nothing written.
    // Balanced, the valid lines become a draft of the entry's type and date.
    void savingStoresTheValidLines() {
        Books books;
        const QString cash = seedAccount(books.db, {.code = "1110"});
        const QString rent = seedAccount(books.db, {.code = "5100", .type = "expense"});
        JournalEntryDraft draft(QDateTime(QDate(2026, 3, 7), QTime(9, 30)));
        // A fresh draft breaks both rules, having no debit and no valid line. The balance is the
        // one reported.
        QVERIFY_THROWS_EXCEPTION(VoucherUnbalancedException,
                                 await(draft.save(books.db, books.vouchers)));
        draft.updateLine(0, line(rent, 100, 0));
        // The totals now agree at 100 each, so the balance check passes, but without an account
        // this line is not valid and only one remains.
        draft.updateLine(1, line("", 0, 100));
        try {
            await(draft.save(books.db, books.vouchers));
            QFAIL("saved with one valid line");
        } catch (const VoucherValidationException& refusal) {
            QCOMPARE(refusal.message(), QString("Voucher must have at least 2 valid line items"));
        }
        QVERIFY(await(books.db.select(books.db.vouchers())).isEmpty());

        // Comes before the lines are filled, as it clears what the refused attempts left. The date
        // given to the constructor survives it and is checked below.
        draft.chooseType(VoucherType::contra);
        draft.updateLine(0, line(rent, 100, 0));
        JournalEntryLine credit = line(cash, 0, 100);
        credit.description = QString("Cash out");
        draft.updateLine(1, credit);
        // A blank third line, left as a user might leave it. It must be dropped on saving, which
        // the count of two items confirms.
        draft.addLine();
        // An empty narration is to be stored as no description, not as an empty text.
        draft.setNarration(QString());
        const QString id = await(draft.save(books.db, books.vouchers));
        const auto saved = *await(books.vouchers.getVoucherWithItems(id));
        QCOMPARE(saved.voucher.type, QString("CV"));
        QCOMPARE(saved.voucher.status, QString("draft"));
        QVERIFY(!saved.voucher.description);
        QCOMPARE(saved.voucher.voucherDate, QDateTime(QDate(2026, 3, 7), QTime(9, 30)));
        QCOMPARE(saved.items.size(), 2);
        QCOMPARE(saved.items[1].description, std::optional<QString>("Cash out"));
    }
};

LUMORA_TEST_GUILESS_MAIN(TestJournalEntry)
#include "tst_journal_entry.moc"
