// Purchasing: orders, invoices, supplier dues and payments.

#include "shots.h"

#include "core/db/app_database.h"
#include "core/db/tables/orders_table.h"
#include "core/db/tables/products_table.h"
#include "core/db/tables/purchase_orders_table.h"
#include "core/db/tables/vouchers_table.h"
#include "features/purchasing/providers/supplier_payment_draft.h"
#include "features/purchasing/ui/screens/purchase_order_form_screen.h"
#include "features/purchasing/ui/screens/supplier_payment_screen.h"
#include "shared/widgets/l_bottom_sheet.h"
#include "shared/widgets/l_text_field.h"

#include <QComboBox>

namespace {

// Purchase orders of every status from the seeded suppliers, with lines of
// the seeded products.
QCoro::Task<void> seedPurchaseOrders(AppContext& context) {
    const QDateTime now = QDateTime::currentDateTime();
    auto writing = context.database().transaction([now](Session& s) {
        // Pairs of product id and purchase price, read once and then shared out among the orders'
        // lines.
        QList<std::pair<QString, double>> products;
        // Takes up to four active products in name order, so the same data gives the same lines
        // each time. The price is raised to at least 2.5, so a product with no purchase price
        // doesn't produce lines worth nothing.
        for (const ResultRow& row : s.customSelect(
                 QStringLiteral("SELECT id, purchase_price FROM products WHERE active = 1 "
                                "ORDER BY name LIMIT 4")))
            products.append({row.text(QStringLiteral("id")),
                             std::max(2.5, row.real(QStringLiteral("purchase_price")))});
        // Without products there is nothing to order, and the modulo below would divide by zero,
        // so the transaction ends with no orders written.
        if (products.isEmpty())
            return;
        // The position in this array fixes each order's id. purchasingShots opens po-shot-1 as the
        // draft and po-shot-2 as the approved order, so those two must stay first and second.
        const struct {
            const char* status;
            const char* supplier;
            int daysAgo;
            int lines;
        } orders[] = {{"draft", "c-ahmad", 0, 3},    {"approved", "c-nour", 2, 2},
                      {"received", "c-ahmad", 5, 4}, {"cancelled", "c-nour", 9, 1},
                      {"sent", "c-gone", 12, 2},     {"draft", "c-nour", 15, 1}};
        int n = 0;
        for (const auto& order : orders) {
            ++n;
            const QString id = QStringLiteral("po-shot-%1").arg(n);
            double total = 0;
            for (int l = 0; l < order.lines; ++l) {
                // The index wraps around when an order has more lines than there are products:
                // with two products, the third line takes the first one again.
                const auto& [product, price] = products[l % products.size()];
                // Quantities rise by a dozen per line: 12, 24, 36 and 48 for an order of four
                // lines.
                const double quantity = 12.0 * (l + 1);
                auto line =
                    PurchaseOrderItemsCompanion::insert(id + QStringLiteral("-%1").arg(l), id,
                                                        product, quantity, price, quantity * price);
                s.insert(PurchaseOrderItem::table(), line);
                total += quantity * price;
            }
            // The order's row comes after its lines because its total is summed while they are
            // written. Its number is padded to four digits, so the first order is PO-0041 and the
            // sixth PO-0046.
            auto row = PurchaseOrdersCompanion::insert(
                id, QStringLiteral("PO-%1").arg(40 + n, 4, 10, QLatin1Char('0')),
                QLatin1String(order.supplier), now.addDays(-order.daysAgo));
            row.status = QLatin1String(order.status);
            row.totalAmount = total;
            // The first order is the draft whose detail is photographed, so it gets the expected
            // date and notes that the other orders leave out.
            if (n == 1) {
                row.expectedDate = now.addDays(7);
                row.notes = QStringLiteral("Deliver to the back door before 10 am");
            }
            s.insert(PurchaseOrder::table(), row);
        }
    });
    co_await std::move(writing);
}

// What suppliers are owed: purchase invoices and payments on the payables
// account (one supplier owed, one overpaid, one gone and settled) and a
// payment still a draft.
QCoro::Task<void> seedSupplierDues(AppContext& context) {
    const QDateTime now = QDateTime::currentDateTime();
    auto writing = context.database().transaction([now](Session& s) {
        // Credit is what an invoice adds to the debt and debit what a payment takes off. Over the
        // approved rows c-ahmad comes to 4830 - 1500 + 920 = 4250 owed, c-nour to 600 - 750 =
        // -150, overpaid, and c-gone to 310 - 310 = 0. The last row's 200 is a draft and not part
        // of these sums.
        const struct {
            const char* type;
            const char* status;
            const char* contact;
            double credit, debit;
            int daysAgo;
            const char* description;
        } postings[] = {
            {"PURCHASE_PV", "approved", "c-ahmad", 4830, 0, 10, "Purchase Invoice from PO-0043"},
            {"PURCHASE_PV", "approved", "c-nour", 600, 0, 8, "Purchase Invoice from PO-0041"},
            {"PV", "approved", "c-ahmad", 0, 1500, 4, "Bank transfer, March"},
            {"PV", "approved", "c-nour", 0, 750, 3, "Cash paid at delivery"},
            {"PURCHASE_PV", "approved", "c-gone", 310, 0, 6, "Purchase Invoice from PO-0045"},
            {"PV", "approved", "c-gone", 0, 310, 5, ""},
            {"PURCHASE_PV", "approved", "c-ahmad", 920, 0, 2, "Purchase Invoice from PO-0042"},
            {"PV", "draft", "c-ahmad", 0, 200, 0, "Second instalment"},
        };
        int n = 0;
        for (const auto& p : postings) {
            const QString id = QStringLiteral("v-due-%1").arg(++n);
            // The type decides both the number's prefix and the account on the other side of the
            // voucher. The counter is shared by both kinds, so PI-2026-0002 is followed by
            // PV-2026-0003.
            const bool invoice = QLatin1String(p.type) == QLatin1String("PURCHASE_PV");
            auto voucher = VouchersCompanion::insert(
                id,
                QStringLiteral("%1-2026-%2").arg(invoice ? "PI" : "PV").arg(n, 4, 10, QChar('0')),
                QString::fromLatin1(p.type), now.addDays(-p.daysAgo));
            voucher.status = QString::fromLatin1(p.status);
            voucher.contactId = QString::fromLatin1(p.contact);
            // One of the two amounts is 0 in each row above, so their sum is simply the voucher's
            // amount.
            voucher.totalAmount = p.credit + p.debit;
            voucher.description = QString::fromUtf8(p.description);
            voucher.createdAt = now.addDays(-p.daysAgo);
            s.insert(Voucher::table(), voucher);
            // The payables side takes the posting as it stands and is tied to account a-21, which
            // has to be in the chart already.
            auto payable = VoucherItemsCompanion::insert(id + "-1", id, "a-21",
                                                         QStringLiteral("Accounts Payable"));
            payable.credit = p.credit;
            payable.debit = p.debit;
            s.insert(VoucherItem::table(), payable);
            auto other = VoucherItemsCompanion::insert(id + "-2", id, invoice ? "a-111" : "a-112",
                                                       QStringLiteral("Other"));
            // Debit and credit are swapped against the payables line, so the voucher balances:
            // 4830 credited there is 4830 debited here.
            other.debit = p.credit;
            other.credit = p.debit;
            s.insert(VoucherItem::table(), other);
        }
    });
    co_await std::move(writing);
}

} // namespace

