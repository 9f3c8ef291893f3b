// The contacts: list, form, detail, the CSV export and import.

#include "shots.h"

#include "core/db/app_database.h"
#include "core/db/tables/accounts_table.h"
#include "core/db/tables/contacts_table.h"
#include "core/db/tables/orders_table.h"
#include "core/db/tables/vouchers_table.h"
#include "features/contacts/data/contact_export_service.h"
#include "features/contacts/ui/contacts_feature.h"
#include "features/contacts/ui/screens/contact_export_screen.h"
#include "features/contacts/ui/screens/contact_import_screen.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QScrollArea>
#include <QScrollBar>

namespace {

// A contact import file: four contacts and 23 rows that fail.
QString writeContactImportFile(const QString& path) {
    // Eight columns, with the last one empty in the first contact. The address of the second is
    // quoted because it contains a comma; without the quotes it would split in two and shift the
    // columns after it.
    QByteArray text = "Name,Phone,Email,Address,Is Customer (1/0),Is Supplier (1/0),"
                      "Is Employee (1/0),Tax Number\n"
                      "Huda Saleh,0551234567,huda@shop.test,Riyadh,1,0,0,\n"
                      "Gulf Supplies,0112345678,,\"Jeddah, Port Road\",0,1,0,300123456700003\n";
    // Two kinds of bad row alternate. When i is a multiple of 3 (0, 3 up to 21, so 8 times) the
    // row has two fields instead of eight; the other 15 have all eight, but only a blank for the
    // name.
    for (int i = 0; i < 23; ++i)
        text += i % 3 == 0 ? "Short row,0500000000\n" : " ,,,,1,0,0,\n";
    // Two more good rows follow the failing ones, so an import has to carry on past the errors to
    // reach them. The very last row has no line break after it and holds an Arabic name.
    text += "Omar Khalid,,,,0,0,1,\nمحمد العتيبي,0509876543,,,1,1,0,";
    QFile file(path);
    // Opening for writing empties an existing file of that name. The file is closed when the
    // object goes out of scope, so the contents are complete once the path is returned.
    file.open(QIODevice::WriteOnly);
    file.write(text);
    return path;
}

// Customers and suppliers, one customer with a statement and an order.
QCoro::Task<void> seedContacts(AppContext& context) {
    const QDateTime now = QDateTime::currentDateTime();
    auto writing = context.database().transaction([now](Session& s) {
        struct Person {
            const char* id;
            const char* name;
            const char* phone;
            bool customer, supplier, employee;
            double balance;
        };
        // The flags cover a contact that is both customer and supplier, one of each alone, and an
        // employee. The balances cover a positive, a negative and a zero amount.
        const Person people[] = {
            {"c-ahmad", "Ahmad Trading Co.", "0551234567", true, true, false, 1250},
            {"c-huda", "Huda Al-Salem", "0559876543", true, false, false, 0},
            {"c-nour", "Nour Supplies", "0112223344", false, true, false, -480.5},
            {"c-sami", "Sami Khoury", "0501112233", false, false, true, 0},
        };
        for (const Person& p : people) {
            auto row = ContactsCompanion::insert(p.id, QString::fromUtf8(p.name));
            row.phone = QString::fromLatin1(p.phone);
            row.email = QStringLiteral("%1@shop.test").arg(QLatin1String(p.id).mid(2));
            row.address = QStringLiteral("King Fahd Road, Riyadh");
            row.taxNumber = QStringLiteral("300123456700003");
            row.isCustomer = p.customer;
            row.isSupplier = p.supplier;
            row.isEmployee = p.employee;
            row.balance = p.balance;
            row.createdAt = now;
            row.updatedAt = now;
            s.insert(Contact::table(), row);
        }
        // Oldest first, each with one side filled. Counting debits up and credits down, the lines
        // run 1500, 900, 1150, 1029.5 and 1074.5. The last has no description, so the statement
        // also shows an empty one.
        const struct {
            const char* type;
            double debit, credit;
            const char* description;
            int daysAgo;
        } lines[] = {{"POS_RV", 1500, 0, "Counter sale", 20},
                     {"RV", 0, 600, "Cash received", 14},
                     {"JV", 250, 0, "Delivery charge", 9},
                     {"CN", 0, 120.5, "Returned items", 3},
                     {"ADJ", 45, 0, "", 1}};
        // The lines stand on the receivables, the account a customer's
        // statement reads.
        auto receivables =
            AccountsCompanion::insert("acc", "1130", "Receivables", "asset", "debit");
        // seedAccounts clears this column on the rows already there before it gives the same role
        // to its own a-113.
        receivables.defaultFor = QStringLiteral("accounts_receivable");
        s.insert(Account::table(), receivables);
        int n = 0;
        for (const auto& line : lines) {
            // The first voucher is v-1 with the number V-2024-0001.
            const QString id = QStringLiteral("v-%1").arg(++n);
            auto voucher = VouchersCompanion::insert(
                id, QStringLiteral("V-2024-%1").arg(n, 4, 10, QChar('0')),
                QString::fromLatin1(line.type), now.addDays(-line.daysAgo));
            voucher.status = QStringLiteral("approved");
            // All five vouchers belong to c-ahmad, the contact whose detail page is opened, while
            // the other contacts get none.
            voucher.contactId = QStringLiteral("c-ahmad");
            s.insert(Voucher::table(), voucher);
            auto item = VoucherItemsCompanion::insert(id + "-1", id, "acc", "Account");
            item.debit = line.debit;
            item.credit = line.credit;
            item.description = QString::fromUtf8(line.description);
            s.insert(VoucherItem::table(), item);
        }
        // Matches the first line above: the same customer, 1500, twenty days ago.
        auto order = OrdersCompanion::insert("8b1f2c3d-0000-4000-8000-00a1b2c3d4e5", 1500);
        order.orderStatus = QStringLiteral("completed");
        order.customerId = QStringLiteral("c-ahmad");
        order.createdAt = now.addDays(-20);
        s.insert(Order::table(), order);
    });
    co_await writing;
}

} // namespace

