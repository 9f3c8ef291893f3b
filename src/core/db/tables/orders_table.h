#pragma once

#include "core/db/table.h"

struct Order;
struct OrdersCompanion;
using OrdersTable = Table<Order, OrdersCompanion>;

// A sale (or a refund row) with its totals and payment.
struct Order : RowBase<Order> {
    QString id;
    std::optional<QString> serverId;
    double orderAmount = 0.0;
    double totalTax = 0.0;
    double totalDiscount = 0.0;
    QString orderStatus;
    QString paymentMethod;
    std::optional<QString> customerId;
    std::optional<QString> couponCode;
    double couponDiscount = 0.0;
    double paidAmount = 0.0;
    QString source;
    bool synced = false;
    QDateTime createdAt;
    // The number the sale is known by on every till, the one its receipt
    // printed (see document_numbers::sale); none on a row written without it.
    std::optional<QString> number;
    // Why the server refused the sale's (or refund's) creation: set once by
    // the push when the server read it and answered no, cleared by a retry
    // or by a pull that finds the server holding it. A refused order counts
    // in no figure and took nothing from the stock.
    std::optional<QString> refusal;

    static const OrdersTable& table();
};

struct OrdersCompanion {
    Value<QString> id{};
    Value<QString> serverId{};
    Value<double> orderAmount{};
    Value<double> totalTax{};
    Value<double> totalDiscount{};
    Value<QString> orderStatus{};
    Value<QString> paymentMethod{};
    Value<QString> customerId{};
    Value<QString> couponCode{};
    Value<double> couponDiscount{};
    Value<double> paidAmount{};
    Value<QString> source{};
    Value<bool> synced{};
    Value<QDateTime> createdAt{};
    Value<QString> number{};
    Value<QString> refusal{};
    Value<qint64> rowid{};

    // The required columns; set the others on the result.
    static OrdersCompanion insert(QString id, double orderAmount) {
        OrdersCompanion c;
        c.id = std::move(id);
        c.orderAmount = orderAmount;
        return c;
    }
};

struct OrderItem;
struct OrderItemsCompanion;
using OrderItemsTable = Table<OrderItem, OrderItemsCompanion>;

// One line of an order; lines travel with their order.
struct OrderItem : RowBase<OrderItem> {
    QString id;
    QString orderId;
    QString productId;
    std::optional<QString> variantId;
    QString productName;
    double quantity = 0.0;
    double price = 0.0;
    double purchasePrice = 0.0;
    double tax = 0.0;
    double discount = 0.0;
    std::optional<QString> unitId;
    std::optional<double> unitQuantity;
    std::optional<double> conversionFactor;

    static const OrderItemsTable& table();
};

struct OrderItemsCompanion {
    Value<QString> id{};
    Value<QString> orderId{};
    Value<QString> productId{};
    Value<QString> variantId{};
    Value<QString> productName{};
    Value<double> quantity{};
    Value<double> price{};
    Value<double> purchasePrice{};
    Value<double> tax{};
    Value<double> discount{};
    Value<QString> unitId{};
    Value<double> unitQuantity{};
    Value<double> conversionFactor{};
    Value<qint64> rowid{};

    // The required columns; set the others on the result.
    static OrderItemsCompanion insert(QString id, QString orderId, QString productId,
                                      QString productName, double quantity, double price) {
        OrderItemsCompanion c;
        c.id = std::move(id);
        c.orderId = std::move(orderId);
        c.productId = std::move(productId);
        c.productName = std::move(productName);
        c.quantity = quantity;
        c.price = price;
        return c;
    }
};
