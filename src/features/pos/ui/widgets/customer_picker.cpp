/*
 * Lets the user choose the checkout's customer from a searchable list that folds out under a
 * header. The search text goes to the filter, the model built on that filter supplies the rows,
 * and its signals lead to renderList(). A pick is written to the checkout, whose customerChanged
 * signal refreshes the header and repaints the rows. The choice lives in the checkout alone: the
 * delegate and the walk-in row ask for it while painting, so the list view has no selection of its
 * own.
 */
#include "features/pos/ui/widgets/customer_picker.h"

#include "core/l10n/reading_name.h"
#include "core/utils/log_categories.h"
#include "features/contacts/data/contact_repository.h"
#include "features/contacts/providers/contact_list_filter.h"
#include "features/contacts/ui/widgets/contact_list_model.h"
#include "features/pos/providers/checkout_state.h"
#include "features/pos/ui/pos_texts.h"
#include "shared/theme/alpha.h"
#include "shared/theme/look.h"
#include "shared/theme/shell_colors.h"
#include "shared/widgets/app_icon.h"
#include "shared/widgets/data_label.h"
#include "shared/widgets/data_text.h"
#include "shared/widgets/l_search_bar.h"
#include "shared/widgets/tile_painting.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// In pixels; renderList() uses it both as the cap and as the point where it stops measuring rows.
constexpr int listMaxHeight = 200;

// One customer: a person icon, the name and, when there is one, the phone;
// the chosen one tinted, in the primary colour, with a check mark at its end.
class CustomerRowDelegate : public QStyledItemDelegate {
public:
    CustomerRowDelegate(CheckoutState& checkout, QObject* parent)
        : QStyledItemDelegate(parent)
        , m_checkout(checkout) {}

    // Room for one or two lines of text: with a font 16 pixels high, 36 without a phone and 52
    // with one. An empty phone counts as none, as it does in painting.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const Contact contact = index.data(ContactListModel::ContactRole).value<Contact>();
        const int lines = contact.phone && !contact.phone->isEmpty() ? 2 : 1;
        return QSize(200, 20 + QFontMetrics(option.font).height() * lines);
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const Contact contact = index.data(ContactListModel::ContactRole).value<Contact>();
        // While no customer is chosen the id is empty and matches no contact, so no row of the
        // list is tinted.
        const bool selected = m_checkout.customerId() == contact.id;
        paintCustomerRow(painter, option, readingName(contact), contact.phone.value_or(QString()),
                         selected, QStringLiteral("person"));
    }

    // Static and free of any model index, so that the walk-in row, which is not in the model, can
    // be painted by the same code from the picker's event filter.
    static void paintCustomerRow(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QString& name, const QString& phone, bool selected,
                                 const QString& icon) {
        const ShellColors& colors = ShellColors::current();
        const Qt::LayoutDirection dir = option.direction;
        // One pixel off the top and bottom keeps the tints of neighbouring rows apart.
        const QRect row = option.rect.adjusted(0, 1, 0, -1);
        // The view uses the same painter for other rows, so the pen, brush and font set here must
        // be undone at the end.
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        if (selected || (option.state & QStyle::State_MouseOver)) {
            painter->setPen(Qt::NoPen);
            painter->setBrush(look::translucent(colors.primary, selected ? look::Alpha::selected
                                                                         : look::Alpha::hover));
            painter->drawRoundedRect(row, 8, 8);
        }
        const QColor muted = look::translucent(colors.textPrimary, look::Alpha::half);
        const QRect inner = row.adjusted(8, 10, -8, -10);
        tile::drawIcon(painter, tile::placed(dir, inner, QRect(inner.left(), inner.top(), 18, 18)),
                       icon, selected ? colors.primary : muted);
        if (selected)
            tile::drawIcon(painter,
                           tile::placed(dir, inner, QRect(inner.right() - 17, inner.top(), 18, 18)),
                           QStringLiteral("check-circle"), colors.primary);
        const QFont nameFont = look::font(selected ? TextRole::label : TextRole::body);
        const int lineHeight = QFontMetrics(nameFont).height();
        // Keeps 26 pixels free at both ends, 18 for an icon and 8 as a gap. The end is kept free
        // even without a check mark, so choosing a row does not change the width its name has: 284
        // inside leaves 232.
        const QRect text(inner.left() + 26, inner.top(), inner.width() - 26 - 26, lineHeight);
        painter->setFont(nameFont);
        painter->setPen(selected ? colors.primary : colors.textPrimary);
        drawDataText(*painter, tile::placed(dir, inner, text), dir,
                     Qt::AlignLeading | Qt::AlignVCenter, name);
        if (!phone.isEmpty()) {
            painter->setFont(look::font(TextRole::caption));
            painter->setPen(muted);
            drawDataText(*painter, tile::placed(dir, inner, text.translated(0, lineHeight)), dir,
                         Qt::AlignLeading | Qt::AlignVCenter, phone);
        }
        painter->restore();
    }

