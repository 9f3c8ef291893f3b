/*
 * Checks what the document screens share: status tables, the endings of operations, a list filter,
 * status chips, and the layout of cards and lines. Tables are reduced to one fault text, empty
 * when nothing is wrong. Errors are thrown inside a coroutine and passed through runAction, whose
 * outcome is then compared. Chips, cards and lines are built directly, with no screen or database
 * behind them. The default locale is shared by the whole process and decides the language of
 * status names, so it is put back to English before every test.
 */
#include "core/data/action_outcome.h"
#include "core/data/list_filter.h"
#include "features/accounting/data/account_type.h"
#include "features/accounting/data/voucher_repository.h"
#include "features/accounting/data/voucher_type.h"
#include "features/contacts/data/contact_repository.h"
#include "features/finance/data/fixed_asset.h"
#include "features/hr/data/hr_status.h"
#include "features/orders/data/order_repository.h"
#include "features/orders/data/order_status.h"
#include "features/purchasing/data/purchase_order_repository.h"
#include "features/returns/data/return_repository.h"
#include "features/returns/data/return_status.h"
#include "features/stock_take/data/stock_take_repository.h"
#include "features/stock_take/data/stock_take_status.h"
#include "shared/widgets/document_card_painting.h"
#include "shared/widgets/document_lines.h"
#include "shared/widgets/status_chips.h"
#include "support/await.h"
#include "support/model_watch.h"
#include "support/test_main.h"

#include <QSet>
#include <QSignalSpy>
#include <QStyleOptionViewItem>
#include <QTest>

#include <functional>

namespace {

// Every value has one row; every stored text reads back to its value, no two
// rows share a text, and each value is named in both languages.
template <class Status> QString statusTableFault() {
    // Collects the stored texts seen so far. The first fault found ends the check, and its text
    // names the row concerned.
    QSet<QString> texts;
    for (const Status status : allStatuses<Status>()) {
        const QString wire = statusWire(status);
        if (statusFromWire<Status>(wire) != status)
            return wire + " does not read back";
        // Two different values with one text are already caught above, since the text can read
        // back to just one of them. This catches a value that is listed twice.
        if (texts.contains(wire))
            return wire + " is given twice";
        texts << wire;
        for (const QLocale::Language language : {QLocale::English, QLocale::Arabic}) {
            // statusLabel takes no language and goes by the default locale, so the locale is
            // switched to ask for each name in both.
            QLocale::setDefault(QLocale(language));
            if (statusLabel(status).isEmpty())
                return wire + " has no name";
        }
    }
    // The tables are checked while test data is being built, which Qt Test does before it calls
    // init(), so the locale is put back here as well.
    QLocale::setDefault(QLocale(QLocale::English));
    return {};
}

// The co_return makes this a coroutine, so an exception from fail is kept in the task and rethrown
// to whoever awaits it. In a plain function it would escape at the call, before runAction had a
// task to watch. The function is taken by value so that it lives as long as the coroutine.
QCoro::Task<void> throwing(std::function<void()> fail) {
    fail();
    co_return;
}

} // namespace

// Allows a function to be a column of test data, so each row can bring the exception it throws.
Q_DECLARE_METATYPE(std::function<void()>)

class TestDocumentShape : public QObject {
    Q_OBJECT

private slots:
    void init() { QLocale::setDefault(QLocale(QLocale::English)); }

    // The check runs while the row is built and the row carries its result, so a failure prints
    // the fault text beside the table's name.
    void statusTablesReadBackTheirTexts_data() {
        QTest::addColumn<QString>("fault");
        QTest::newRow("purchase orders") << statusTableFault<PurchaseOrderStatus>();
        QTest::newRow("returns") << statusTableFault<ReturnStatus>();
        QTest::newRow("stock takes") << statusTableFault<StockTakeStatus>();
        QTest::newRow("sales orders") << statusTableFault<OrderStatus>();
        QTest::newRow("vouchers") << statusTableFault<VoucherStatus>();
        QTest::newRow("voucher types") << statusTableFault<VoucherType>();
        QTest::newRow("account types") << statusTableFault<AccountType>();
        QTest::newRow("attendance") << statusTableFault<AttendanceStatus>();
        QTest::newRow("payroll runs") << statusTableFault<PayrollStatus>();
        QTest::newRow("payroll items") << statusTableFault<PayrollItemStatus>();
        QTest::newRow("fixed assets") << statusTableFault<AssetStatus>();
    }
    void statusTablesReadBackTheirTexts() {
        QFETCH(QString, fault);
        QCOMPARE(fault, QString());
    }

