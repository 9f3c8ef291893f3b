/*
 * Checks the number shown for a sale or a purchase order, and the text that a search for a sale's
 * number is reduced to. The rows of numberShown carry a kind that picks one of four functions, and
 * the unused columns are simply ignored. A sale without a number of its own falls back on an id,
 * shortened and in capitals, or on the server's id if it was pulled; a purchase order falls back
 * on its whole id.
 */
#include "core/data/document_numbers.h"
#include "support/test_main.h"

#include <QTest>

namespace {

// The two ids differ in their first eight characters, the part a sale's number is made of, so each
// result tells which id was used: 5F5A9ACA or BE615648.
const QString saleId = QStringLiteral("5f5a9aca-1b2c-4d3e-8f90-a1b2c3d4e5f6");
const QString otherTillId = QStringLiteral("be615648-0000-4000-8000-f7ab809f0000");

// Only a null QString becomes "no value". An empty one stays a value, which lets the rows test
// both ways of having no number.
std::optional<QString> given(const QString& text) {
    return text.isNull() ? std::nullopt : std::optional(text);
}

} // namespace

class TestDocumentNumbers : public QObject {
    Q_OBJECT

private slots:
    // What each kind's number reads. A sale: the number of the id it was
    // made under, made here, pulled (from the local id the server names,
    // else its server id) or stored; a purchase order: its number.
    void numberShown_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("localId");
        // A pulled sale's echoed local id; a stored sale's number; a purchase
        // order's number. Null: none.
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("serverId");
        QTest::addColumn<QString>("expected");
        QTest::newRow("sale made here") << "made" << saleId << QString() << ""
                                        << "5F5A9ACA";
        // An id shorter than eight characters is used whole, in capitals.
        QTest::newRow("short id made here") << "made"
                                            << "ab12c" << QString() << ""
                                            << "AB12C";
        // The id the server names wins over the server's own id. The localId column is not passed
        // on for pulled sales.
        QTest::newRow("pulled, its local id named") << "pulled" << saleId << otherTillId << "758"
                                                    << "BE615648";
        QTest::newRow("pulled, no local id named") << "pulled" << saleId << QString() << "758"
                                                   << "758";
        // An empty local id counts as none, just like a null one, and 758 is shown.
        QTest::newRow("pulled, an empty local id") << "pulled" << saleId << ""
                                                   << "758"
                                                   << "758";
        QTest::newRow("stored with its number") << "stored" << saleId << "BE615648"
                                                << ""
                                                << "BE615648";
        QTest::newRow("stored without one") << "stored" << saleId << QString() << ""
                                            << "5F5A9ACA";
        // An empty stored number is treated as missing, and the sale's id is used instead.
        QTest::newRow("stored with an empty one") << "stored" << saleId << ""
                                                  << ""
                                                  << "5F5A9ACA";
        QTest::newRow("purchase order, given here") << "po" << saleId << "PO-0007"
                                                    << ""
                                                    << "PO-0007";
        // Here the id is neither shortened nor put in capitals, unlike a sale's.
        QTest::newRow("purchase order without a number") << "po" << saleId << ""
                                                         << "" << saleId;
    }
    void numberShown() {
        QFETCH(QString, kind);
        QFETCH(QString, localId);
        QFETCH(QString, given);
        QFETCH(QString, serverId);
        QFETCH(QString, expected);
        QString shown;
        if (kind == QLatin1String("made")) {
            shown = document_numbers::saleMadeUnder(localId);
        } else if (kind == QLatin1String("pulled")) {
            // The leading :: is needed because the fetched variable of the same name hides the
            // function.
            shown = document_numbers::pulledSale(::given(given), serverId);
        } else if (kind == QLatin1String("stored")) {
            Order order;
            order.id = localId;
            order.number = ::given(given);
            shown = document_numbers::sale(order);
        } else {
            // The number is a plain QString here, so no conversion to an optional is needed and
            // empty text stands for none.
            PurchaseOrder order;
            order.id = localId;
            order.poNumber = given;
            shown = document_numbers::purchaseOrder(order);
        }
        QCOMPARE(shown, expected);
    }

    // A search for a sale's number as the receipt shows it, its "#" and the
    // spaces around it left out.
    void saleSearch_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("searched");
        QTest::newRow("as printed") << "#BE615648"
                                    << "BE615648";
        // The letters keep their case, although the numbers shown are in capitals.
        QTest::newRow("without its sign") << "be61"
                                          << "be61";
        // Blanks go on both sides of the sign: " # 758 " loses its outer blanks, then the "#",
        // then the blank behind it.
        QTest::newRow("spaced") << " # 758 "
                                << "758";
        QTest::newRow("the sign alone") << "#"
                                        << "";
        // Only a sign at the start is dropped; inside the text it is part of what is searched.
        QTest::newRow("a sign inside") << "a#1"
                                       << "a#1";
    }
    void saleSearch() {
        QFETCH(QString, typed);
        QFETCH(QString, searched);
        QCOMPARE(document_numbers::saleSearch(typed), searched);
    }
};

LUMORA_TEST_GUILESS_MAIN(TestDocumentNumbers)
#include "tst_document_numbers.moc"
