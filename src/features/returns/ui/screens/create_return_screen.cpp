#include "features/returns/ui/screens/create_return_screen.h"

#include "core/utils/bound_task.h"
#include "core/utils/clock.h"
#include "core/utils/form_text.h"
#include "core/utils/formatters.h"
#include "core/utils/log_categories.h"
#include "features/contacts/data/contact_repository.h"
#include "features/orders/data/order_repository.h"
#include "features/orders/providers/return_items_notifier.h"
#include "features/products/data/product_repository.h"
#include "features/returns/providers/return_lines.h"
#include "features/returns/ui/return_texts.h"
#include "features/returns/ui/widgets/return_picker_sheet.h"
#include "features/returns/ui/widgets/return_quantity_dialog.h"
#include "shared/router/router.h"
#include "shared/theme/look.h"
#include "shared/widgets/data_label.h"
#include "shared/widgets/l_button.h"
#include "shared/widgets/message_bar.h"
#include "shared/widgets/scroll_column.h"

#include <QButtonGroup>
#include <QCalendarWidget>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A picker's list of completed orders is at most this long.
constexpr int orderPickerLimit = 50;

QPushButton* fieldButton(const QString& name, const QString& icon, QWidget* parent) {
    auto* button = new QPushButton(parent);
    button->setObjectName(name);
    button->setMinimumHeight(44);
    button->setCursor(Qt::PointingHandCursor);
    look::setComponent(button, look::Component::field);
    look::setIcon(button, icon, look::Tone::muted);
    return button;
}

QPlainTextEdit* twoLineField(const QString& name, const QString& hint, QWidget* parent) {
    auto* field = new QPlainTextEdit(parent);
    field->setObjectName(name);
    field->setPlaceholderText(hint);
    field->setTabChangesFocus(true);
    field->setFixedHeight(QFontMetrics(field->font()).lineSpacing() * 2 + 16);
    return field;
}

// The text as typed, none when empty (blanks are kept).
std::optional<QString> typedOrNone(const QString& text) {
    return text.isEmpty() ? std::nullopt : std::optional(text);
}

QString orderReference(const Order& order) {
    return order.serverId && !order.serverId->isEmpty() ? *order.serverId : order.id.left(8);
}

// A product row of the picker: its name; its code and price (the selling
// price for a sales return, the purchase price for a purchase return); and,
// for a sales return, its stock, in red when there is none.
PickerRow returnProductRow(const Product& p, bool sales) {
    PickerRow row{.title = p.name,
                  .subtitle = p.code.value_or(QString()) + QStringLiteral(" - ") +
                              Formatters::amount(sales ? p.sellingPrice : p.purchasePrice)};
    if (sales) {
        row.trailing = QString::number(qRound64(p.quantity)) + QLatin1Char(' ') +
                       ReturnTexts::current().inStock;
        row.warn = p.quantity <= 0;
    }
    return row;
}

} // namespace

CreateReturnScreen::CreateReturnScreen(Services services, ReturnKind kind, QWidget* parent)
    : QWidget(parent)
    , m_services(services)
    , m_kind(kind)
    , m_returnDate(services.clock.now()) {
    const bool sales = kind == ReturnKind::sales;
    setObjectName(sales ? QStringLiteral("createSalesReturnScreen")
                        : QStringLiteral("createPurchaseReturnScreen"));
    const ReturnTexts& texts = ReturnTexts::current();
    auto* layout = new QVBoxLayout(this);
    QLabel* title =
        addScreenTitle(layout, this, sales ? texts.createSalesReturn : texts.createPurchaseReturn);
    title->setObjectName(QStringLiteral("screenTitle"));
    addScrollColumn(layout, this, QStringLiteral("formBody"), [&](QVBoxLayout* column) {
        column->setSpacing(8);
        buildParty(column);
        buildDate(column);
        if (sales) {
            auto* load =
                new LButton(texts.loadFromOrder, LButtonVariant::outlined, column->parentWidget());
            load->setObjectName(QStringLiteral("loadFromOrderButton"));
            load->setIconName(QStringLiteral("receipt"));
            load->setFullWidth(true);
            load->setMinimumHeight(48);
            connect(load, &QPushButton::clicked, this, &CreateReturnScreen::loadFromOrder);
            column->addWidget(load);
            buildRefundMethod(column);
        }
        buildFields(column);
        buildLines(column);
        buildActions(column);
    });
    // A purchase form always starts empty; a sales form starts with the lines
    // the order list placed just before opening it.
    if (!sales)
        m_services.items.clear();
    m_services.items.hold();
    connect(&m_services.items, &ReturnItemsNotifier::changed, this,
            &CreateReturnScreen::renderLines);
    renderParty();
    setReturnDate(m_returnDate);
    renderLines();
}