private:
    CheckoutState& m_checkout;
};

} // namespace

CustomerPicker::CustomerPicker(CheckoutState& checkout, ContactRepository& contacts,
                               QWidget* parent)
    : QWidget(parent)
    , m_checkout(checkout) {
    setObjectName("customerPicker");
    m_filter = new ContactListFilter(this);
    // Set before the model is built, so the model never meets the filter without the kind.
    m_filter->setKind(ContactRepository::customerKind);
    m_model = new ContactListModel(contacts, *m_filter, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    buildHeader();
    buildSection();
    layout->addWidget(m_header);
    layout->addWidget(m_section);
    // The rows read the checkout as they are painted, so a repaint is enough and the model is left
    // alone.
    connect(&m_checkout, &CheckoutState::customerChanged, this, [this] {
        renderHeader();
        m_list->viewport()->update();
        m_walkIn->update();
    });
    connect(m_model, &ContactListModel::statusChanged, this, &CustomerPicker::renderList);
    // The first row in or the last row out swaps the list with the "none found" page, and any
    // change in the number of rows can change the height.
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &CustomerPicker::renderList);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, &CustomerPicker::renderList);
    renderHeader();
    renderList();
    // Comes last, as it needs the search field, the section and the header's labels.
    setExpanded(false);
}

CustomerPicker::~CustomerPicker() = default;

void CustomerPicker::buildHeader() {
    const PosTexts& texts = PosTexts::current();
    m_header = new QWidget(this);
    m_header->setObjectName("customerHeader");
    m_header->setCursor(Qt::PointingHandCursor);
    // The whole strip folds and unfolds the section. The clear button takes its own clicks, so
    // clearing does not toggle it as well.
    m_header->installEventFilter(this);
    auto* row = new QHBoxLayout(m_header);
    row->setContentsMargins(0, 8, 0, 8);
    row->setSpacing(8);
    auto* icon = new QLabel(m_header);
    look::setIconPixmap(icon, "person", look::Tone::primary, 20);
    row->addWidget(icon);
    auto* title = plainDataLabel(texts.selectCustomer, m_header);
    look::setTextRole(title, TextRole::label);
    row->addWidget(title);
    row->addStretch(1);
    m_name = plainDataLabel(QString(), m_header);
    m_name->setObjectName("customerName");
    row->addWidget(m_name);
    row->addSpacing(4);
    m_clear = new QToolButton(m_header);
    m_clear->setObjectName("clearCustomer");
    m_clear->setAutoRaise(true);
    look::setIcon(m_clear, "close", look::Tone::error);
    m_clear->setIconSize(QSize(18, 18));
    // Id and name are cleared together; with neither set, the header and the walk-in row show a
    // walk-in sale.
    connect(m_clear, &QToolButton::clicked, this,
            [this] { m_checkout.setCustomer(std::nullopt, std::nullopt); });
    row->addWidget(m_clear);
    m_arrow = new QLabel(m_header);
    row->addWidget(m_arrow);
}

void CustomerPicker::buildSection() {
    const PosTexts& texts = PosTexts::current();
    m_section = new QWidget(this);
    auto* column = new QVBoxLayout(m_section);
    column->setContentsMargins(0, 4, 0, 0);
    column->setSpacing(8);
    m_search = new LSearchBar(texts.search, 0, m_section);
    m_search->setObjectName("customerSearch");
    connect(m_search, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_filter->setSearch(text); });
    column->addWidget(m_search);

    // The walk-in row, painted as the customer rows are.
    m_walkIn = new QWidget(m_section);
    m_walkIn->setObjectName("walkInRow");
    m_walkIn->setCursor(Qt::PointingHandCursor);
    // A bare widget without a layout has no size of its own to offer, so it gets the height of a
    // customer row with one line of text.
    m_walkIn->setMinimumHeight(20 + fontMetrics().height());
    m_walkIn->installEventFilter(this);
    // Repaints the row when the pointer enters or leaves, which the hover tint needs.
    m_walkIn->setAttribute(Qt::WA_Hover);
    column->addWidget(m_walkIn);

    m_body = new QStackedWidget(m_section);
    m_loading = plainDataLabel(QStringLiteral("…"), m_body);
    m_loading->setAlignment(Qt::AlignCenter);
    m_failed = plainDataLabel(texts.error, m_body);
    look::setTone(m_failed, look::Tone::error);
    m_failed->setContentsMargins(8, 8, 8, 8);
    m_none = plainDataLabel(texts.noCustomersFound, m_body);
    m_none->setObjectName("noCustomers");
    look::setText(m_none, TextRole::caption, look::Tone::muted);
    m_none->setContentsMargins(12, 12, 12, 12);
    m_list = new QListView(m_body);
    m_list->setObjectName("customerList");
    m_list->setModel(m_model);
    // The view does not take ownership of a delegate, so the list is made its parent.
    m_list->setItemDelegate(new CustomerRowDelegate(m_checkout, m_list));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Together with the hover attribute on the viewport, this lets the view mark the row under the
    // pointer while no button is pressed; the delegate reads that mark as State_MouseOver.
    m_list->setMouseTracking(true);
    m_list->viewport()->setAttribute(Qt::WA_Hover);
    connect(m_list, &QListView::clicked, this,
            [this](const QModelIndex& index) { pickRow(index.row()); });
    // The casts give the braced list a single element type, without which the loop would not
    // compile.
    for (QWidget* page : {static_cast<QWidget*>(m_loading), static_cast<QWidget*>(m_failed),
                          static_cast<QWidget*>(m_none), static_cast<QWidget*>(m_list)})
        m_body->addWidget(page);
    column->addWidget(m_body);
}