    // A text no row has shows as itself on slate; texts compare exactly.
    void aStatusOutsideTheTableShowsItself() {
        // Both looks read "Approved", but the first is the table's label for the stored text
        // "approved". The second is the unknown text shown as it came, which the slate hue and
        // missing icon give away.
        QCOMPARE(statusLookOfWire<ReturnStatus>("approved"),
                 (StatusLook{"Approved", Hue::green, "check-circle"}));
        QCOMPARE(statusLookOfWire<ReturnStatus>("Approved"),
                 (StatusLook{"Approved", Hue::slate, {}}));
        // The stored text has an underscore, "in_progress", so the spelling with a blank must not
        // be found.
        QVERIFY(!statusFromWire<StockTakeStatus>(u"in progress"));
        // The server's "posted" voucher is none of the application's statuses.
        QCOMPARE(statusLookOfWire<VoucherStatus>("posted"), (StatusLook{"posted", Hue::slate, {}}));
    }

    // An operation's ending, whichever repository threw it.
    void actionOutcomesSortEndings_data() {
        // The kind is carried as an int, which spares the enum a metatype declaration of its own.
        QTest::addColumn<std::function<void()>>("fail");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message");
        using Kind = ActionOutcome::Kind;
        // The lambda is wrapped explicitly because a data row takes a value by its exact type, and
        // a bare lambda would not match the column.
        QTest::newRow("done") << std::function<void()>([] {}) << int(Kind::done) << "";
        QTest::newRow("a purchase order refused") << std::function<void()>([] {
            throw PurchaseOrderValidationException("Only draft purchase orders");
        }) << int(Kind::refused) << "Only draft purchase orders";
        QTest::newRow("a return refused")
            << std::function<void()>([] { throw ReturnValidationException("No lines"); })
            << int(Kind::refused) << "No lines";
        QTest::newRow("a stock take refused")
            << std::function<void()>([] { throw StockTakeValidationException("Not counted"); })
            << int(Kind::refused) << "Not counted";
        QTest::newRow("a refund refused") << std::function<void()>([] {
            throw RefundRefusedError("Refund quantity exceeds what remains to refund");
        }) << int(Kind::refused) << "Refund quantity exceeds what remains to refund";
        QTest::newRow("a voucher refused")
            << std::function<void()>([] { throw VoucherValidationException("Unknown account"); })
            << int(Kind::refused) << "Unknown account";
        // A record being synced is a kind of its own, apart from a refusal, and brings no message.
        QTest::newRow("a contact being synced")
            << std::function<void()>([] { throw ContactBeingSyncedError(); })
            << int(Kind::beingSynced) << "";
        QTest::newRow("a stock take being synced")
            << std::function<void()>([] { throw StockTakeBeingSyncedError(); })
            << int(Kind::beingSynced) << "";
        // An exception of no special type ends as failed and keeps its what() text as the message.
        QTest::newRow("any other error")
            << std::function<void()>([] { throw std::runtime_error("disk full"); })
            << int(Kind::failed) << "disk full";
    }
    void actionOutcomesSortEndings() {
        QFETCH(std::function<void()>, fail);
        QFETCH(int, kind);
        QFETCH(QString, message);
        // runAction turns the exception into an outcome, so nothing is thrown out of the await
        // even in the rows that fail.
        const ActionOutcome outcome = await(runAction(throwing(fail)));
        QCOMPARE(int(outcome.kind), kind);
        QCOMPARE(outcome.message, message);
    }