CreateReturnScreen::~CreateReturnScreen() {
    // The lines go with the last form open on them: the next one opened from
    // a list starts empty.
    disconnect(&m_services.items, nullptr, this, nullptr);
    m_services.items.release();
}

QLabel* CreateReturnScreen::sectionLabel(const QString& text) {
    auto* label = new QLabel(text, this);
    label->setTextFormat(Qt::PlainText);
    look::setTextRole(label, TextRole::label);
    return label;
}

void CreateReturnScreen::buildParty(QVBoxLayout* column) {
    const ReturnTexts& texts = ReturnTexts::current();
    column->addWidget(sectionLabel(m_kind == ReturnKind::sales ? texts.customer : texts.supplier));
    m_partyField = fieldButton(QStringLiteral("partyField"), QStringLiteral("chevron-down"), this);
    m_partyField->setLayoutDirection(layoutDirection() == Qt::RightToLeft ? Qt::LeftToRight
                                                                          : Qt::RightToLeft);
    connect(m_partyField, &QPushButton::clicked, this, &CreateReturnScreen::pickContact);
    column->addWidget(m_partyField);
}

void CreateReturnScreen::buildDate(QVBoxLayout* column) {
    column->addWidget(sectionLabel(ReturnTexts::current().returnDate));
    m_dateField = fieldButton(QStringLiteral("dateField"), QStringLiteral("calendar"), this);
    connect(m_dateField, &QPushButton::clicked, this, &CreateReturnScreen::pickDate);
    column->addWidget(m_dateField);
}

void CreateReturnScreen::buildRefundMethod(QVBoxLayout* column) {
    const ReturnTexts& texts = ReturnTexts::current();
    column->addWidget(sectionLabel(texts.refundMethod));
    auto* row = new QHBoxLayout;
    row->setSpacing(0);
    m_refundGroup = new QButtonGroup(this);
    m_refundGroup->setExclusive(true);
    const QList<std::pair<QString, QString>> methods{
        {QStringLiteral("cash"), texts.cash},
        {QStringLiteral("bank"), texts.bank},
        {QStringLiteral("receivable"), texts.receivable}};
    for (const auto& [value, label] : methods) {
        auto* segment = new QPushButton(label, this);
        segment->setObjectName(value + QStringLiteral("Segment"));
        segment->setCheckable(true);
        segment->setChecked(value == m_refundMethod);
        segment->setCursor(Qt::PointingHandCursor);
        look::setComponent(segment, look::Component::segment);
        m_refundGroup->addButton(segment);
        row->addWidget(segment, 1);
        connect(segment, &QPushButton::clicked, this, [this, value] { m_refundMethod = value; });
    }
    column->addLayout(row);
}

void CreateReturnScreen::buildFields(QVBoxLayout* column) {
    const ReturnTexts& texts = ReturnTexts::current();
    column->addWidget(sectionLabel(texts.reason));
    m_reason = twoLineField(QStringLiteral("reasonField"), texts.reason, this);
    column->addWidget(m_reason);
    column->addWidget(sectionLabel(texts.notes));
    m_notes = twoLineField(QStringLiteral("notesField"), texts.notes, this);
    column->addWidget(m_notes);
}

void CreateReturnScreen::buildLines(QVBoxLayout* column) {
    const ReturnTexts& texts = ReturnTexts::current();
    auto* heading = new QHBoxLayout;
    auto* title = new QLabel(texts.returnItems, this);
    title->setTextFormat(Qt::PlainText);
    look::setTextRole(title, TextRole::subheading);
    heading->addWidget(title, 1);
    auto* add = new LButton(texts.addItem, LButtonVariant::text, this);
    add->setObjectName(QStringLiteral("addItemButton"));
    add->setIconName(QStringLiteral("add"));
    connect(add, &QPushButton::clicked, this, &CreateReturnScreen::addItem);
    heading->addWidget(add);
    column->addLayout(heading);
    auto* lines = new QWidget(this);
    lines->setObjectName(QStringLiteral("returnLines"));
    m_lines = new QVBoxLayout(lines);
    m_lines->setContentsMargins(0, 0, 0, 0);
    m_lines->setSpacing(8);
    column->addWidget(lines);
    auto* totalCard = new QFrame(this);
    totalCard->setObjectName(QStringLiteral("totalCard"));
    look::setComponent(totalCard, look::Component::band);
    auto* totalRow = new QHBoxLayout(totalCard);
    totalRow->setContentsMargins(16, 14, 16, 14);
    auto* caption = new QLabel(texts.returnTotal, totalCard);
    caption->setTextFormat(Qt::PlainText);
    look::setTextRole(caption, TextRole::label);
    totalRow->addWidget(caption, 1);
    m_total = new QLabel(totalCard);
    m_total->setObjectName(QStringLiteral("returnTotal"));
    m_total->setTextFormat(Qt::PlainText);
    look::setTextRole(m_total, TextRole::figureLarge);
    look::setTone(m_total, look::Tone::primary);
    totalRow->addWidget(m_total);
    column->addWidget(totalCard);
}

