#include "features/purchasing/ui/screens/purchase_order_form_screen.h"

#include "core/utils/bound_task.h"
#include "core/utils/formatters.h"
#include "features/contacts/data/contact_repository.h"
#include "features/purchasing/providers/po_actions.h"
#include "features/purchasing/providers/po_items_notifier.h"
#include "features/purchasing/ui/purchasing_texts.h"
#include "features/purchasing/ui/widgets/supplier_picker_sheet.h"
#include "shared/router/router.h"
#include "shared/theme/look.h"
#include "shared/theme/shell_colors.h"
#include "shared/widgets/data_label.h"
#include "shared/widgets/l_button.h"
#include "shared/widgets/l_card.h"
#include "shared/widgets/message_bar.h"
#include "shared/widgets/screen_title.h"

#include <QCalendarWidget>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QDate firstPickableDay(2020, 1, 1);
const QDate lastPickableDay(2030, 1, 1);

QPushButton* fieldBox(const QString& name, QWidget* parent) {
    auto* box = new QPushButton(parent);
    box->setObjectName(name);
    box->setCursor(Qt::PointingHandCursor);
    look::setComponent(box, look::Component::field);
    return box;
}

QToolButton* scanButton(const QString& name, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setAutoRaise(true);
    button->setToolTip(PurchasingTexts::current().scanBarcode);
    button->setAccessibleName(PurchasingTexts::current().scanBarcode);
    look::setIcon(button, QStringLiteral("qr-scan"), look::Tone::primary);
    button->setIconSize(QSize(24, 24));
    return button;
}

QDate clampedDay(const QDate& day, const QDate& first, const QDate& last) {
    return std::clamp(day, first, std::max(first, last));
}

// One line: its product and unit, a remove button, its four figures and its
// total.
QFrame* lineCard(const PurchaseOrderItemInput& item, const QString& name, QWidget* parent,
                 std::function<void()> onRemove) {
    const PurchasingTexts& texts = PurchasingTexts::current();
    auto* card = new QFrame(parent);
    card->setObjectName(QStringLiteral("poLineCard"));
    look::setComponent(card, look::Component::card);
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(12, 10, 8, 10);
    layout->setSpacing(6);
    auto* top = new QHBoxLayout;
    auto* names = new QVBoxLayout;
    names->setSpacing(2);
    QLabel* product = dataLabel(name, card, TextRole::label);
    product->setObjectName(QStringLiteral("lineProduct"));
    product->setMinimumWidth(1);
    alignData(product, Qt::AlignLeading);
    names->addWidget(product);
    if (item.unitName) {
        QLabel* unit = dataLabel(texts.unitLine.arg(*item.unitName), card, TextRole::caption,
                                 look::Tone::primary);
        unit->setObjectName(QStringLiteral("lineUnit"));
        alignData(unit, Qt::AlignLeading);
        names->addWidget(unit);
    }
    top->addLayout(names, 1);
    auto* remove = new QToolButton(card);
    remove->setObjectName(QStringLiteral("removeLine"));
    remove->setAutoRaise(true);
    remove->setToolTip(texts.removeItem);
    remove->setAccessibleName(texts.removeItem);
    look::setIcon(remove, QStringLiteral("delete"), look::Tone::error);
    QObject::connect(remove, &QToolButton::clicked, card, std::move(onRemove));
    top->addWidget(remove, 0, Qt::AlignTop);
    layout->addLayout(top);
    auto* stats = new QGridLayout;
    stats->setHorizontalSpacing(12);
    stats->setVerticalSpacing(0);
    const QList<std::pair<QString, QString>> figures{
        {texts.quantity, shortestRealText(item.quantity)},
        {texts.price, Formatters::amount(item.unitPrice)},
        {texts.tax, Formatters::amount(item.tax)},
        {texts.discount, Formatters::amount(item.discount)}};
    for (int i = 0; i < figures.size(); ++i) {
        QLabel* caption = dataLabel(figures[i].first, card, TextRole::fine, look::Tone::muted);
        QLabel* value = dataLabel(figures[i].second, card, TextRole::caption);
        alignData(caption, Qt::AlignLeading);
        alignData(value, Qt::AlignLeading);
        stats->addWidget(caption, 0, i);
        stats->addWidget(value, 1, i);
        stats->setColumnStretch(i, 1);
    }
    layout->addLayout(stats);
    QLabel* total =
        dataLabel(texts.totalLine.arg(Formatters::amount(PoItemsNotifier::lineTotal(item))), card,
                  TextRole::label, look::Tone::primary);
    total->setObjectName(QStringLiteral("lineTotal"));
    alignData(total, Qt::AlignTrailing);
    layout->addWidget(total);
    return card;
}

