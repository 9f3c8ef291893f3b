// The sales and purchase returns: lists, detail and both forms.

#include "shots.h"

#include "core/db/app_database.h"
#include "core/sync/push_local_effects.h"
#include "core/sync/sync_queue_dao.h"
#include "features/orders/providers/return_items_notifier.h"
#include "features/orders/ui/orders_feature.h"
#include "features/returns/data/return_repository.h"
#include "features/returns/ui/widgets/return_picker_sheet.h"

#include <QAbstractButton>

namespace {

// Ids of two of the five seeded returns. They are handed back because a detail page is opened by
// its id; the approved, the reversed and the purchase return are seeded without handing theirs on.
struct SeededReturns {
    // The one with a customer and two lines.
    QString shown;
    // The one the server did not accept.
    QString refused;
};

// Sales returns of each status, one with a customer and two lines, one the
// server did not accept (more than its sale had left), and a purchase return
// to a supplier; their numbers are drawn as the forms draw them.
QCoro::Task<SeededReturns> seedReturns(AppContext& context) {
    // Taken once and copied into the transaction, so every return date counts back from the same
    // instant: 0, 1, 2, 3 and 6 days ago.
    const QDateTime now = QDateTime::currentDateTime();
    auto writing = context.database().transaction([now](Session& s) {
        // Builds one return line. Every line points at the same product id whatever name it is
        // given, and its purchase price is 60 percent of the unit price: 32.5 gives 19.5. The tax
        // is for the whole line, not for one unit: 9.75 on 2 x 32.5 = 65.
        const auto line = [](const char* name, double quantity, double price, double tax) {
            return ReturnItemInput{.productId = QStringLiteral("p-order-0"),
                                   .productName = QString::fromUtf8(name),
                                   .quantity = quantity,
                                   .unitPrice = price,
                                   .purchasePrice = price * 0.6,
                                   .tax = tax};
        };
        // No status change follows this one, so it stays in the status createIn gives it. Its
        // lines come to 65 + 85 = 150 before 22.5 of tax.
        const QString shown =
            ReturnRepository::createIn(s, ReturnKind::sales,
                                       {.contactId = QStringLiteral("c-huda"),
                                        .items = {line("Arabic coffee 250g", 2, 32.5, 9.75),
                                                  line("Dates box (Ajwa) 1kg", 1, 85, 12.75)},
                                        .reason = QStringLiteral("Damaged packaging"),
                                        .refundMethod = QStringLiteral("cash"),
                                        .returnDate = now.addDays(-1)},
                                       now, false)
                .returnId;
        // Has no contact, so the list also holds a return without a customer.
        const QString approved =
            ReturnRepository::createIn(s, ReturnKind::sales,
                                       {.items = {line("Green tea 100g", 3, 12.5, 0)},
                                        .refundMethod = QStringLiteral("bank"),
                                        .returnDate = now.addDays(-3)},
                                       now, false)
                .returnId;
        // Works on the id createIn has just returned, through the same session, so creating and
        // approving belong to one transaction.
        ReturnRepository::changeStatusIn(s, ReturnKind::sales, approved, "approve", false);
        const QString reversed =
            ReturnRepository::createIn(s, ReturnKind::sales,
                                       {.contactId = QStringLiteral("c-ahmad"),
                                        .items = {line("Olive oil 1L", 1, 41, 6.15)},
                                        .refundMethod = QStringLiteral("receivable"),
                                        .returnDate = now.addDays(-6)},
                                       now, false)
                .returnId;
        // Reached in two steps: the return is approved first and reversed from there, so these two
        // calls must keep their order.
        ReturnRepository::changeStatusIn(s, ReturnKind::sales, reversed, "approve", false);
        ReturnRepository::changeStatusIn(s, ReturnKind::sales, reversed, "reverse", false);
        // Its id is dropped, since only the list of purchase returns is pictured, and it names no
        // refund method.
        ReturnRepository::createIn(s, ReturnKind::purchase,
                                   {.contactId = QStringLiteral("c-nour"),
                                    .items = {line("Basmati rice 5kg", 6, 48, 0)},
                                    .reason = QStringLiteral("Short expiry"),
                                    .returnDate = now.addDays(-2)},
                                   now, false);
        // Refused by the push: another till had taken the sale's last jar back.
        const ReturnSend refused =
            ReturnRepository::createIn(s, ReturnKind::sales,
                                       {.contactId = QStringLiteral("c-huda"),
                                        .items = {line("Sidr honey 500g", 1, 95, 14.25)},
                                        .reason = QStringLiteral("Changed mind"),
                                        .refundMethod = QStringLiteral("cash"),
                                        .returnDate = now},
                                       now, false);
        // Plays a push the server turned down, without a server: the queue entry made along with
        // the return is marked failed, with an error text shaped like a 422 answer. This is why
        // the whole ReturnSend is kept above and not just the return's id.
        SyncQueueDao::setStatus(
            s, refused.direct.queueId, SyncQueueDao::statusFailed,
            QStringLiteral("Server error (422): {\"success\":false,\"message\":\"Cannot "
                           "return more than was sold: 0 of Sidr honey 500g left to return\"}"));
        // Adds the full retry limit at once, so the entry has no attempts left.
        SyncQueueDao::addRetries(s, refused.direct.queueId, int(SyncQueueDao::maxRetries));
        // Comes last, when the entry is already failed and out of retries, and settles the
        // return's local side as refused rather than as still waiting.
        push_effects::settleGivenUp(s, refused.direct.queueId, push_effects::GivenUp::refused);
        return SeededReturns{shown, refused.returnId};
    });
    co_return co_await std::move(writing);
}

} // namespace