void contactsShots(const Stage& stage) {
    const auto& [context, features, root, folder, look, sizes, data, everyWidth] = stage;
    await(seedContacts(context));
    for (const Size& size : everyWidth) {
        root.resize(size.size);
        // The detail page has to stay last, because the step after this loop looks for the button
        // on the page left open.
        for (const auto& [location, name] :
             {std::pair{"/contacts", "contacts"}, std::pair{"/contacts/add", "contact-form"},
              std::pair{"/contacts/detail/c-ahmad", "contact-detail"}}) {
            context.router().go(QLatin1String(location));
            settle(400);
            save(root, QStringLiteral("%1/%2-%3-%4.png")
                           .arg(folder, QLatin1String(name), look.name, size.name));
        }
        // Back (Escape) from a receipt opened on the contact: read again.
        auto* receive = root.findChild<QAbstractButton*>(QStringLiteral("receivePayment"));
        // At a width where the button is missing or hidden, no receipt is opened and no picture is
        // saved under this name.
        if (receive && receive->isVisible()) {
            receive->click();
            settle(300);
            // sendEvent delivers the key directly and returns when it has been handled, so the
            // event can live on the stack. It goes to the root window, whichever widget has the
            // focus.
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(&root, &escape);
            settle(400);
            save(root, QStringLiteral("%1/contact-detail-after-receipt-%2-%3.png")
                           .arg(folder, look.name, size.name));
        }
    }
    {
        // The export after an export; the import after a file with errors,
        // at its top and at its end.
        auto& contactsFeature = featureOf<ContactsFeature>(features);
        // Exports are sent to a folder below the tool's data directory, and this has to happen
        // before the first one starts.
        contactsFeature.exporter().setFolder(data.filePath("documents"));
        // The file is written once and imported again at each size.
        const QString importFile = writeContactImportFile(data.filePath("contacts.csv"));
        for (const Size& size : sizes) {
            root.resize(size.size);
            // Captures by reference, including the size of this turn of the loop, so it must not
            // be kept beyond it.
            const auto shoot = [&](const QString& name) {
                save(root,
                     QStringLiteral("%1/%2-%3-%4.png").arg(folder, name, look.name, size.name));
            };
            context.router().go("/contacts/export");
            settle(200);
            if (auto* exporter = root.findChild<ContactExportScreen*>()) {
                // Started directly on the screen. The wait that follows leaves it time to finish,
                // so the page is shot with its outcome.
                exporter->startExport();
                settle(400);
            }
            shoot("contact-export");
            context.router().go("/contacts/import");
            settle(200);
            auto* importer = root.findChild<ContactImportScreen*>();
            // Skips just the import pictures of this size; the export picture is already saved.
            if (!importer)
                continue;
            // The path is passed in directly, so no file dialog opens and blocks the run.
            importer->importFile(importFile);
            settle(600);
            shoot("contact-import");
            if (auto* body = importer->findChild<QScrollArea*>("importScroll")) {
                // The end of the page is where the errors are shot. With 23 failing rows the list
                // is long enough to need the scrolling.
                body->verticalScrollBar()->setValue(body->verticalScrollBar()->maximum());
                settle(150);
                shoot("contact-import-errors");
            }
        }
    }
}