void clearFormLayout(QLayout* layout) {
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget())
            widget->deleteLater();
        delete item;
    }
}

} // namespace

PurchaseOrderFormScreen::PurchaseOrderFormScreen(Services services, std::optional<QString> id,
                                                 QWidget* parent)
    : QWidget(parent)
    , m_services(std::move(services))
    , m_id(std::move(id))
    , m_date(QDateTime::currentDateTime()) {
    setObjectName(QStringLiteral("purchaseOrderFormScreen"));
    // Every opening of the form starts with no lines.
    m_items = new PoItemsNotifier(this);
    auto* layout = new QVBoxLayout(this);
    buildHeader(layout);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget(scroll);
    auto* body = new QVBoxLayout(content);
    body->setContentsMargins(0, 8, 0, 16);
    body->setSpacing(12);
    buildCards(body);
    scroll->setWidget(content);
    layout->addWidget(scroll, 1);
    connect(m_items, &PoItemsNotifier::changed, this, &PurchaseOrderFormScreen::renderLines);
    renderSupplier();
    renderDates();
    renderLines();
    if (m_id)
        load();
}

PurchaseOrderFormScreen::~PurchaseOrderFormScreen() = default;

void PurchaseOrderFormScreen::buildHeader(QVBoxLayout* layout) {
    const PurchasingTexts& texts = PurchasingTexts::current();
    auto* header = new QHBoxLayout;
    auto* title = new QLabel(m_id ? texts.editPurchaseOrder : texts.newPurchaseOrder, this);
    styleScreenTitle(title);
    header->addWidget(title, 1);
    QToolButton* scan = scanButton(QStringLiteral("scanButton"), this);
    connect(scan, &QToolButton::clicked, this, &PurchaseOrderFormScreen::scan);
    header->addWidget(scan);
    layout->addLayout(header);
}

