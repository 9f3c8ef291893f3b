/*
 * Builds the form in which a return is entered and keeps it in step with the ReturnDraft behind
 * it. Input goes to the draft or its line holder, whose changed signals lead back to
 * renderHeader() and renderLines(), so the widgets follow the draft. Contacts, products and orders
 * are loaded as tasks and shown in a sheet kept in m_picker; generation counters drop answers to
 * product and order searches that come too late. Both save buttons end in submit(), and settle()
 * leaves the page when the save is done. The constructor opens the draft and the destructor closes
 * it.
 */
#include "features/returns/ui/screens/create_return_screen.h"

#include "core/data/action_outcome.h"
#include "core/data/document_numbers.h"
#include "core/l10n/reading_name.h"
#include "core/utils/bound_task.h"
#include "core/utils/clock.h"
#include "core/utils/formatters.h"
#include "core/utils/log_categories.h"
#include "features/contacts/data/contact_repository.h"
#include "features/orders/data/order_repository.h"
#include "features/orders/providers/return_items_notifier.h"
#include "features/products/data/product_repository.h"
#include "features/returns/data/return_texts.h"
#include "features/returns/providers/return_draft.h"
#include "features/returns/providers/return_lines.h"
#include "features/returns/ui/widgets/return_line_rows.h"
#include "features/returns/ui/widgets/return_picker_sheet.h"
#include "features/returns/ui/widgets/return_quantity_dialog.h"
#include "shared/router/router.h"
#include "shared/theme/look.h"
#include "shared/widgets/data_label.h"
#include "shared/widgets/document_lines.h"
#include "shared/widgets/l_button.h"
#include "shared/widgets/message_bar.h"
#include "shared/widgets/scroll_column.h"

#include <QButtonGroup>
#include <QCalendarWidget>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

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

QPlainTextEdit* twoLineField(const QString& name, const QString& hint,
                             const std::optional<QString>& text, QWidget* parent) {
    auto* field = new QPlainTextEdit(parent);
    field->setObjectName(name);
    field->setPlaceholderText(hint);
    field->setTabChangesFocus(true);
    // Room for two text lines and 16 pixels more: a line spacing of 18 gives 52.
    field->setFixedHeight(QFontMetrics(field->font()).lineSpacing() * 2 + 16);
    // The text is set before the caller connects textChanged, so filling the field does not write
    // back to the draft.
    field->setPlainText(text.value_or(QString()));
    return field;
}

// A product row of the picker: its name; its code and the price its line
// starts at; and, for a sales return, its stock, in red when there is none.
PickerRow returnProductRow(const Product& p, ReturnKind kind) {
    PickerRow row{.title = p.name,
                  .subtitle = p.code.value_or(QString()) + QStringLiteral(" - ") +
                              Formatters::amount(ReturnDraft::startingPrice(kind, p))};
    if (kind == ReturnKind::sales) {
        // Stock is shown as a whole number, 2.6 as 3, while the warning below tests the exact
        // quantity.
        row.trailing = QString::number(qRound64(p.quantity)) + QLatin1Char(' ') +
                       ReturnTexts::current().inStock;
        row.warn = p.quantity <= 0;
    }
    return row;
}

} // namespace

