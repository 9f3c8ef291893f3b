/*
 * Builds a receipt from a sale just placed and prints it when automatic printing is on. The
 * receipt and the printer type are worked out at once, while the sale is at hand, and copied into
 * a zero-length timer that does the printing from the event loop. The outcome then decides which
 * message, if any, the host shows. The PrintService is held by reference, so it has to outlive
 * that timer.
 */
#include "features/pos/ui/screens/sale_receipt.h"

#include "core/utils/log_categories.h"
#include "features/pos/providers/cart_receipt.h"
#include "features/pos/providers/checkout_placement.h"
#include "features/printing/ui/print_service.h"
#include "features/printing/ui/printing_texts.h"
#include "shared/theme/shell_colors.h"
#include "shared/widgets/message_bar.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace {

constexpr int printedMessageMs = 2000;

} // namespace

void printSaleReceipt(const PlacedSale& sale, QWidget* host, PrintSettingsStore& settings,
                      PrintService& printer) {
    if (!settings.state().autoPrint)
        return;
    const ReceiptData receipt =
        cartReceipt(sale.cart,
                    CartSale{.orderId = sale.orderId,
                             .paymentMethod = sale.paymentMethod,
                             .receivedAmount = sale.receivedAmount,
                             .couponCode = sale.couponCode,
                             .customerName = sale.customerName},
                    settings.receiptSettings(host->isRightToLeft()), ReceiptLabels::current());
    const PrinterType type = settings.state().printerType;
    // The timer is dropped if the host is deleted before it fires; this pointer covers a host
    // deleted while printWith runs, when it turns null and no message is shown.
    QPointer<QWidget> shown(host);
    // Started after the sale's message is up, without holding the sale.
    QTimer::singleShot(0, host, [shown, receipt, type, &printer] {
        const PrintResult result = printer.printWith(type, receipt);
        qCDebug(lcUi).noquote() << "printSaleReceipt: ended" << int(result.ending)
                                << result.failure;
        // A cancelled choice of printer ends without a message.
        if (!shown || result.ending == PrintResult::Ending::cancelled)
            return;
        const PrintTexts& texts = PrintTexts::current();
        if (result.ending == PrintResult::Ending::failed)
            MessageBar::show(shown, texts.printFailed + QStringLiteral(": ") + result.failure, 4000,
                             ShellColors::current().error);
        else
            MessageBar::show(shown, texts.receiptPrinted, printedMessageMs);
    });
}