    // The refusals keep their text form for the logs.
    void refusalsKeepTheirTextForm() {
        // The text form puts the class name before the reason, and what() gives the same, as the
        // purchase order's refusal shows.
        const StockTakeValidationException refusal("Not counted");
        QCOMPARE(refusal.textForm(), QString("StockTakeValidationException: Not counted"));
        QCOMPARE(QString(PurchaseOrderValidationException("x").what()),
                 QString("PurchaseOrderValidationException: x"));
        // A refund's refusal always read as its message alone.
        QCOMPARE(RefundRefusedError("No items").textForm(), QString("No items"));
    }

    // An outcome keeps the error's whole text, a refusal's in its text form,
    // for the areas that show errors as they stand.
    void anOutcomeKeepsTheWholeText() {
        // The same refusal is kept twice: message holds the bare "No lines", and errorText the
        // form with the class name in front. For an ordinary error both are "disk full".
        const ActionOutcome refused = await(runAction(
            throwing(std::function<void()>([] { throw ReturnValidationException("No lines"); }))));
        QCOMPARE(refused.errorText, QString("ReturnValidationException: No lines"));
        const ActionOutcome failed = await(runAction(
            throwing(std::function<void()>([] { throw std::runtime_error("disk full"); }))));
        QCOMPARE(failed.errorText, QString("disk full"));
    }

    // A filter announces a change once, and a repeated choice not at all.
    void aFilterAnnouncesEachChangeOnce() {
        ReturnFilter filter;
        QSignalSpy changed(&filter, &ListFilterBase::changed);
        // Four calls give two signals, one for the status and one for the search, as the second
        // call of each pair changes nothing.
        filter.setStatus(ReturnStatus::approved);
        filter.setStatus(ReturnStatus::approved);
        filter.setSearch("RET-1");
        filter.setSearch("RET-1");
        QCOMPARE(changed.size(), 2);
        QCOMPARE(filter.status(), std::optional(ReturnStatus::approved));
        QCOMPARE(filter.searchOrNone(), std::optional<QString>("RET-1"));
        // Clearing counts as a change too, which brings the total to 4. An empty search reads back
        // as no search at all.
        filter.setStatus(std::nullopt);
        filter.setSearch({});
        QVERIFY(!filter.status());
        QVERIFY(!filter.searchOrNone());
        QCOMPARE(changed.size(), 4);
    }

    void statusChipsFollowTheTable() {
        LChipRow row;
        showStatusChips<StockTakeStatus>(row, "All", StockTakeStatus::completed);
        QStringList names;
        for (LChip* chip : row.chips())
            names << chip->objectName();
        // A chip is named after its status's stored text, and the chip for all comes first, ahead
        // of the statuses in table order.
        QCOMPARE(names, (QStringList{"chip-all", "chip-draft", "chip-in_progress", "chip-completed",
                                     "chip-cancelled"}));
        QCOMPARE(row.selected(), QString("completed"));
        // Index 2 is in_progress, because the chip for all takes index 0.
        QCOMPARE(row.chips()[2]->property("hue").toString(), QString("blue"));
        // The chip for all stands for no status and so has no hue; an unset property and an empty
        // one are both accepted.
        QVERIFY(!row.chips()[0]->property("hue").isValid() ||
                row.chips()[0]->property("hue").toString().isEmpty());

        // A list may offer some of its statuses, in its own order.
        constexpr std::array offered{OrderStatus::cancelled, OrderStatus::pending};
        // Filling the same row again replaces its chips, so none of the stock take's may remain.
        // With no status given, the chip for all is selected, and its key is the empty string.
        showStatusChips<OrderStatus>(row, "All", std::nullopt, offered);
        names.clear();
        for (LChip* chip : row.chips())
            names << chip->objectName();
        QCOMPARE(names, (QStringList{"chip-all", "chip-cancelled", "chip-pending"}));
        QCOMPARE(row.selected(), QString());
        QCOMPARE(row.chips()[1]->property("hue").toString(), QString("red"));
    }