void PurchaseOrderFormScreen::buildCards(QVBoxLayout* body) {
    const PurchasingTexts& texts = PurchasingTexts::current();
    QWidget* owner = body->parentWidget();

    auto* supplier = new QWidget(owner);
    auto* supplierLayout = new QVBoxLayout(supplier);
    supplierLayout->setContentsMargins(0, 0, 0, 0);
    supplierLayout->addWidget(
        dataLabel(texts.supplier, supplier, TextRole::caption, look::Tone::muted));
    m_supplierBox = fieldBox(QStringLiteral("supplierBox"), supplier);
    connect(m_supplierBox, &QPushButton::clicked, this, [this] {
        openSupplierPicker(this, m_services.contacts, [this](const Contact& contact) {
            setSupplier(contact.id, contact.name);
        });
    });
    supplierLayout->addWidget(m_supplierBox);
    body->addWidget(new LCard(supplier));

    auto* dates = new QWidget(owner);
    auto* datesLayout = new QGridLayout(dates);
    datesLayout->setContentsMargins(0, 0, 0, 0);
    datesLayout->addWidget(dataLabel(texts.date, dates, TextRole::caption, look::Tone::muted), 0,
                           0);
    m_dateBox = fieldBox(QStringLiteral("dateBox"), dates);
    connect(m_dateBox, &QPushButton::clicked, this, [this] { pickDay(false); });
    datesLayout->addWidget(m_dateBox, 0, 1);
    auto* rule = new QFrame(dates);
    look::setComponent(rule, look::Component::divider);
    datesLayout->addWidget(rule, 1, 0, 1, 2);
    datesLayout->addWidget(
        dataLabel(texts.expectedDeliveryDate, dates, TextRole::caption, look::Tone::muted), 2, 0);
    m_expectedBox = fieldBox(QStringLiteral("expectedDateBox"), dates);
    connect(m_expectedBox, &QPushButton::clicked, this, [this] { pickDay(true); });
    datesLayout->addWidget(m_expectedBox, 2, 1);
    datesLayout->setColumnStretch(1, 1);
    body->addWidget(new LCard(dates));

    auto* notes = new QWidget(owner);
    auto* notesLayout = new QVBoxLayout(notes);
    notesLayout->setContentsMargins(0, 0, 0, 0);
    notesLayout->addWidget(dataLabel(texts.notes, notes, TextRole::caption, look::Tone::muted));
    m_notes = new QPlainTextEdit(notes);
    m_notes->setObjectName(QStringLiteral("notesField"));
    m_notes->setTabChangesFocus(true);
    m_notes->setAccessibleName(texts.notes);
    m_notes->setFixedHeight(QFontMetrics(m_notes->font()).lineSpacing() * 3 + 16);
    notesLayout->addWidget(m_notes);
    body->addWidget(new LCard(notes));

    auto* linesHeader = new QHBoxLayout;
    m_linesTitle = dataLabel(QString(), owner, TextRole::subheading);
    m_linesTitle->setObjectName(QStringLiteral("linesTitle"));
    linesHeader->addWidget(m_linesTitle, 1);
    QToolButton* scan = scanButton(QStringLiteral("linesScanButton"), owner);
    connect(scan, &QToolButton::clicked, this, &PurchaseOrderFormScreen::scan);
    linesHeader->addWidget(scan);
    auto* add = new LButton(texts.addItem, LButtonVariant::text, owner);
    add->setObjectName(QStringLiteral("addItemButton"));
    add->setIconName(QStringLiteral("add"));
    connect(add, &QPushButton::clicked, this, [this] { addItem(); });
    linesHeader->addWidget(add);
    body->addLayout(linesHeader);
    m_lines = new QVBoxLayout;
    m_lines->setSpacing(8);
    body->addLayout(m_lines);

    auto* totals = new QWidget(owner);
    auto* totalsLayout = new QHBoxLayout(totals);
    totalsLayout->setContentsMargins(0, 0, 0, 0);
    totalsLayout->addWidget(dataLabel(texts.grandTotal, totals, TextRole::subheading), 1);
    m_total = dataLabel(QString(), totals, TextRole::figure, look::Tone::primary);
    m_total->setObjectName(QStringLiteral("grandTotal"));
    totalsLayout->addWidget(m_total);
    body->addWidget(new LCard(totals));

    m_save = new LButton(texts.save, LButtonVariant::primary, owner);
    m_save->setObjectName(QStringLiteral("saveButton"));
    m_save->setIconName(QStringLiteral("check"));
    m_save->setFullWidth(true);
    m_save->setMinimumHeight(48);
    connect(m_save, &QPushButton::clicked, this, &PurchaseOrderFormScreen::save);
    body->addWidget(m_save);
    body->addStretch(1);
}

void PurchaseOrderFormScreen::setSupplier(const QString& id, const std::optional<QString>& name) {
    m_supplierId = id;
    m_supplierName = name;
    renderSupplier();
}

void PurchaseOrderFormScreen::setOrderDate(const QDateTime& date) {
    m_date = date;
    renderDates();
}

void PurchaseOrderFormScreen::setExpectedDate(const QDateTime& date) {
    m_expected = date;
    renderDates();
}

void PurchaseOrderFormScreen::renderSupplier() {
    const bool named = m_supplierName.has_value();
    // A name keeps its own direction inside the box (U+2068 … U+2069 isolate it).
    m_supplierBox->setText(named ? QChar(0x2068) + *m_supplierName + QChar(0x2069)
                                 : PurchasingTexts::current().selectSupplier);
    look::setTone(m_supplierBox, named ? look::Tone::normal : look::Tone::faint);
}