void CustomerPicker::setExpanded(bool expanded) {
    m_expanded = expanded;
    if (expanded) {
        // The field starts empty; the list keeps the last search until typed in.
        const QSignalBlocker quiet(m_search);
        // Unblocked, this would emit textChanged and hand the filter an empty search.
        m_search->clear();
    }
    m_section->setVisible(expanded);
    // The arrow's direction depends on m_expanded, so the header is drawn again.
    renderHeader();
}

// Ignores a row outside the model. The checkout gets the name in the form the list shows it, so
// the header can display it without the contact.
void CustomerPicker::pickRow(int row) {
    if (row < 0 || row >= m_model->rowCount())
        return;
    const Contact contact = m_model->contactAt(row);
    qCDebug(lcUi).noquote() << "CustomerPicker: picked" << contact.id;
    m_checkout.setCustomer(contact.id, readingName(contact));
    setExpanded(false);
}

void CustomerPicker::pickWalkIn() {
    m_checkout.setCustomer(std::nullopt, std::nullopt);
    setExpanded(false);
}

// The cross and the arrow take turns: the cross while a customer is chosen, the arrow while none
// is.
void CustomerPicker::renderHeader() {
    const PosTexts& texts = PosTexts::current();
    const bool chosen = m_checkout.customerId().has_value();
    const auto& name = m_checkout.customerName();
    m_name->setText(name ? *name : texts.walkInCustomer);
    look::setTone(m_name, name ? look::Tone::primary : look::Tone::faint);
    m_clear->setVisible(chosen);
    m_arrow->setVisible(!chosen);
    look::setIconPixmap(m_arrow,
                        m_expanded ? QStringLiteral("chevron-up") : QStringLiteral("chevron-down"),
                        look::Tone::faint, 20);
}

// Picks the page for the model's status, then fits the heights to it. An empty result counts as
// "none found" only once the model is ready.
void CustomerPicker::renderList() {
    switch (m_model->status()) {
    case ContactListModel::Status::loading:
        m_body->setCurrentWidget(m_loading);
        break;
    case ContactListModel::Status::failed:
        m_body->setCurrentWidget(m_failed);
        break;
    case ContactListModel::Status::ready:
        m_body->setCurrentWidget(m_model->rowCount() == 0 ? static_cast<QWidget*>(m_none)
                                                          : static_cast<QWidget*>(m_list));
        break;
    }
    // At most 200 pixels; a longer list scrolls inside itself.
    int height = 0;
    // Stops as soon as the cap is reached, so a long list is not measured to its end. With rows of
    // 36, three give 108 and a height of 110; a long list stops after the sixth at 216 and is cut
    // to 200; no rows give the minimum of 40.
    for (int row = 0; row < m_model->rowCount() && height < listMaxHeight; ++row)
        height += m_list->sizeHintForRow(row);
    m_list->setFixedHeight(std::clamp(height + 2, 40, listMaxHeight));
    // A stacked widget asks for the size of its largest page, so the height is fixed to that of
    // the page on show.
    m_body->setFixedHeight(m_body->currentWidget() == m_list
                               ? m_list->height()
                               : m_body->currentWidget()->sizeHint().height());
}

bool CustomerPicker::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_header && event->type() == QEvent::MouseButtonRelease) {
        setExpanded(!m_expanded);
        return true;
    }
    if (watched == m_walkIn) {
        if (event->type() == QEvent::MouseButtonRelease) {
            pickWalkIn();
            return true;
        }
        if (event->type() == QEvent::Paint) {
            // Painting on the widget from here is allowed because the filter runs while its paint
            // event is being delivered.
            QPainter painter(m_walkIn);
            QStyleOptionViewItem option;
            // Also sets State_MouseOver when the pointer is over the row, which gives it the same
            // hover tint as the customers.
            option.initFrom(m_walkIn);
            option.rect = m_walkIn->rect();
            option.font = m_walkIn->font();
            option.direction = m_walkIn->layoutDirection();
            CustomerRowDelegate::paintCustomerRow(
                &painter, option, PosTexts::current().walkInCustomer, QString(),
                !m_checkout.customerId(), QStringLiteral("person"));
            // The event ends here, so the widget's own painting does not follow.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
