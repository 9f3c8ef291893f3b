/*
 * Lets the user enter or change a purchase order and save it. The entered values live in the
 * PurchaseOrderDraft: pickers, sheets and setters write to it, and its change signals lead to
 * renderHeader and renderLines, which write the widgets. The notes are the exception, as their
 * field holds the text and passes each change to the draft. The constructor builds all widgets
 * before it connects and renders, since rendering uses them unchecked. Saving checks the draft,
 * hands it to the repository and lets it go only on success.
 */
#include "features/purchasing/ui/screens/purchase_order_form_screen.h"

#include "core/data/action_outcome.h"
#include "core/l10n/reading_name.h"
#include "core/utils/bound_task.h"
#include "core/utils/formatters.h"
#include "features/contacts/data/contact_repository.h"
#include "features/purchasing/data/purchasing_texts.h"
#include "features/purchasing/providers/po_items_notifier.h"
#include "features/purchasing/ui/widgets/po_form_lines.h"
#include "features/purchasing/ui/widgets/supplier_picker_sheet.h"
#include "shared/router/router.h"
#include "shared/theme/look.h"
#include "shared/theme/shell_colors.h"
#include "shared/widgets/data_label.h"
#include "shared/widgets/document_lines.h"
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

// The box looks like an input field but is a button, because its value is picked in a sheet or a
// calendar and not typed. It starts without text, which renderHeader sets.
QPushButton* fieldBox(const QString& name, QWidget* parent) {
    auto* box = new QPushButton(parent);
    box->setObjectName(name);
    box->setCursor(Qt::PointingHandCursor);
    look::setComponent(box, look::Component::field);
    return box;
}

// The form has two of these, told apart by object name. The button shows only an icon, so its
// purpose is also given as a tooltip and an accessible name.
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

// What the lines' place shows while there is none.
QWidget* emptyLines(QWidget* parent) {
    auto* empty = new QWidget;
    empty->setObjectName(QStringLiteral("noLines"));
    auto* column = new QVBoxLayout(empty);
    auto* icon = new QLabel(empty);
    icon->setAlignment(Qt::AlignCenter);
    look::setIconPixmap(icon, QStringLiteral("cart"), look::Tone::faint, 36);
    column->addWidget(icon);
    QLabel* text =
        dataLabel(PurchasingTexts::current().addItem, empty, TextRole::body, look::Tone::faint);
    text->setAlignment(Qt::AlignCenter);
    column->addWidget(text);
    // The card is returned, not the widget inside it, so hiding the result hides the frame as
    // well.
    return new LCard(empty, {}, false, parent);
}

} // namespace

PurchaseOrderFormScreen::PurchaseOrderFormScreen(Services services,
                                                 HeldDraft<PurchaseOrderDraft> draft,
                                                 QWidget* parent)
    : QWidget(parent)
    , m_services(std::move(services))
    , m_draft(std::move(draft)) {
    setObjectName(QStringLiteral("purchaseOrderFormScreen"));
    auto* layout = new QVBoxLayout(this);
    buildHeader(layout);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget(scroll);
    // Setting the layout on content makes content its parent widget. The build methods rely on
    // this when they take body->parentWidget() as the owner of what they create.
    auto* body = new QVBoxLayout(content);
    body->setContentsMargins(0, 8, 0, 16);
    body->setSpacing(12);
    buildCards(body);
    scroll->setWidget(content);
    layout->addWidget(scroll, 1);
    // The signals are connected only after buildCards, because both render methods write to labels
    // and boxes that it creates.
    connect(&m_draft->items(), &PoItemsNotifier::changed, this,
            &PurchaseOrderFormScreen::renderLines);
    connect(m_draft.get(), &PurchaseOrderDraft::changed, this,
            &PurchaseOrderFormScreen::renderHeader);
    // The draft may already hold entries from an earlier form and will not announce them again, so
    // both parts are rendered once by hand.
    renderHeader();
    renderLines();
    // Only a fresh draft of an existing order is read. A draft that was kept already holds the
    // user's changes, and a read would overwrite them.
    if (m_draft.fresh() && m_draft->id())
        load();
}