void PurchaseOrderFormScreen::renderDates() {
    m_dateBox->setText(Formatters::date(m_date));
    m_expectedBox->setText(m_expected ? Formatters::date(*m_expected)
                                      : PurchasingTexts::current().noDate);
    look::setTone(m_expectedBox, m_expected ? look::Tone::normal : look::Tone::faint);
}

void PurchaseOrderFormScreen::renderLines() {
    const PurchasingTexts& texts = PurchasingTexts::current();
    const auto& items = m_items->items();
    m_linesTitle->setText(texts.itemsCount.arg(items.size()));
    clearFormLayout(m_lines);
    QWidget* owner = m_linesTitle->parentWidget();
    if (items.isEmpty()) {
        auto* empty = new QWidget(owner);
        empty->setObjectName(QStringLiteral("noLines"));
        auto* column = new QVBoxLayout(empty);
        auto* icon = new QLabel(empty);
        icon->setAlignment(Qt::AlignCenter);
        look::setIconPixmap(icon, QStringLiteral("cart"), look::Tone::faint, 36);
        column->addWidget(icon);
        QLabel* text = dataLabel(texts.addItem, empty, TextRole::body, look::Tone::faint);
        text->setAlignment(Qt::AlignCenter);
        column->addWidget(text);
        m_lines->addWidget(new LCard(empty));
    }
    for (int i = 0; i < items.size(); ++i)
        m_lines->addWidget(lineCard(items[i],
                                    m_productNames.value(items[i].productId, items[i].productId),
                                    owner, [this, i] { m_items->removeItem(i); }));
    m_total->setText(Formatters::amount(m_items->totalAmount()));
}

void PurchaseOrderFormScreen::load() {
    bindTask(
        this, m_services.repository.getDetail(*m_id),
        [this](const std::optional<PurchaseOrderDetail>& detail) {
            if (!detail) {
                emit loaded();
                return;
            }
            const PurchaseOrder& order = detail->order.order;
            // A supplier whose contact is gone keeps its id: the order saves with it.
            m_supplierId = order.supplierId;
            m_supplierName = detail->supplierName;
            m_date = order.date;
            m_expected = order.expectedDate;
            m_notes->setPlainText(order.notes.value_or(QString()));
            m_productNames = detail->productNames;
            QList<PurchaseOrderItemInput> lines;
            for (const PurchaseOrderItem& item : detail->order.items) {
                lines.append(PurchaseOrderItemInput{
                    .productId = item.productId,
                    .variantId = item.variantId,
                    .quantity = item.quantity,
                    .unitPrice = item.unitPrice,
                    .tax = item.tax,
                    .discount = item.discount,
                    .unitId = item.unitId,
                    .unitName = item.unitId && detail->unitNames.contains(*item.unitId)
                                    ? std::optional(detail->unitNames.value(*item.unitId))
                                    : std::nullopt,
                    .conversionFactor = item.conversionFactor});
            }
            renderSupplier();
            renderDates();
            m_items->setItems(lines);
            emit loaded();
        },
        [this](const QString& error) {
            showError(PurchasingTexts::current().errorLine.arg(error));
            emit loaded();
        });
}

PurchaseOrderFormScreen::DayChoice
PurchaseOrderFormScreen::orderDateChoice(const QDateTime& orderDate) {
    return {firstPickableDay, lastPickableDay,
            clampedDay(orderDate.date(), firstPickableDay, lastPickableDay)};
}

PurchaseOrderFormScreen::DayChoice
PurchaseOrderFormScreen::expectedDateChoice(const QDateTime& orderDate,
                                            const std::optional<QDateTime>& expected) {
    const QDate first = clampedDay(orderDate.date(), firstPickableDay, lastPickableDay);
    const QDate start = expected ? expected->date() : orderDate.addSecs(604800).date();
    return {first, lastPickableDay, clampedDay(start, first, lastPickableDay)};
}