    // The card's parts stay inside it, mirror with the reading direction,
    // and a long number gives way to its status pill.
    void aDocumentCardPlacesItsParts_data() {
        QTest::addColumn<int>("direction");
        QTest::newRow("left to right") << int(Qt::LeftToRight);
        QTest::newRow("right to left") << int(Qt::RightToLeft);
    }
    // The layout is worked out as plain rectangles by partsOf, so it can be checked without
    // painting anything.
    void aDocumentCardPlacesItsParts() {
        QFETCH(int, direction);
        const auto layout = Qt::LayoutDirection(direction);
        const QRect row(0, 0, 400, document_card::height() + 10);
        // A number of 200 letters cannot fit in a row 400 wide, which forces the layout to choose
        // between the number and the pill.
        const document_card::Content content{.icon = "receipt",
                                             .number = QString(200, 'X'),
                                             .status = statusLook(PurchaseOrderStatus::approved),
                                             .party = "Delta Trading",
                                             .date = "07/03/2026",
                                             .amount = "1,250.00"};
        const document_card::Parts parts = document_card::partsOf(row, layout, content);
        for (const QRect& part : {parts.box, parts.icon, parts.number, parts.status, parts.party,
                                  parts.date, parts.amount})
            QVERIFY(parts.card.contains(part));
        QVERIFY(!parts.number.intersects(parts.status));
        QVERIFY(!parts.status.intersects(parts.amount));
        // The box sits at the reading start and the amount at the end, so right to left the
        // comparison turns round.
        const bool boxAtStart = layout == Qt::LeftToRight ? parts.box.left() < parts.amount.left()
                                                          : parts.box.left() > parts.amount.left();
        QVERIFY(boxAtStart);

        // A second pill follows the status, and a note sits under the amount.
        document_card::Content more = content;
        more.number = "#ABCD1234";
        more.tag = {"Online", Hue::slate, {}};
        more.amountNote = {"37.00", Hue::green, "arrow-up"};
        // At 700 wide there is room for both pills beside the short number, which makes this the
        // measure for the narrow card below.
        const QRect wide(0, 0, 700, row.height());
        const document_card::Parts extra = document_card::partsOf(wide, layout, more);
        for (const QRect& part :
             {extra.number, extra.status, extra.tag, extra.amount, extra.note, extra.noteIcon})
            QVERIFY(extra.card.contains(part));
        QVERIFY(!extra.tag.intersects(extra.status));
        QVERIFY(!extra.tag.intersects(extra.number));
        const bool tagAfterStatus = layout == Qt::LeftToRight
                                        ? extra.tag.left() > extra.status.right()
                                        : extra.tag.right() < extra.status.left();
        QVERIFY(tagAfterStatus);
        // QRect's bottom() is the last row of pixels inside the rectangle, so the note may start
        // on that row but no higher.
        QVERIFY(extra.note.top() >= extra.amount.bottom());
        QVERIFY(!extra.noteIcon.intersects(extra.note));
        // Too narrow for both pills beside the number, the second gives way.
        const QRect narrow(0, 0, 420, row.height());
        const document_card::Parts tight = document_card::partsOf(narrow, layout, more);
        // A pill left out is an empty rectangle. The number keeps the width it had at 700, so the
        // room is taken from the second pill and not from the number.
        QVERIFY(tight.tag.isEmpty());
        QCOMPARE(tight.number.width(), extra.number.width());
    }

    // A document's lines are as tall as their rows, and follow the model.
    void documentLinesGrowWithTheirModel() {
        DocumentLinesModel model;
        // The watch is set before any lines are given, so that it sees the model fill.
        watchModel(&model);
        DocumentLinesView view(&model);
        // Without lines the view asks for no height at all.
        QCOMPARE(view.sizeHint().height(), 0);
        model.setLines(QList<DocumentLineRow>(
            500, {.name = "Tea", .detail = "2.50 x 1", .quantity = "1", .amount = "2.50"}));
        QCOMPARE(model.rowCount(), 500);
        // The hint is exactly the lines' own height, with nothing added for a frame or margins.
        // The view is not told of the new lines here, so it must have followed the model.
        QCOMPARE(view.sizeHint().height(), 500 * DocumentLineDelegate::lineHeight());
        QCOMPARE(model.index(3).data(DocumentLinesModel::AmountRole).toString(), QString("2.50"));
    }
};

LUMORA_TEST_MAIN(TestDocumentShape)
#include "tst_document_shape.moc"