// Members are destroyed after this body, so m_draft can still be reached here. Qt would drop the
// connections itself only in the QObject destructor, which runs after the members are gone.
PurchaseOrderFormScreen::~PurchaseOrderFormScreen() {
    // The draft may outlive the form: nothing it announces reaches the form
    // being taken down.
    disconnect(&m_draft->items(), nullptr, this, nullptr);
    disconnect(m_draft.get(), nullptr, this, nullptr);
}

void PurchaseOrderFormScreen::buildHeader(QVBoxLayout* layout) {
    const PurchasingTexts& texts = PurchasingTexts::current();
    auto* header = new QHBoxLayout;
    auto* title =
        new QLabel(m_draft->id() ? texts.editPurchaseOrder : texts.newPurchaseOrder, this);
    styleScreenTitle(title);
    header->addWidget(title, 1);
    QToolButton* scan = scanButton(QStringLiteral("scanButton"), this);
    connect(scan, &QToolButton::clicked, this, &PurchaseOrderFormScreen::scan);
    header->addWidget(scan);
    layout->addLayout(header);
}

void PurchaseOrderFormScreen::buildCards(QVBoxLayout* body) {
    buildFieldCards(body);
    buildLines(body);
    buildFooter(body);
    // The stretch takes the spare height on a tall window, so the cards stay together at the top.
    body->addStretch(1);
}