// Seeds once, then takes the lists, both details and both forms in each window size. The steps
// within a size depend on each other: what is opened or loaded by one is what the next picture
// shows.
void returnsShots(const Stage& stage) {
    const auto& [context, features, root, folder, look, sizes, data, everyWidth] = stage;
    // Outside the loop, so the sizes share the same five returns instead of adding five more each
    // time.
    const SeededReturns seeded = await(seedReturns(context));
    const QString shownReturn = seeded.shown;
    // The item list behind the return forms. Putting lines in here fills a form without typing
    // into its fields.
    ReturnItemsNotifier& returnLines = featureOf<OrdersFeature>(features).returnItems();
    for (const Size& size : sizes) {
        root.resize(size.size);
        // For pages reached by a single go. The details below need a go and a push, so they
        // navigate and save by themselves.
        const auto shoot = [&](const QString& location, const QString& name) {
            context.router().go(location);
            settle(400);
            save(root, QStringLiteral("%1/%2-%3-%4.png").arg(folder, name, look.name, size.name));
        };
        shoot("/returns/sales", "sales-returns");
        shoot("/returns/purchase", "purchase-returns");
        // The list is opened first and the detail pushed over it, so the detail has a page to go
        // back to.
        context.router().go("/returns/sales");
        context.router().push("/returns/sales/" + shownReturn);
        settle(400);
        save(root,
             QStringLiteral("%1/sales-return-detail-%2-%3.png").arg(folder, look.name, size.name));
        // One the server did not accept: why, and its deletion alone.
        context.router().go("/returns/sales");
        context.router().push("/returns/sales/" + seeded.refused);
        settle(400);
        save(root,
             QStringLiteral("%1/sales-return-refused-%2-%3.png").arg(folder, look.name, size.name));
        // The sales form as the order list's swipe opens it: a sale's
        // lines as far as they are left to return, its customer and
        // the refund method of its card payment.
        const QList<ReturnItemInput> lines{{.productId = "p-order-0",
                                            .productName = "Arabic coffee 250g",
                                            .quantity = 2,
                                            .unitPrice = 32.5,
                                            .tax = 9.75,
                                            .unitTax = 4.875,
                                            .most = 2},
                                           {.productId = "p-order-1",
                                            .productName = "Dates box (Ajwa) 1kg",
                                            .quantity = 1,
                                            .unitPrice = 85,
                                            .unitTax = 0,
                                            .most = 1}};
        // Each line's quantity equals its most, so the form opens with everything still
        // returnable. For the coffee, 2 x 4.875 of unit tax gives the line's 9.75.
        returnLines.loadSale({.lines = lines,
                              .customerId = QStringLiteral("c-shot"),
                              .customerName = QStringLiteral("Layla Hassan"),
                              .refundMethod = QStringLiteral("bank")});
        shoot("/returns/sales/create", "sales-return-form");
        // Its "Load from Order" picker over it, the sales under their numbers.
        if (auto* load = root.findChild<QAbstractButton*>(QStringLiteral("loadFromOrderButton"))) {
            // The picker is opened by clicking the form's own button; if the button is not found,
            // this picture is left out and the run goes on.
            load->click();
            settle(400);
            save(root, QStringLiteral("%1/sales-return-order-picker-%2-%3.png")
                           .arg(folder, look.name, size.name));
            // Closed before the next page is opened, so the picker does not lie over the purchase
            // form's picture.
            if (auto* picker = root.findChild<ReturnPickerSheet*>())
                picker->close();
            settle(300);
        }
        context.router().go("/returns/purchase/create");
        settle(100);
        // Here the form is opened first and its line added afterwards, the other way round from
        // the sales form. The line is worth 6 x 48 = 288.
        returnLines.addItem({.productId = "p-order-2",
                             .productName = "Basmati rice 5kg",
                             .quantity = 6,
                             .unitPrice = 48});
        settle(300);
        save(root,
             QStringLiteral("%1/purchase-return-form-%2-%3.png").arg(folder, look.name, size.name));
        // Leaves the form before the window is resized for the next size or the next step begins.
        context.router().go("/dashboard");
        settle(50);
    }
}