// The draft is opened before any field is built, because buildRefundMethod() and buildFields()
// take their first values from it. Its signals are connected once the widgets they render exist,
// and the two renders at the end show the state that was reached before that.
CreateReturnScreen::CreateReturnScreen(Services services, QWidget* parent)
    : QWidget(parent)
    , m_services(services) {
    ReturnDraft& draft = m_services.draft;
    const bool sales = draft.kind() == ReturnKind::sales;
    setObjectName(sales ? QStringLiteral("createSalesReturnScreen")
                        : QStringLiteral("createPurchaseReturnScreen"));
    // The first form opened on the draft starts it afresh; one built again
    // beside it (in another language) shows what was entered.
    draft.open();
    const ReturnTexts& texts = ReturnTexts::current();
    auto* layout = new QVBoxLayout(this);
    QLabel* title =
        addScreenTitle(layout, this, sales ? texts.createSalesReturn : texts.createPurchaseReturn);
    title->setObjectName(QStringLiteral("screenTitle"));
    addScrollColumn(layout, this, QStringLiteral("formBody"), [&](QVBoxLayout* column) {
        column->setSpacing(8);
        buildParty(column);
        buildDate(column);
        // A purchase return gets no refund buttons, so m_refundGroup stays null there and
        // renderHeader() has to test it.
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
    connect(&draft.lines(), &ReturnItemsNotifier::changed, this, &CreateReturnScreen::renderLines);
    connect(&draft, &ReturnDraft::changed, this, &CreateReturnScreen::renderHeader);
    connect(&draft, &ReturnDraft::submitted, this, &CreateReturnScreen::settle);
    renderHeader();
    renderLines();
}

CreateReturnScreen::~CreateReturnScreen() {
    // The lines go with the last form open on them: the next one opened from
    // a list starts empty.
    disconnect(&m_services.draft.lines(), nullptr, this, nullptr);
    disconnect(&m_services.draft, nullptr, this, nullptr);
    // Closing may empty the lines and announce it; with both connections cut first, no render runs
    // on a screen that is being destroyed.
    m_services.draft.close();
}

bool CreateReturnScreen::isSaving() const {
    return m_services.draft.isSaving();
}

QLabel* CreateReturnScreen::sectionLabel(const QString& text) {
    auto* label = new QLabel(text, this);
    label->setTextFormat(Qt::PlainText);
    look::setTextRole(label, TextRole::label);
    return label;
}

void CreateReturnScreen::buildParty(QVBoxLayout* column) {
    const ReturnTexts& texts = ReturnTexts::current();
    column->addWidget(sectionLabel(m_services.draft.kind() == ReturnKind::sales ? texts.customer
                                                                                : texts.supplier));
    m_partyField = fieldButton(QStringLiteral("partyField"), QStringLiteral("chevron-down"), this);
    // A button draws its icon before its text in its own direction, so the reversed direction puts
    // the chevron at the far end of the field.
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
    for (const QString value :
         {QStringLiteral("cash"), QStringLiteral("bank"), QStringLiteral("receivable")}) {
        auto* segment = new QPushButton(texts.refundMethodLabel(value), this);
        // renderHeader() finds the chosen segment by this name, so "bank" has to give
        // "bankSegment" in both places.
        segment->setObjectName(value + QStringLiteral("Segment"));
        segment->setCheckable(true);
        segment->setChecked(value == m_services.draft.refundMethod());
        segment->setCursor(Qt::PointingHandCursor);
        look::setComponent(segment, look::Component::segment);
        m_refundGroup->addButton(segment);
        row->addWidget(segment, 1);
        // setChecked() does not send clicked, so renderHeader() can check a segment without
        // setting the method again. The handler holds its own copy of `value`, as the loop's
        // variable is gone by then.
        connect(segment, &QPushButton::clicked, this,
                [this, value] { m_services.draft.setRefundMethod(value); });
    }
    column->addLayout(row);
}

void CreateReturnScreen::buildFields(QVBoxLayout* column) {
    const ReturnTexts& texts = ReturnTexts::current();
    ReturnDraft& draft = m_services.draft;
    column->addWidget(sectionLabel(texts.reason));
    m_reason = twoLineField(QStringLiteral("reasonField"), texts.reason, draft.reason(), this);
    // The draft does not announce the reason or the notes, so typing causes no render.
    connect(m_reason, &QPlainTextEdit::textChanged, this,
            [this] { m_services.draft.setReason(m_reason->toPlainText()); });
    column->addWidget(m_reason);
    column->addWidget(sectionLabel(texts.notes));
    m_notes = twoLineField(QStringLiteral("notesField"), texts.notes, draft.notes(), this);
    connect(m_notes, &QPlainTextEdit::textChanged, this,
            [this] { m_services.draft.setNotes(m_notes->toPlainText()); });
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

    m_noLines = new QLabel(texts.addItem, this);
    m_noLines->setObjectName(QStringLiteral("noLines"));
    m_noLines->setTextFormat(Qt::PlainText);
    m_noLines->setAlignment(Qt::AlignCenter);
    m_noLines->setMinimumHeight(56);
    look::setComponent(m_noLines, look::Component::card);
    look::setTone(m_noLines, look::Tone::muted);
    column->addWidget(m_noLines);
    m_lineRows = new DocumentLinesModel(this);
    m_lineView = new DocumentLinesView(m_lineRows, this);
    m_lineView->setObjectName(QStringLiteral("returnLines"));
    auto* lineDelegate = new RemovableLineDelegate;
    m_lineView->setLineDelegate(lineDelegate);
    connect(lineDelegate, &RemovableLineDelegate::removeRequested, this, [this](int row) {
        // Raised before the removal, because the click reported after it would otherwise open the
        // quantity dialog for whatever line then stands at that row.
        m_lineRemoved = true;
        m_services.draft.lines().removeItem(row);
    });
    // A line loaded from a sale takes another quantity, up to what is left.
    // The view reports the click on a remove button as a click on its line
    // too, after the removal.
    connect(m_lineView, &QListView::clicked, this, [this](const QModelIndex& index) {
        // Reading the flag also lowers it, so one removal swallows one click and the next click
        // opens the dialog.
        if (!std::exchange(m_lineRemoved, false))
            changeQuantity(index.row());
    });
    column->addWidget(m_lineView);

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

// Neither button decides for itself whether it may be pressed: renderHeader() enables both from
// canSave(), and submit() ignores a press while a save runs.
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

// Runs on the draft's signal and at the end of renderLines(), since canSave() depends on the lines
// too. It reads the whole header anew and relies on nothing from the render before.
void CreateReturnScreen::renderHeader() {
    const ReturnTexts& texts = ReturnTexts::current();
    const ReturnDraft& draft = m_services.draft;
    const std::optional<QString>& name = draft.partyName();
    m_partyField->setText(
        name ? *name
             : (draft.kind() == ReturnKind::sales ? texts.selectCustomer : texts.selectSupplier));
    look::setTone(m_partyField, name ? look::Tone::normal : look::Tone::muted);
    m_dateField->setText(Formatters::date(draft.returnDate()));
    // The group is exclusive: Qt ignores unchecking the checked segment, and checking the new one
    // releases it, so the order of the loop does not matter.
    if (m_refundGroup)
        for (QAbstractButton* segment : m_refundGroup->buttons())
            segment->setChecked(segment->objectName() == draft.refundMethod() + "Segment");
    // Save shows the progress for both kinds of press; Approve Return is just switched off
    // meanwhile.
    m_save->setLoading(draft.isSaving());
    m_save->setEnabled(draft.canSave());
    m_approve->setEnabled(draft.canSave());
}

void CreateReturnScreen::renderLines() {
    const ReturnItemsNotifier& lines = m_services.draft.lines();
    const QList<ReturnItemInput>& items = lines.items();
    m_lineRows->setLines(returnLineRows(items));
    // Opened from a sale with every line back already, the form says so.
    const ReturnTexts& texts = ReturnTexts::current();
    m_noLines->setText(items.isEmpty() && lines.loadedSale() ? texts.nothingLeftToReturn
                                                             : texts.addItem);
    m_noLines->setVisible(items.isEmpty());
    m_lineView->setVisible(!items.isEmpty());
    m_total->setText(Formatters::amount(m_services.draft.total()));
    // The first line added or the last one removed changes whether the return can be saved.
    renderHeader();
}

void CreateReturnScreen::pickDate() {
    auto* dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("returnDatePicker"));
    // The dialog is shown without blocking this method, so it has to free itself once closed.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(dialog);
    auto* calendar = new QCalendarWidget(dialog);
    // Days from 1 January 2020 up to the clock's today can be chosen, so a return is not dated
    // ahead.
    calendar->setMinimumDate(QDate(2020, 1, 1));
    calendar->setMaximumDate(m_services.clock.today());
    calendar->setSelectedDate(m_services.draft.returnDate().date());
    layout->addWidget(calendar);
    const auto choose = [this, dialog](QDate day) {
        // A chosen day is stored as its midnight, while an untouched date keeps the moment the
        // draft was started afresh.
        m_services.draft.setReturnDate(QDateTime(day, QTime(0, 0)));
        dialog->accept();
    };
    connect(calendar, &QCalendarWidget::clicked, dialog, choose);
    connect(calendar, &QCalendarWidget::activated, dialog, choose);
    dialog->open();
}

// The sheet opens once the contacts have arrived, so a failure shows its message and no empty
// sheet.
void CreateReturnScreen::pickContact() {
    const ReturnKind kind = m_services.draft.kind();
    const bool sales = kind == ReturnKind::sales;
    bindTask(
        this, m_services.repository.partiesOf(kind),
        [this, sales](const QList<Contact>& contacts) {
            const ReturnTexts& texts = ReturnTexts::current();
            ReturnPickerSheet* sheet =
                ReturnPickerSheet::open(this, QStringLiteral("contactPicker"),
                                        sales ? texts.selectCustomer : texts.selectSupplier,
                                        sales ? texts.noCustomers : texts.noSuppliers, false, 0.85);
            m_picker = sheet;
            QList<PickerRow> rows;
            // Rows follow the order of `contacts`, because the picked row is used as an index into
            // the copy that the handler keeps.
            for (const Contact& c : contacts)
                rows.append({.title = readingName(c), .subtitle = c.phone.value_or(QString())});
            sheet->setRows(rows);
            connect(sheet, &ReturnPickerSheet::picked, this, [this, contacts](int row) {
                // The row shows the reading name, but the draft takes the contact's `name` field.
                m_services.draft.setParty(contacts[row].id, contacts[row].name);
            });
            // The sheet must not be reached through m_picker once it is closed.
            connect(sheet, &ReturnPickerSheet::closed, this, [this] { m_picker = nullptr; });
        },
        [this](const QString& error) {
            qCWarning(lcUi).noquote() << "CreateReturnScreen: contacts failed:" << error;
            MessageBar::show(this, error);
        });
}

// Opens the product sheet and fills it page by page. The sheet's signals drive the rest: a search
// starts again at offset 0, nearing the end asks for the next page, and a pick leads to the
// quantity dialog, from which the line is added.
void CreateReturnScreen::addItem() {
    const ReturnTexts& texts = ReturnTexts::current();
    ReturnPickerSheet* sheet = ReturnPickerSheet::open(this, QStringLiteral("productPicker"),
                                                       texts.addItem, texts.noProducts, true, 0.7);
    m_picker = sheet;
    m_pickerProducts.clear();
    connect(sheet, &ReturnPickerSheet::searched, this,
            [this](const QString& text) { loadProducts(text, 0); });
    connect(sheet, &ReturnPickerSheet::nearEnd, this, [this] {
        // Without these tests the sheet could ask for the same page twice, or go on asking after
        // the last page.
        if (!m_productsExhausted && !m_productsLoading)
            loadProducts(m_productSearch, m_pickerProducts.size());
    });
    connect(sheet, &ReturnPickerSheet::picked, this, [this](int row) {
        // Copied, since the list of products can be replaced while the quantity dialog is open.
        const Product product = m_pickerProducts[row];
        const ReturnKind kind = m_services.draft.kind();
        // A sale's return takes its goods back as the sale sold them, no more
        // than it has left of them.
        if (m_services.draft.saleId()) {
            const ReturnDraft::SaleLineOffer offer =
                m_services.draft.saleLineFor(product.id, product.name);
            // Goods the sale cannot take back add nothing; the user is told why.
            if (!offer.line) {
                MessageBar::show(this, offer.refusal);
                return;
            }
            const ReturnItemInput line = *offer.line;
            // The dialog's price is dropped, because the goods come back at the price on the
            // sale's line.
            showReturnQuantityDialog(
                this, line.productName, line.unitPrice,
                [this, line](double quantity, double) {
                    m_services.draft.addSaleLine(line, quantity);
                },
                ReturnQuantityEdit{.quantity = line.quantity, .most = line.most.value_or(0.0)});
            // Ends here, so a sale's return does not reach the freely priced line below.
            return;
        }
        // Without a sale the price given in the dialog counts, starting from the product's own,
        // and no limit is passed.
        showReturnQuantityDialog(this, product.name, ReturnDraft::startingPrice(kind, product),
                                 [this, product, kind](double quantity, double price) {
                                     m_services.draft.lines().addItem(
                                         ReturnDraft::lineOf(kind, product, quantity, price));
                                 });
    });
    connect(sheet, &ReturnPickerSheet::closed, this, [this] {
        m_picker = nullptr;
        // Pages still under way belong to the closed sheet; raising the number makes their answers
        // outdated.
        ++m_productGeneration;
    });
    loadProducts(QString(), 0);
}

void CreateReturnScreen::loadProducts(const QString& search, qint64 offset) {
    // The latest request wins: if requests 4 and 5 are out, the answer to 4 no longer matches and
    // is dropped, whichever comes first.
    const int generation = ++m_productGeneration;
    // Kept so that the next page continues the same search.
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
            // Lowered after the test: an outdated answer must not clear the flag while a newer
            // request is still out.
            m_productsLoading = false;
            // A page shorter than pageSize is the last. When the last page is exactly full, one
            // more request brings an empty page and settles it.
            m_productsExhausted = page.size() < ProductRepository::pageSize;
            // The products and the sheet's rows must be replaced or extended together, because a
            // picked row is an index into m_pickerProducts.
            if (offset == 0)
                m_pickerProducts.clear();
            m_pickerProducts += page;
            QList<PickerRow> rows;
            for (const Product& p : page)
                rows.append(returnProductRow(p, m_services.draft.kind()));
            if (offset == 0)
                m_picker->setRows(rows);
            else
                m_picker->appendRows(rows);
        },
        [this, generation](const QString& error) {
            if (generation != m_productGeneration)
                return;
            // The rows stay and the flag falls, so nearing the end again can repeat the request.
            m_productsLoading = false;
            qCWarning(lcUi).noquote() << "CreateReturnScreen: products failed:" << error;
        });
}

