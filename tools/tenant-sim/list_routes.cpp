#include "list_routes.h"

#include "record_kinds.h"
#include "record_store.h"
#include "tenant_store.h"

#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QSet>

#include <algorithm>
#include <functional>

namespace {

// A list endpoint: the kind it serves, the member that carries the list and
// the number of records it sends when the request names no limit.
struct ListEndpoint {
    const char* path;
    const char* kind;
    const char* listKey;
    int defaultLimit = 500;
};

const QList<ListEndpoint>& listEndpoints() {
    static const QList<ListEndpoint> table{
        {"/currency/list", "currency", "currencies"},
        {"/brand/list", "brand", "brands"},
        {"/unit/list", "unit", "units"},
        {"/unit/conversions", "unit_conversion", "conversions", 1000},
        {"/subscriptions/types", "subscription_type", "data", 1000},
        {"/tax-configurations", "tax_configuration", "data", 1000},
        {"/cost-centers/list", "cost_center", "data", 1000},
        {"/category/list", "category", "categories", 1000},
        {"/contacts", "contact", "contacts"},
        {"/accounts", "account", "accounts"},
        {"/product/list", "product", "products", 200},
        {"/asset/list", "fixed_asset", "assets"},
        {"/hr/salary/list", "employee_salary", "salaries"},
        {"/hr/attendance/list", "attendance", "attendance"},
        {"/hr/payroll/list", "payroll", "payrolls"},
        {"/subscriptions", "customer_subscription", "data", 1000},
        {"/subscriptions/invoices", "subscription_invoice", "data", 1000},
        {"/order/list", "order", "orders", 200},
        {"/purchase/order/list", "purchase_order", "purchase_orders", 200},
        {"/stock-take/list", "stock_take", "stock_takes", 200},
        {"/purchase/grn/list", "goods_received_note", "data", 200},
        {"/sales-return/list", "sales_return", "sales_returns", 200},
        {"/purchase-return/list", "purchase_return", "purchase_returns", 200},
        {"/vouchers", "voucher", "vouchers", 200},
        {"/purchase/invoice/list", "purchase_invoice", "invoices", 200},
        {"/purchase/payment/list", "supplier_payment", "payments", 200},
    };
    return table;
}

constexpr int largestPage = 1000;
int pageCap = 0;

// The records a page holds: what the request asks for, within the bounds.
int pageLimit(const ApiRequest& request, int defaultLimit) {
    const int limit = std::clamp(request.queryNumber("limit", defaultLimit), 1, largestPage);
    return pageCap > 0 ? std::min(limit, pageCap) : limit;
}

QJsonArray wireList(const QList<Record>& records) {
    QJsonArray list;
    for (const Record& record : records)
        list.append(wireForm(record));
    return list;
}

ApiAnswer pagedList(const ApiRequest& request, const RecordStore& records,
                    const ListEndpoint& endpoint) {
    const int limit = pageLimit(request, endpoint.defaultLimit);
    const int page = std::max(1, request.queryNumber("offset", 1));
    const auto since = changeTimeOf(request.queryValue("updated_since"));
    const RecordStore::Page rows =
        records.page(QString::fromLatin1(endpoint.kind), since, limit, (page - 1) * limit);
    return ApiAnswer::json(
        QJsonObject{{QString::fromLatin1(endpoint.listKey), wireList(rows.records)},
                    {"total", rows.total},
                    {"page", page},
                    {"limit", limit}});
}

// The page of `list` that `limit` and `offset` (the page number) ask for,
// under `listKey`, with the list's total.
ApiAnswer pageOf(const ApiRequest& request, const QJsonArray& list, const QString& listKey,
                 int defaultLimit) {
    const int limit = pageLimit(request, defaultLimit);
    const int page = std::max(1, request.queryNumber("offset", 1));
    QJsonArray slice;
    for (qsizetype i = qsizetype(page - 1) * limit; i < list.size() && slice.size() < limit; ++i)
        slice.append(list.at(i));
    return ApiAnswer::json(
        QJsonObject{{listKey, slice}, {"total", list.size()}, {"page", page}, {"limit", limit}});
}

// The members a list may be narrowed by, as "member=id" in the query: the
// sales returns of one sale and the refunds of one sale, which a till reads
// before it takes back goods of that sale.
struct ListFilter {
    const char* kind;
    const char* member;
};

const QList<ListFilter>& listFilters() {
    static const QList<ListFilter> table{
        {"sales_return", "order_id"},
        {"order", "original_order_id"},
    };
    return table;
}

// The text an id is compared by: 5 and "5" are one record.
QString filterIdText(const QJsonValue& value) {
    if (value.isDouble())
        return QString::number(value.toInteger());
    return value.toString();
}

// The page of the records of the endpoint's kind whose member holds the id the
// query names, changed after `updated_since` when given; none when the query
// names no filter of the kind.
std::optional<ApiAnswer> filteredList(const ApiRequest& request, const RecordStore& records,
                                      const ListEndpoint& endpoint) {
    for (const ListFilter& filter : listFilters()) {
        const auto wanted = request.queryValue(QString::fromLatin1(filter.member));
        if (QLatin1String(filter.kind) != QLatin1String(endpoint.kind) || !wanted)
            continue;
        const auto since = changeTimeOf(request.queryValue("updated_since"));
        QJsonArray list;
        for (const Record& record : records.all(QString::fromLatin1(endpoint.kind)))
            if (filterIdText(record.data.value(QString::fromLatin1(filter.member))) == *wanted &&
                (!since || record.updatedAt > *since))
                list.append(wireForm(record));
        return pageOf(request, list, QString::fromLatin1(endpoint.listKey), endpoint.defaultLimit);
    }
    return std::nullopt;
}

ApiAnswer roleList(const ApiRequest& request, TenantStore& tenant) {
    QJsonArray roles;
    for (const TenantStore::Role& role : tenant.roles())
        roles.append(QJsonObject{{"id", role.id},
                                 {"name", role.name},
                                 {"modules", QJsonArray::fromStringList(role.modules)},
                                 {"status", 1}});
    return pageOf(request, roles, "role", 500);
}

// The children of one root category.
ApiAnswer subcategoryList(const ApiRequest& request, const RecordStore& records) {
    const qint64 parent = request.queryValue("category_id").value_or(QString()).toLongLong();
    QJsonArray children;
    for (const Record& record : records.all("category"))
        if (record.data.value("parent_id").toInteger() == parent && parent != 0)
            children.append(wireForm(record));
    return pageOf(request, children, "subCategories", 500);
}

// The whole chart of accounts as a tree: every account under its parent's
// "children".
ApiAnswer accountTree(const RecordStore& records) {
    const QList<Record> accounts = records.all("account");
    QSet<qint64> ids;
    for (const Record& account : accounts)
        ids.insert(account.id);
    // An account whose parent is gone is shown at the top.
    QHash<qint64, QList<Record>> childrenOf;
    for (const Record& account : accounts) {
        const qint64 parent = account.data.value("parent_id").toInteger();
        childrenOf[ids.contains(parent) ? parent : 0].append(account);
    }
    std::function<QJsonArray(qint64)> nodes = [&](qint64 parent) {
        QJsonArray list;
        for (const Record& account : childrenOf.value(parent)) {
            QJsonObject node = wireForm(account);
            const QJsonArray children = nodes(account.id);
            node.insert("children", children);
            node.insert("is_parent",
                        !children.isEmpty() || account.data.value("is_parent").toBool());
            list.append(node);
        }
        return list;
    };
    return ApiAnswer::json(QJsonObject{{"accounts", nodes(0)}});
}

// Variants changed since the given time, oldest change first, the page of
// them that `limit` and `offset` (the page number) ask for, with the
// server's time to ask from next. When the answer is cut at the limit, that
// time is the change time of the last variant sent, so the next request
// brings the rest.
ApiAnswer variantList(const ApiRequest& request, const RecordStore& records) {
    const int limit = pageLimit(request, 200);
    const int page = std::max(1, request.queryNumber("offset", 1));
    const auto since = changeTimeOf(request.queryValue("updated_since"));
    const QList<Record> variants =
        records.changedSince("product_variant", since, limit + 1, qint64(page - 1) * limit);
    const bool cut = variants.size() > limit;
    const QList<Record> sent = cut ? variants.mid(0, limit) : variants;
    const QString serverTime = cut ? sent.last().updatedAt : records.lastChangeTime();
    return ApiAnswer::json(QJsonObject{{"variants", wireList(sent)}, {"server_time", serverTime}});
}

// One record of a list's kind, asked at the list's path followed by "/" and
// its id: {"data": record}, or 404 when there is no such live record.
std::optional<ApiAnswer> singleRecord(const ApiRequest& request, const RecordStore& records) {
    for (const ListEndpoint& endpoint : listEndpoints()) {
        const QString prefix = QLatin1String(endpoint.path) + QLatin1Char('/');
        if (!request.path.startsWith(prefix))
            continue;
        bool isNumber = false;
        const qint64 id = request.path.mid(prefix.size()).toLongLong(&isNumber);
        if (!isNumber)
            continue;
        const std::optional<Record> record = records.find(QString::fromLatin1(endpoint.kind), id);
        if (!record)
            return ApiAnswer::message("Record not found", 404);
        return ApiAnswer::json(QJsonObject{{"data", wireForm(*record)}});
    }
    return std::nullopt;
}

} // namespace

