#include "core/data/document_numbers.h"
#include "support/test_main.h"

#include <QTest>

namespace {

const QString saleId = QStringLiteral("5f5a9aca-1b2c-4d3e-8f90-a1b2c3d4e5f6");

} // namespace

class TestDocumentNumbers : public QObject {
    Q_OBJECT

private slots:
    // What each kind's number reads: a local document by the form given
    // here, a document the server numbered by the server's number.
    void numberShown_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("localId");
        // The server's id of a sale; the stored number of a purchase order.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("expected");
        QTest::newRow("sale at the sale") << "atSale" << saleId << QString() << "5F5A9ACA";
        QTest::newRow("sale on its record") << "onRecord" << saleId << QString() << "C3D4E5F6";
        QTest::newRow("short id at the sale") << "atSale"
                                              << "ab12c" << QString() << "AB12C";
        QTest::newRow("short id on its record") << "onRecord"
                                                << "ab12c" << QString() << "AB12C";
        QTest::newRow("sale reference, local") << "reference" << saleId << QString() << "5f5a9aca";
        QTest::newRow("sale reference, empty server id") << "reference" << saleId << ""
                                                         << "5f5a9aca";
        QTest::newRow("sale reference, server's") << "reference" << saleId << "706"
                                                  << "706";
        QTest::newRow("purchase order, given here") << "po" << saleId << "PO-0007"
                                                    << "PO-0007";
        QTest::newRow("purchase order, server's") << "po" << saleId << "PO-0767"
                                                  << "PO-0767";
        QTest::newRow("purchase order without a number") << "po" << saleId << "" << saleId;
    }
    void numberShown() {
        QFETCH(QString, kind);
        QFETCH(QString, localId);
        QFETCH(QString, stored);
        QFETCH(QString, expected);
        using document_numbers::SaleForm;
        QString shown;
        if (kind == QLatin1String("atSale"))
            shown = document_numbers::sale(localId, SaleForm::atSale);
        else if (kind == QLatin1String("onRecord"))
            shown = document_numbers::sale(localId, SaleForm::onRecord);
        else if (kind == QLatin1String("reference"))
            shown = document_numbers::saleReference(
                localId, stored.isNull() ? std::nullopt : std::optional<QString>(stored));
        else {
            PurchaseOrder order;
            order.id = localId;
            order.poNumber = stored;
            shown = document_numbers::purchaseOrder(order);
        }
        QCOMPARE(shown, expected);
    }
};

LUMORA_TEST_GUILESS_MAIN(TestDocumentNumbers)
#include "tst_document_numbers.moc"