// The orders are fetched before the sheet opens, so when there are none a message is shown
// instead. This first list is fetched without a search text; later ones come through
// searchOrders().
void CreateReturnScreen::loadFromOrder() {
    bindTask(
        this, m_services.repository.completedOrders(orderPickerLimit),
        [this](const QList<Order>& orders) {
            const ReturnTexts& texts = ReturnTexts::current();
            if (orders.isEmpty()) {
                MessageBar::show(this, texts.noData);
                return;
            }
            ReturnPickerSheet* sheet = ReturnPickerSheet::open(
                this, QStringLiteral("orderPicker"), texts.loadFromOrder, texts.noData, true, 0.7);
            // showPickerOrders() writes to m_picker, so this has to come first.
            m_picker = sheet;
            showPickerOrders(orders);
            // Every completed order is searched, by its number and server
            // id, not only the newest shown first.
            connect(sheet, &ReturnPickerSheet::searched, this,
                    [this](const QString& search) { searchOrders(search); });
            // The row is looked up when picked, in the orders shown at that moment.
            connect(sheet, &ReturnPickerSheet::picked, this,
                    [this](int row) { chooseOrder(m_pickerOrders[row]); });
            connect(sheet, &ReturnPickerSheet::closed, this, [this] {
                m_picker = nullptr;
                ++m_orderGeneration;
            });
        },
        [this](const QString& error) {
            qCWarning(lcUi).noquote() << "CreateReturnScreen: orders failed:" << error;
            MessageBar::show(this, error);
        });
}

