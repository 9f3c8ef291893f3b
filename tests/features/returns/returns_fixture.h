/*
 * Gives a test the whole application over a temporary folder, with the returns and orders features
 * picked out of it. Rows go straight into the database through the insert helpers, the features
 * then act on them, and the reading helpers fetch stock or row counts back. The helpers wait for
 * their database work with await, so a row is there once its helper returns.
 */
#pragma once

#include "core/utils/clock.h"
#include "features/orders/providers/return_items_notifier.h"
#include "features/orders/ui/orders_feature.h"
#include "features/returns/data/return_repository.h"
#include "features/returns/ui/returns_feature.h"
#include "support/app_fixture.h"

#include <QUuid>

// The application's features over a temporary folder, offline, with rows a
// test writes straight into its database.
struct ReturnsFixture {
    AppFixture app;
    ReturnsFeature* returns = nullptr;
    OrdersFeature* orders = nullptr;

    // The features can be looked up only after addFeatures has run. The returns clock is pinned to
    // 10 March 2026, 15:00, so tests can compare stored dates exactly.
    ReturnsFixture() {
        app.holdAdministratorProfile();
        app.addFeatures();
        returns = &app.feature<ReturnsFeature>();
        orders = &app.feature<OrdersFeature>();
        returns->clock().setSource([] { return QDateTime(QDate(2026, 3, 10), QTime(15, 0)); });
    }
    AppDatabase& db() { return app.ctx().database(); }
    ReturnRepository& repository() { return returns->repository(); }
    // The line holder belongs to the orders feature; the returns form reads and fills the same
    // one, which lets a test look at or change the form's lines from outside.
    ReturnItemsNotifier& lines() { return orders->returnItems(); }

    static QString newId() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

    // Tests count on these defaults: a stock of 10, no tax and a purchase price of 4.
    QString product(const QString& name, double price, double quantity = 10,
                    const std::optional<QString>& code = {}, double taxRate = 0,
                    double purchasePrice = 4) {
        const QString id = newId();
        auto row = ProductsCompanion::insert(id, name, price);
        row.code = code;
        row.quantity = quantity;
        row.tax = taxRate;
        row.purchasePrice = purchasePrice;
        await(db().insert(db().products(), row));
        return id;
    }
    QString contact(const QString& name, bool customer, bool supplier,
                    const std::optional<QString>& phone = {}) {
        const QString id = newId();
        auto row = ContactsCompanion::insert(id, name);
        row.isCustomer = customer;
        row.isSupplier = supplier;
        row.phone = phone;
        await(db().insert(db().contacts(), row));
        return id;
    }
    double stock(const QString& productId) {
        return sqlToReal(await(db().run([productId](Session& s) {
            return s.scalar("SELECT quantity FROM products WHERE id = ?", {productId});
        })));
    }
    // A table name cannot be bound as a parameter, so it is joined into the statement; pass a
    // plain table name.
    qint64 count(const QString& table) {
        return sqlToInteger(await(db().run(
            [table](Session& s) { return s.scalar("SELECT COUNT(*) FROM " + table, {}); })));
    }
};