void PurchaseOrderFormScreen::pickDay(bool expected) {
    const PurchasingTexts& texts = PurchasingTexts::current();
    const DayChoice choice =
        expected ? expectedDateChoice(m_date, m_expected) : orderDateChoice(m_date);
    auto* dialog = new QDialog(this);
    dialog->setObjectName(expected ? QStringLiteral("expectedDatePicker")
                                   : QStringLiteral("datePicker"));
    dialog->setWindowTitle(expected ? texts.expectedDeliveryDate : texts.date);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(dialog);
    layout->addWidget(dataLabel(expected ? texts.expectedDeliveryDate : texts.date, dialog,
                                TextRole::subheading));
    auto* calendar = new QCalendarWidget(dialog);
    calendar->setMinimumDate(choice.first);
    calendar->setMaximumDate(choice.last);
    calendar->setSelectedDate(choice.start);
    layout->addWidget(calendar);
    const auto take = [this, dialog, expected](QDate day) {
        const QDateTime at(day, expected ? QTime(0, 0) : m_date.time());
        if (expected)
            setExpectedDate(at);
        else
            setOrderDate(at);
        dialog->accept();
    };
    connect(calendar, &QCalendarWidget::clicked, dialog, take);
    connect(calendar, &QCalendarWidget::activated, dialog, take);
    dialog->open();
}

void PurchaseOrderFormScreen::addItem(const std::optional<Product>& preselected) {
    openPoItemSheet(this, m_services.items, preselected,
                    [this](const PurchaseOrderItemInput& line, const QString& productName) {
                        addLine(line, productName);
                    });
}

void PurchaseOrderFormScreen::addLine(const PurchaseOrderItemInput& line,
                                      const QString& productName) {
    m_productNames.insert(line.productId, productName);
    m_items->addItem(line);
}

void PurchaseOrderFormScreen::scan() {
    // A camera's code comes back through handleScannedCode; this desktop has
    // none, and the scanner screen says so.
    if (m_services.router.hasScreen(QStringLiteral("/scanner")))
        m_services.router.push(QStringLiteral("/scanner?mode=stockTake"));
}

void PurchaseOrderFormScreen::handleScannedCode(const QString& code) {
    if (code.isEmpty())
        return;
    bindTask(
        this, m_services.findByCode(code),
        [this](const std::optional<Product>& product) {
            if (!product) {
                showError(PurchasingTexts::current().productNotFound);
                return;
            }
            addItem(*product);
        },
        [this](const QString& error) {
            showError(PurchasingTexts::current().errorLine.arg(error));
        });
}

void PurchaseOrderFormScreen::showError(const QString& text) {
    MessageBar::show(this, text, 4000, ShellColors::current().error);
}

void PurchaseOrderFormScreen::save() {
    const PurchasingTexts& texts = PurchasingTexts::current();
    if (m_saving)
        return;
    if (!m_supplierId) {
        showError(texts.selectSupplier);
        return;
    }
    if (m_items->items().isEmpty()) {
        showError(texts.addItem);
        return;
    }
    m_saving = true;
    m_save->setLoading(true);
    const QString typed = m_notes->toPlainText();
    const std::optional<QString> notes = typed.isEmpty() ? std::nullopt : std::optional(typed);
    const QList<PurchaseOrderItemInput> lines = m_items->items();
    QCoro::Task<void> writing =
        m_id ? m_services.repository.update(*m_id, m_supplierId, m_date, m_expected, notes, lines)
             : withoutResult(
                   m_services.repository.create(*m_supplierId, m_date, m_expected, notes, lines));
    bindTask(this, runPoAction(std::move(writing)), [this](const PoActionOutcome& outcome) {
        const PurchasingTexts& texts = PurchasingTexts::current();
        m_saving = false;
        m_save->setLoading(false);
        switch (outcome.kind) {
        case PoActionOutcome::Kind::done:
            MessageBar::show(this, texts.saved, 4000, ShellColors::current().green.solid);
            emit savedOrder();
            if (m_services.router.stack().size() > 1)
                m_services.router.pop();
            return;
        case PoActionOutcome::Kind::refused:
            showError(outcome.message);
            return;
        case PoActionOutcome::Kind::beingSynced:
            showError(texts.beingSynced);
            return;
        case PoActionOutcome::Kind::failed:
            showError(texts.errorLine.arg(outcome.message));
            return;
        }
    });
}