void CreateReturnScreen::searchOrders(const QString& search) {
    // Counted apart from the product requests, so one picker's requests do not outdate the
    // other's.
    const int generation = ++m_orderGeneration;
    bindTask(
        this, m_services.repository.completedOrders(orderPickerLimit, search),
        [this, generation](const QList<Order>& orders) {
            // A later search, or a closed picker, has the last word.
            if (generation == m_orderGeneration && m_picker)
                showPickerOrders(orders);
        },
        [](const QString& error) {
            // A failed search leaves the orders shown before it in the sheet.
            qCWarning(lcUi).noquote() << "CreateReturnScreen: orders failed:" << error;
        });
}

// The orders and their rows change in one step and in the same order, as picked rows index
// m_pickerOrders. The caller makes sure that m_picker is set.
void CreateReturnScreen::showPickerOrders(const QList<Order>& orders) {
    m_pickerOrders = orders;
    QList<PickerRow> rows;
    for (const Order& o : orders)
        rows.append({.title = ReturnTexts::current().orders + QLatin1Char(' ') +
                              Formatters::numberSign(document_numbers::sale(o)),
                     .subtitle = Formatters::amount(o.orderAmount) + QStringLiteral(" - ") +
                                 Formatters::date(o.createdAt)});
    m_picker->setRows(rows);
}