void CreateReturnScreen::buildActions(QVBoxLayout* column) {
    const ReturnTexts& texts = ReturnTexts::current();
    m_save = new LButton(texts.save, LButtonVariant::primary, this);
    m_save->setObjectName(QStringLiteral("saveButton"));
    m_save->setIconName(QStringLiteral("check"));
    m_save->setFullWidth(true);
    connect(m_save, &QPushButton::clicked, this, &CreateReturnScreen::save);
    column->addWidget(m_save);
    m_approve = new LButton(texts.approveReturn, LButtonVariant::outlined, this);
    m_approve->setObjectName(QStringLiteral("approveButton"));
    m_approve->setFullWidth(true);
    connect(m_approve, &QPushButton::clicked, this, &CreateReturnScreen::saveAndApprove);
    column->addWidget(m_approve);
}

void CreateReturnScreen::renderParty() {
    const ReturnTexts& texts = ReturnTexts::current();
    const bool chosen = m_contactName.has_value();
    m_partyField->setText(
        chosen ? *m_contactName
               : (m_kind == ReturnKind::sales ? texts.selectCustomer : texts.selectSupplier));
    look::setTone(m_partyField, chosen ? look::Tone::normal : look::Tone::muted);
}

void CreateReturnScreen::setReturnDate(const QDateTime& date) {
    m_returnDate = date;
    m_dateField->setText(Formatters::date(date));
}