void PurchaseOrderFormScreen::buildFieldCards(QVBoxLayout* body) {
    const PurchasingTexts& texts = PurchasingTexts::current();
    QWidget* owner = body->parentWidget();

    auto* supplier = new QWidget(owner);
    auto* supplierLayout = new QVBoxLayout(supplier);
    supplierLayout->setContentsMargins(0, 0, 0, 0);
    supplierLayout->addWidget(
        dataLabel(texts.supplier, supplier, TextRole::caption, look::Tone::muted));
    m_supplierBox = fieldBox(QStringLiteral("supplierBox"), supplier);
    // The box's text is not set here. The contact goes to the draft as an id and a display name,
    // and the draft's change signal brings the name back through renderHeader.
    connect(m_supplierBox, &QPushButton::clicked, this, [this] {
        openSupplierPicker(this, m_services.contacts, [this](const Contact& contact) {
            setSupplier(contact.id, readingName(contact));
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
    // The divider takes row 1 and spans both columns, between the order date in row 0 and the
    // expected date in row 2.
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
    // Room for three lines of text plus 16 pixels: with a line spacing of 17 the field is 17 * 3 +
    // 16 = 67 pixels high.
    m_notes->setFixedHeight(QFontMetrics(m_notes->font()).lineSpacing() * 3 + 16);
    // The text is filled in before textChanged is connected, so this first fill is not written
    // back to the draft as if the user had typed it.
    m_notes->setPlainText(m_draft->notes().value_or(QString()));
    connect(m_notes, &QPlainTextEdit::textChanged, this,
            [this] { m_draft->setNotes(m_notes->toPlainText()); });
    notesLayout->addWidget(m_notes);
    body->addWidget(new LCard(notes));
}

void PurchaseOrderFormScreen::buildLines(QVBoxLayout* body) {
    const PurchasingTexts& texts = PurchasingTexts::current();
    QWidget* owner = body->parentWidget();
    auto* linesHeader = new QHBoxLayout;
    // The title starts empty, and so does the grand total in the footer. renderLines fills both
    // before the constructor ends.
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
    m_noLines = emptyLines(owner);
    body->addWidget(m_noLines);
    // The model is given the draft itself, not a copy of its lines, so the view and the total work
    // from the same items.
    m_lineView = new DocumentLinesView(new PoFormLinesModel(*m_draft, this), owner);
    m_lineView->setObjectName(QStringLiteral("poFormLines"));
    auto* lineDelegate = new PoFormLineDelegate;
    m_lineView->setLineDelegate(lineDelegate);
    // The row reported by the delegate is used directly as the index into the draft's items, so
    // the model must list the items in the draft's own order.
    connect(lineDelegate, &PoFormLineDelegate::removeRequested, this,
            [this](int row) { m_draft->items().removeItem(row); });
    body->addWidget(m_lineView);
}

void PurchaseOrderFormScreen::buildFooter(QVBoxLayout* body) {
    const PurchasingTexts& texts = PurchasingTexts::current();
    QWidget* owner = body->parentWidget();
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
}

// This setter and the two for the dates change only the draft. Callers and pickers thus take the
// same path, and the widgets follow when the draft announces the change.
void PurchaseOrderFormScreen::setSupplier(const QString& id, const std::optional<QString>& name) {
    m_draft->setSupplier(id, name);
}

void PurchaseOrderFormScreen::setOrderDate(const QDateTime& date) {
    m_draft->setOrderDate(date);
}

void PurchaseOrderFormScreen::setExpectedDate(const QDateTime& date) {
    m_draft->setExpectedDate(date);
}

void PurchaseOrderFormScreen::renderHeader() {
    const PurchasingTexts& texts = PurchasingTexts::current();
    const std::optional<QString>& supplierName = m_draft->supplierName();
    // A name keeps its own direction inside the box (U+2068 … U+2069 isolate it).
    m_supplierBox->setText(supplierName ? QChar(0x2068) + *supplierName + QChar(0x2069)
                                        : texts.selectSupplier);
    // The faint tone marks a prompt and the normal tone an entered value. The expected date below
    // follows the same rule, while the order date has no prompt because the draft always supplies
    // one.
    look::setTone(m_supplierBox, supplierName ? look::Tone::normal : look::Tone::faint);
    const std::optional<QDateTime>& expected = m_draft->expectedDate();
    m_dateBox->setText(Formatters::date(m_draft->orderDate()));
    m_expectedBox->setText(expected ? Formatters::date(*expected) : texts.noDate);
    look::setTone(m_expectedBox, expected ? look::Tone::normal : look::Tone::faint);
}

void PurchaseOrderFormScreen::renderLines() {
    const PurchasingTexts& texts = PurchasingTexts::current();
    const auto& items = m_draft->items().items();
    // This is the number of lines, not the sum of their quantities.
    m_linesTitle->setText(texts.itemsCount.arg(items.size()));
    // The empty card and the line view share one place: exactly one of them is visible at any
    // time.
    m_noLines->setVisible(items.isEmpty());
    m_lineView->setVisible(!items.isEmpty());
    m_total->setText(Formatters::amount(m_draft->items().totalAmount()));
}

void PurchaseOrderFormScreen::load() {
    // The id is dereferenced without a check, so load may only be called for a draft that has one.
    // The constructor makes sure of that.
    bindTask(
        this, m_services.repository.getDetail(*m_draft->id()),
        [this](const std::optional<PurchaseOrderDetail>& detail) {
            if (detail) {
                // renderHeader does not touch the notes, so the field is filled here. Doing so
                // fires textChanged, which writes to the draft. The draft's own load comes
                // afterwards and so has the last word.
                m_notes->setPlainText(detail->order.order.notes.value_or(QString()));
                m_draft->load(*detail);
            }
            // An order that was not found also ends here, with the form left as it was.
            emit loaded();
        },
        [this](const QString& error) {
            showError(PurchasingTexts::current().errorLine.arg(error));
            emit loaded();
        });
}

void PurchaseOrderFormScreen::pickDay(bool expected) {
    const PurchasingTexts& texts = PurchasingTexts::current();
    // The draft decides which days may be picked and where the calendar opens, so the rules for
    // both dates stay in one place.
    const PurchaseOrderDraft::DayChoice choice =
        expected ? m_draft->expectedDateChoice() : m_draft->orderDateChoice();
    auto* dialog = new QDialog(this);
    dialog->setObjectName(expected ? QStringLiteral("expectedDatePicker")
                                   : QStringLiteral("datePicker"));
    dialog->setWindowTitle(expected ? texts.expectedDeliveryDate : texts.date);
    // open() below returns at once, so the dialog cannot live on the stack. It deletes itself when
    // closed.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(dialog);
    layout->addWidget(dataLabel(expected ? texts.expectedDeliveryDate : texts.date, dialog,
                                TextRole::subheading));
    auto* calendar = new QCalendarWidget(dialog);
    // The range is set before the selected day, because the calendar keeps its selection within
    // its limits.
    calendar->setMinimumDate(choice.first);
    calendar->setMaximumDate(choice.last);
    calendar->setSelectedDate(choice.start);
    layout->addWidget(calendar);
    const auto take = [this, dialog, expected](QDate day) {
        // A new order date keeps the time of day it had: with 14:30 in the draft, picking the 12th
        // gives the 12th at 14:30. An expected date has no time of its own and is set to midnight.
        const QDateTime at(day, expected ? QTime(0, 0) : m_draft->orderDate().time());
        if (expected)
            setExpectedDate(at);
        else
            setOrderDate(at);
        dialog->accept();
    };
    // A mouse click takes the day at once. The second signal is needed for the keyboard, where
    // Enter activates a day without a click. The dialog is the context of both connections, so
    // they end with it.
    connect(calendar, &QCalendarWidget::clicked, dialog, take);
    connect(calendar, &QCalendarWidget::activated, dialog, take);
    dialog->open();
}

void PurchaseOrderFormScreen::addItem(const std::optional<Product>& preselected) {
    // Nothing is added when the sheet opens. The line reaches the draft only when the sheet calls
    // back with it.
    openPoItemSheet(this, m_services.items, preselected,
                    [this](const PurchaseOrderItemInput& line, const QString& productName) {
                        m_draft->addLine(line, productName);
                    });
}

void PurchaseOrderFormScreen::addLine(const PurchaseOrderItemInput& line,
                                      const QString& productName) {
    m_draft->addLine(line, productName);
}

void PurchaseOrderFormScreen::scan() {
    // A camera's code comes back through handleScannedCode; this desktop has
    // none, and the scanner screen says so.
    if (m_services.router.hasScreen(QStringLiteral("/scanner")))
        m_services.router.push(QStringLiteral("/scanner?mode=stockTake"));
}

void PurchaseOrderFormScreen::handleScannedCode(const QString& code) {
    // An empty code is dropped without a message, since there is nothing to look up.
    if (code.isEmpty())
        return;
    // A code that matches no product and a lookup that fails are told apart: the first gives a
    // fixed text, the second shows the error it came with.
    bindTask(
        this, m_services.findByCode(code),
        [this](const std::optional<Product>& product) {
            if (!product) {
                showError(PurchasingTexts::current().productNotFound);
                return;
            }
            // The product is only chosen in advance. The sheet still has to be completed before a
            // line is added.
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
    // The method is public and also bound to the button, so the flag stops a second save of the
    // same draft however it is called.
    if (m_saving)
        return;
    // These returns come before m_saving is set, so the user can complete the entry and save again
    // right away.
    switch (m_draft->missing()) {
    case PurchaseOrderDraft::Missing::supplier:
        showError(texts.selectSupplier);
        return;
    case PurchaseOrderDraft::Missing::lines:
        showError(texts.addItem);
        return;
    case PurchaseOrderDraft::Missing::nothing:
        break;
    }
    // The flag and the loading state are set before the task starts, and its callback resets both.
    m_saving = true;
    m_save->setLoading(true);
    // The notes are taken from the field once more, so the draft is saved with exactly the text on
    // show.
    m_draft->setNotes(m_notes->toPlainText());
    // No error callback is passed here, as failures arrive as a kind of outcome and are handled in
    // the switch.
    bindTask(this, runAction(m_draft->save(m_services.repository)),
             [this](const ActionOutcome& outcome) {
                 const PurchasingTexts& texts = PurchasingTexts::current();
                 // The form is released before the outcome is looked at, so a save that was
                 // refused or failed can be tried again.
                 m_saving = false;
                 m_save->setLoading(false);
                 switch (outcome.kind) {
                 case ActionOutcome::Kind::done:
                     MessageBar::show(this, texts.saved, 4000, ShellColors::current().green.solid);
                     // The draft is let go on success only. The other outcomes keep it, so nothing
                     // the user entered is lost.
                     m_draft.drop();
                     emit savedOrder();
                     // A stack of one holds no page to go back to, so the form then stays open.
                     // The pop comes last because it may take the form down, and nothing here uses
                     // a member after it.
                     if (m_services.router.stack().size() > 1)
                         m_services.router.pop();
                     return;
                 case ActionOutcome::Kind::refused:
                     // A refusal carries a message that is shown as it is, while a failure below
                     // has its message set into the general error line.
                     showError(outcome.message);
                     return;
                 case ActionOutcome::Kind::beingSynced:
                     showError(texts.beingSynced);
                     return;
                 case ActionOutcome::Kind::failed:
                     showError(texts.errorLine.arg(outcome.message));
                     return;
                 }
             });
}