// The picked order supplies just its id, by which the sale is read at this point. Its lines then
// take the place of those entered so far, also the ones picked by hand.
void CreateReturnScreen::chooseOrder(const Order& order) {
    bindTask(
        this, m_services.orders.saleForReturn(order.id),
        [this](const std::optional<SaleForReturn>& sale) {
            // No sale for the id leaves the draft as it was.
            if (sale)
                m_services.draft.loadSale(*sale);
        },
        [this](const QString& error) {
            qCWarning(lcUi).noquote() << "CreateReturnScreen: order lines failed:" << error;
            MessageBar::show(this, error);
        });
}

void CreateReturnScreen::changeQuantity(int row) {
    const QList<ReturnItemInput>& items = m_services.draft.lines().items();
    // An invalid index has row -1. A line without `most` has no limit from a sale, and its
    // quantity is not changed here.
    if (row < 0 || row >= items.size() || !items[row].most)
        return;
    // A copy, because a reference into the list may not survive a change made while the dialog is
    // open.
    const ReturnItemInput line = items[row];
    // The price from the dialog is ignored; the line keeps its own.
    showReturnQuantityDialog(
        this, line.productName, line.unitPrice,
        [this, row, line](double quantity, double) {
            ReturnItemsNotifier& lines = m_services.draft.lines();
            // The lines may have changed under the dialog.
            if (row < lines.items().size() && lines.items()[row] == line)
                lines.setQuantity(row, quantity);
        },
        ReturnQuantityEdit{.quantity = line.quantity, .most = *line.most});
}

void CreateReturnScreen::save() {
    m_services.draft.submit(false);
}

void CreateReturnScreen::saveAndApprove() {
    m_services.draft.submit(true);
}

// A failed approval also ends in the first branch: the form stays, and the next Approve Return
// press goes on with the return already stored.
void CreateReturnScreen::settle(bool approved, const ActionOutcome& outcome) {
    const ReturnTexts& texts = ReturnTexts::current();
    if (outcome.kind != ActionOutcome::Kind::done) {
        // The error's text as it stands, a refusal's in its text form; the
        // form stays with its lines.
        MessageBar::show(this, outcome.errorText);
        return;
    }
    // Shown before leaving, since the pop may take this screen away.
    MessageBar::show(this, approved ? texts.returnApproved : texts.returnCreated);
    m_services.router.pop();
}