// Walks through the purchasing screens at each size over data seeded once. The order matters in
// places: details are pushed over a list and popped again, and the item sheet must be closed
// before the next size begins.
void purchasingShots(const Stage& stage) {
    const auto& [context, features, root, folder, look, sizes, data, everyWidth] = stage;
    // Purchasing: the hub, the order list, a draft's detail, an approved
    // order's invoice, and the form with two lines and the item sheet
    // open on a product sold by the box.
    await(seedPurchaseOrders(context));
    await(seedSupplierDues(context));
    for (const Size& size : sizes) {
        root.resize(size.size);
        const auto shoot = shooter(root, folder, look, size);
        context.router().go("/purchase");
        shoot("purchase-hub");
        context.router().go("/purchase-orders");
        shoot("purchase-orders");
        context.router().push("/purchase-orders/po-shot-1");
        shoot("purchase-order-detail");
        // Back to the order list, so the next detail is opened over the list and not over this
        // one.
        context.router().pop();
        context.router().push("/purchase-orders/po-shot-2");
        shoot("purchase-order-detail-approved");
        context.router().pop();
        // The approved order's invoice: its preview and journal entry.
        context.router().push("/purchase-orders/po-shot-2/invoice");
        settle(200);
        shoot("purchase-invoice");
        context.router().pop();
        // The invoices, the dues and one supplier's account, the payments,
        // and a payment being entered for a supplier who is owed.
        context.router().go("/purchase-invoices");
        shoot("purchase-invoices");
        context.router().go("/supplier-dues");
        shoot("supplier-dues");
        // The supplier's name travels with the route as an extra value, next to the id in its
        // path.
        context.router().push("/supplier-dues/c-ahmad", QStringLiteral("Ahmad Trading Co."));
        settle(200);
        shoot("supplier-due-detail");
        context.router().go("/supplier-payments");
        shoot("supplier-payments");
        context.router().push("/supplier-payment");
        settle(200);
        if (auto* payment = root.findChild<SupplierPaymentScreen*>()) {
            // The supplier is set straight on the payment's draft, which spares the shot from
            // going through a picker.
            payment->draft().setSupplier(QStringLiteral("c-ahmad"),
                                         QStringLiteral("Ahmad Trading Co."));
            payment->draft().setNarration(QStringLiteral("Third instalment"));
            if (auto* amount = payment->findChild<LTextField*>(QStringLiteral("amountField")))
                amount->setText(QStringLiteral("1250"));
            // The amount is given to the text field and to the draft alike, so what is drawn and
            // what the payment holds agree on 1250.
            payment->draft().setAmountText(QStringLiteral("1250"));
            settle(200);
            shoot("supplier-payment");
        }
        context.router().go("/purchase-orders");
        context.router().push("/purchase-orders/new");
        settle(200);
        auto* form = root.findChild<PurchaseOrderFormScreen*>();
        // Without the form, the rest of this size's shots can't be taken, so the loop moves on to
        // the next size.
        if (!form)
            continue;
        form->setSupplier(QStringLiteral("c-ahmad"), QStringLiteral("Ahmad Trading Co."));
        // Looks the product up by name, since its id isn't known here. If it isn't there, the form
        // and sheet shots are skipped for this size.
        const std::optional<Product> found = await(context.database().selectSingle(
            Product::table(), {.where = QStringLiteral("name = 'Hand soap'")}));
        if (!found)
            continue;
        const Product& soap = *found;
        // A box at 54 holds twelve pieces at 4.5, the price of the loose pieces on the next line,
        // so the two lines show the same product bought in two units at matching prices.
        PurchaseOrderItemInput boxes{.productId = soap.id,
                                     .quantity = 10,
                                     .unitPrice = 54,
                                     .tax = 81,
                                     .discount = 5,
                                     .unitName = QStringLiteral("Box of 12")};
        form->addLine(boxes, soap.name);
        form->addLine({.productId = soap.id, .quantity = 24, .unitPrice = 4.5}, soap.name);
        shoot("purchase-order-form");
        // Opens the item sheet for the product, over the form that already holds the two lines.
        form->addItem(soap);
        settle(300);
        // Bought by the box: the price follows the unit.
        if (auto* sheet = root.findChild<PoItemSheet*>(); sheet && sheet->unitBox()->count() > 1) {
            sheet->unitBox()->setCurrentIndex(1);
            // Qt emits activated when a user picks an entry, not when code sets the index, so the
            // signal is sent by hand. Without it, whatever listens to the user's choice would not
            // run and the price would stay as it was.
            emit sheet->unitBox()->activated(1);
        }
        shoot("purchase-order-sheet");
        // Closes the sheet and lets it go away, since it would otherwise still be open when the
        // next size's shots begin.
        if (auto* sheet = root.findChild<LBottomSheet*>("poItemBottomSheet"))
            sheet->dismiss();
        settle(50);
    }
}