void CreateReturnScreen::renderLines() {
    const ReturnTexts& texts = ReturnTexts::current();
    while (QLayoutItem* item = m_lines->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    const QList<ReturnItemInput>& items = m_services.items.items();
    QWidget* host = m_lines->parentWidget();
    if (items.isEmpty()) {
        auto* empty = new QLabel(texts.addItem, host);
        empty->setObjectName(QStringLiteral("noLines"));
        empty->setTextFormat(Qt::PlainText);
        empty->setAlignment(Qt::AlignCenter);
        empty->setMinimumHeight(56);
        look::setComponent(empty, look::Component::card);
        look::setTone(empty, look::Tone::muted);
        m_lines->addWidget(empty);
    }
    for (int i = 0; i < items.size(); ++i) {
        const ReturnItemInput& line = items[i];
        auto* card = new QFrame(host);
        card->setObjectName(QStringLiteral("returnLine"));
        look::setComponent(card, look::Component::card);
        auto* row = new QHBoxLayout(card);
        row->setContentsMargins(14, 10, 8, 10);
        auto* texts2 = new QVBoxLayout;
        auto* name = new QLabel(line.productName, card);
        name->setObjectName(QStringLiteral("lineName"));
        name->setTextFormat(Qt::PlainText);
        look::setTextRole(name, TextRole::body);
        auto* detail = new QLabel(returnLineDetail(line), card);
        detail->setObjectName(QStringLiteral("lineDetail"));
        detail->setTextFormat(Qt::PlainText);
        look::setText(detail, TextRole::caption, look::Tone::muted);
        alignToReadingStart(name);
        alignToReadingStart(detail);
        texts2->addWidget(name);
        texts2->addWidget(detail);
        row->addLayout(texts2, 1);
        auto* total = new QLabel(Formatters::amount(returnLineTotal(line)), card);
        total->setObjectName(QStringLiteral("lineTotal"));
        total->setTextFormat(Qt::PlainText);
        look::setTextRole(total, TextRole::label);
        row->addWidget(total);
        auto* remove = new QToolButton(card);
        remove->setObjectName(QStringLiteral("removeLine"));
        remove->setToolTip(texts.removeItem);
        remove->setAutoRaise(true);
        look::setIcon(remove, QStringLiteral("delete"), look::Tone::error);
        connect(remove, &QToolButton::clicked, this, [this, i] { m_services.items.removeItem(i); });
        row->addWidget(remove);
        m_lines->addWidget(card);
    }
    m_total->setText(Formatters::amount(returnTotalOf(items)));
    renderButtons();
}

void CreateReturnScreen::renderButtons() {
    const bool any = !m_services.items.items().isEmpty();
    m_save->setLoading(m_saving);
    m_save->setEnabled(any && !m_saving);
    m_approve->setEnabled(any && !m_saving);
}

void CreateReturnScreen::pickDate() {
    auto* dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("returnDatePicker"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(dialog);
    auto* calendar = new QCalendarWidget(dialog);
    calendar->setMinimumDate(QDate(2020, 1, 1));
    calendar->setMaximumDate(m_services.clock.today());
    calendar->setSelectedDate(m_returnDate.date());
    layout->addWidget(calendar);
    const auto choose = [this, dialog](QDate day) {
        setReturnDate(QDateTime(day, QTime(0, 0)));
        dialog->accept();
    };
    connect(calendar, &QCalendarWidget::clicked, dialog, choose);
    connect(calendar, &QCalendarWidget::activated, dialog, choose);
    dialog->open();
}

void CreateReturnScreen::pickContact() {
    const bool sales = m_kind == ReturnKind::sales;
    bindTask(
        this, m_services.repository.partiesOf(m_kind),
        [this, sales](const QList<Contact>& contacts) {
            const ReturnTexts& texts = ReturnTexts::current();
            ReturnPickerSheet* sheet =
                ReturnPickerSheet::open(this, QStringLiteral("contactPicker"),
                                        sales ? texts.selectCustomer : texts.selectSupplier,
                                        sales ? texts.noCustomers : texts.noSuppliers, false, 0.85);
            m_picker = sheet;
            QList<PickerRow> rows;
            for (const Contact& c : contacts)
                rows.append({.title = c.name, .subtitle = c.phone.value_or(QString())});
            sheet->setRows(rows);
            connect(sheet, &ReturnPickerSheet::picked, this, [this, contacts](int row) {
                m_contactId = contacts[row].id;
                m_contactName = contacts[row].name;
                renderParty();
            });
            connect(sheet, &ReturnPickerSheet::closed, this, [this] { m_picker = nullptr; });
        },
        [this](const QString& error) {
            qCWarning(lcUi).noquote() << "CreateReturnScreen: contacts failed:" << error;
            MessageBar::show(this, error);
        });
}

void CreateReturnScreen::addItem() {
    const ReturnTexts& texts = ReturnTexts::current();
    ReturnPickerSheet* sheet = ReturnPickerSheet::open(this, QStringLiteral("productPicker"),
                                                       texts.addItem, texts.noProducts, true, 0.7);
    m_picker = sheet;
    m_pickerProducts.clear();
    connect(sheet, &ReturnPickerSheet::searched, this,
            [this](const QString& text) { loadProducts(text, 0); });
    connect(sheet, &ReturnPickerSheet::nearEnd, this, [this] {
        if (!m_productsExhausted && !m_productsLoading)
            loadProducts(m_productSearch, m_pickerProducts.size());
    });
    connect(sheet, &ReturnPickerSheet::picked, this, [this](int row) {
        const Product product = m_pickerProducts[row];
        const bool sales = m_kind == ReturnKind::sales;
        showReturnQuantityDialog(
            this, product.name, sales ? product.sellingPrice : product.purchasePrice,
            [this, product, sales](double quantity, double price) {
                m_services.items.addItem(
                    {.productId = product.id,
                     .productName = product.name,
                     .quantity = quantity,
                     .unitPrice = price,
                     .purchasePrice = product.purchasePrice,
                     .tax = sales ? returnLineTax(quantity, price, product.tax) : 0.0});
            });
    });
    connect(sheet, &ReturnPickerSheet::closed, this, [this] {
        m_picker = nullptr;
        ++m_productGeneration;
    });
    loadProducts(QString(), 0);
}

void CreateReturnScreen::loadProducts(const QString& search, qint64 offset) {
    const int generation = ++m_productGeneration;
    m_productSearch = search;
    m_productsLoading = true;
    ProductPageQuery query{.offset = offset};
    if (!search.isEmpty())
        query.search = search;
    bindTask(
        this, m_services.products.getPage(query),
        [this, generation, offset](const QList<Product>& page) {
            if (generation != m_productGeneration || !m_picker)
                return;
            m_productsLoading = false;
            m_productsExhausted = page.size() < ProductRepository::pageSize;
            if (offset == 0)
                m_pickerProducts.clear();
            m_pickerProducts += page;
            QList<PickerRow> rows;
            for (const Product& p : page)
                rows.append(returnProductRow(p, m_kind == ReturnKind::sales));
            if (offset == 0)
                m_picker->setRows(rows);
            else
                m_picker->appendRows(rows);
        },
        [this, generation](const QString& error) {
            if (generation != m_productGeneration)
                return;
            m_productsLoading = false;
            qCWarning(lcUi).noquote() << "CreateReturnScreen: products failed:" << error;
        });
}

void CreateReturnScreen::loadFromOrder() {
    bindTask(
        this, m_services.repository.completedOrders(orderPickerLimit),
        [this](const QList<Order>& orders) {
            const ReturnTexts& texts = ReturnTexts::current();
            if (orders.isEmpty()) {
                MessageBar::show(this, texts.noData);
                return;
            }
            m_pickerOrders = orders;
            ReturnPickerSheet* sheet = ReturnPickerSheet::open(
                this, QStringLiteral("orderPicker"), texts.loadFromOrder, texts.noData, true, 0.7);
            m_picker = sheet;
            const auto fill = [this, sheet](const QString& search) {
                QList<PickerRow> rows;
                QList<Order> shown;
                for (const Order& o : std::as_const(m_pickerOrders)) {
                    if (!orderMatches(o, search))
                        continue;
                    shown.append(o);
                    rows.append({.title = ReturnTexts::current().orders + QStringLiteral(" #") +
                                          orderReference(o),
                                 .subtitle = Formatters::amount(o.orderAmount) +
                                             QStringLiteral(" - ") +
                                             Formatters::date(o.createdAt)});
                }
                m_pickerShownOrders = shown;
                sheet->setRows(rows);
            };
            fill(QString());
            connect(sheet, &ReturnPickerSheet::searched, this, fill);
            connect(sheet, &ReturnPickerSheet::picked, this,
                    [this](int row) { chooseOrder(m_pickerShownOrders[row]); });
            connect(sheet, &ReturnPickerSheet::closed, this, [this] { m_picker = nullptr; });
        },
        [this](const QString& error) {
            qCWarning(lcUi).noquote() << "CreateReturnScreen: orders failed:" << error;
            MessageBar::show(this, error);
        });
}

void CreateReturnScreen::chooseOrder(const Order& order) {
    bindTask(
        this, m_services.orders.getOrderItems(order.id),
        [this, order](const QList<OrderItem>& lines) {
            m_services.items.replaceAll(returnLinesFromOrder(lines));
            if (!order.customerId)
                return;
            bindTask(
                this, m_services.contacts.getById(*order.customerId),
                [this](const std::optional<Contact>& contact) {
                    if (!contact)
                        return;
                    m_contactId = contact->id;
                    m_contactName = contact->name;
                    renderParty();
                },
                [](const QString&) {});
        },
        [this](const QString& error) {
            qCWarning(lcUi).noquote() << "CreateReturnScreen: order lines failed:" << error;
            MessageBar::show(this, error);
        });
}

void CreateReturnScreen::save() {
    run(false);
}

void CreateReturnScreen::saveAndApprove() {
    run(true);
}

void CreateReturnScreen::run(bool approve) {
    if (m_saving)
        return;
    m_saving = true;
    renderButtons();
    const QList<ReturnItemInput> items = m_services.items.items();
    const std::optional<QString> reason = typedOrNone(m_reason->toPlainText());
    const std::optional<QString> notes = typedOrNone(m_notes->toPlainText());
    const auto failed = [this](const QString& error) {
        m_saving = false;
        renderButtons();
        MessageBar::show(this, error);
    };
    const auto approveIt = [this, failed](const QString& id) {
        m_unapproved = id;
        auto approving = m_kind == ReturnKind::sales
                             ? m_services.repository.approveSalesReturn(id)
                             : m_services.repository.approvePurchaseReturn(id);
        bindTask(
            this, std::move(approving),
            [this] {
                m_unapproved.reset();
                settle(ReturnTexts::current().returnApproved);
            },
            failed);
    };
    // A return stored by an earlier press whose approval failed is approved,
    // not stored again.
    if (approve && m_unapproved) {
        approveIt(*m_unapproved);
        return;
    }
    auto creating = m_kind == ReturnKind::sales
                        ? m_services.repository.createSalesReturn(m_contactId, items, notes, reason,
                                                                  m_refundMethod, m_returnDate)
                        : m_services.repository.createPurchaseReturn(m_contactId, items, notes,
                                                                     reason, m_returnDate);
    bindTask(
        this, std::move(creating),
        [this, approve, approveIt](const QString& id) {
            if (approve)
                approveIt(id);
            else
                settle(ReturnTexts::current().returnCreated);
        },
        failed);
}

void CreateReturnScreen::settle(const QString& message) {
    m_saving = false;
    renderButtons();
    MessageBar::show(this, message);
    m_services.router.pop();
}