std::optional<QString> changeTimeOf(const std::optional<QString>& text) {
    if (!text || text->isEmpty())
        return std::nullopt;
    QDateTime time = QDateTime::fromString(*text, Qt::ISODateWithMs);
    if (!time.isValid())
        time = QDateTime::fromString(*text, Qt::ISODate);
    if (!time.isValid())
        return std::nullopt;
    return changeTimeText(time);
}

void setListPageCap(int records) {
    pageCap = std::max(0, records);
}

std::optional<ApiAnswer> answerList(const ApiRequest& request, RecordStore& records,
                                    TenantStore& tenant) {
    if (request.method != "GET")
        return std::nullopt;
    if (request.path == QLatin1String("/role/list"))
        return roleList(request, tenant);
    if (request.path == QLatin1String("/sub/category/list"))
        return subcategoryList(request, records);
    if (request.path == QLatin1String("/accounts/tree"))
        return accountTree(records);
    if (request.path == QLatin1String("/product-variant/list"))
        return variantList(request, records);
    for (const ListEndpoint& endpoint : listEndpoints()) {
        if (request.path != QLatin1String(endpoint.path))
            continue;
        if (auto filtered = filteredList(request, records, endpoint))
            return filtered;
        return pagedList(request, records, endpoint);
    }
    return singleRecord(request, records);
}
