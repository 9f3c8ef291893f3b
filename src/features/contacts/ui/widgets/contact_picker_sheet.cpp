/*
 * Builds a live, searchable list of one kind of contact and hands the chosen one to a callback
 * from a bottom sheet. Typed text goes from the search bar to the filter, whose change makes the
 * model read new rows, and the model's signals then decide which of three stacked pages is seen. A
 * click or an activation emits picked, on which the sheet is dismissed and the callback runs. The
 * row delegate paints from the Contact it reads out of the model.
 */
#include "features/contacts/ui/widgets/contact_picker_sheet.h"

#include "core/l10n/reading_name.h"
#include "features/contacts/data/contact_repository.h"
#include "features/contacts/providers/contact_list_filter.h"
#include "features/contacts/ui/widgets/contact_card_delegate.h"
#include "features/contacts/ui/widgets/contact_list_model.h"
#include "shared/theme/alpha.h"
#include "shared/theme/look.h"
#include "shared/theme/shell_colors.h"
#include "shared/widgets/data_text.h"
#include "shared/widgets/l_bottom_sheet.h"
#include "shared/widgets/l_search_bar.h"
#include "shared/widgets/tile_painting.h"

#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace {

// A contact: a round avatar with the name's first letter, the name and,
// when there is one, the phone under it.
class ContactRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
        // The 22 is what paint uses up around the two lines: 2 + 2 between rows, 8 + 8 inside the
        // row and 2 between name and phone. A change to one of those has to be made here too. Rows
        // without a phone get the same height.
        return {220, QFontMetrics(look::font(TextRole::body)).height() +
                         QFontMetrics(look::font(TextRole::caption)).height() + 22};
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const Contact contact = index.data(ContactListModel::ContactRole).value<Contact>();
        const ShellColors& colors = ShellColors::current();
        const Qt::LayoutDirection dir = option.direction;
        const QRect row = option.rect.adjusted(0, 2, 0, -2);
        // The view paints its rows with one painter, so the font, the pen and the render hint set
        // below must be undone by the restore at the end.
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        if (option.state & (QStyle::State_MouseOver | QStyle::State_Selected))
            tile::paintRowHighlight(painter, row);
        const QRect inner = row.adjusted(10, 8, -10, -8);
        const int size = 34;
        // Rectangles are worked out as for left to right, and tile::placed then moves them within
        // inner for the other direction.
        const QRect avatar =
            tile::placed(dir, inner, {inner.left(), inner.center().y() - size / 2, size, size});
        tile::paintDisc(painter, avatar, colors.primary, look::Alpha::badge);
        painter->setFont(look::font(TextRole::label));
        painter->setPen(colors.primary);
        painter->drawText(avatar, Qt::AlignCenter,
                          ContactCardDelegate::initialOf(readingName(contact)));
        const QFont nameFont = look::font(TextRole::body);
        const int nameHeight = QFontMetrics(nameFont).height();
        // The text starts 46 pixels in, past the 34 of the avatar and a gap of 12, and is narrowed
        // by the same 46 to end at inner's edge.
        const QRect text(inner.left() + size + 12, inner.top(), inner.width() - size - 12,
                         nameHeight);
        // A null phone and an empty one both count as no phone.
        const bool hasPhone = contact.phone && !contact.phone->isEmpty();
        // Without a phone the name is centred in the row: with an inner height of 40 and a name
        // line of 18 it moves down by 11.
        const QRect nameRect =
            hasPhone ? text : text.translated(0, (inner.height() - nameHeight) / 2);
        painter->setFont(nameFont);
        painter->setPen(colors.textPrimary);
        drawDataText(*painter, tile::placed(dir, inner, nameRect), dir,
                     Qt::AlignLeading | Qt::AlignVCenter, readingName(contact));
        if (hasPhone) {
            painter->setFont(look::font(TextRole::caption));
            painter->setPen(colors.textSecondary);
            drawDataText(*painter, tile::placed(dir, inner, text.translated(0, nameHeight + 2)),
                         dir, Qt::AlignLeading | Qt::AlignVCenter, *contact.phone);
        }
        painter->restore();
    }
};

} // namespace

ContactPicker::ContactPicker(ContactRepository& contacts, Kind kind, const Texts& texts,
                             QWidget* parent)
    : QWidget(parent) {
    // Prefix of the object names, so the supplier kind gives supplierPicker, supplierSearch and
    // supplierList.
    const QString name =
        kind == Kind::supplier ? QStringLiteral("supplier") : QStringLiteral("customer");
    setObjectName(name + QStringLiteral("Picker"));
    m_filter = new ContactListFilter(this);
    // The kind has to be set before the model is made, because the model starts its first read in
    // its constructor and would otherwise read with the filter's initial kind.
    m_filter->setKind(kind == Kind::supplier ? ContactRepository::supplierKind
                                             : ContactRepository::customerKind);
    m_model = new ContactListModel(contacts, *m_filter, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 0, 16, 16);
    auto* title = new QLabel(texts.title, this);
    // Keeps the caller's text from being read as rich text.
    title->setTextFormat(Qt::PlainText);
    look::setTextRole(title, TextRole::heading);
    layout->addWidget(title);
    m_search = new LSearchBar(texts.search, LSearchBar::defaultDebounceMs, this);
    m_search->setObjectName(name + QStringLiteral("Search"));
    // The search bar is given a debounce time, so the filter, and with it the query, need not
    // follow every keystroke.
    connect(m_search, &LSearchBar::searchChanged, m_filter, &ContactListFilter::setSearch);
    layout->addWidget(m_search);
    auto* body = new QStackedWidget(this);
    auto* busy = new QLabel(QStringLiteral("…"), body);
    busy->setAlignment(Qt::AlignCenter);
    auto* none = new QLabel(texts.none, body);
    none->setObjectName(kind == Kind::supplier ? QStringLiteral("noSuppliers")
                                               : QStringLiteral("noCustomers"));
    none->setTextFormat(Qt::PlainText);
    none->setAlignment(Qt::AlignCenter);
    look::setText(none, TextRole::body, look::Tone::muted);
    m_list = new QListView(body);
    m_list->setObjectName(name + QStringLiteral("List"));
    m_list->setModel(m_model);
    m_list->setItemDelegate(new ContactRowDelegate(m_list));
    m_list->setMouseTracking(true);
    m_list->setFrameShape(QFrame::NoFrame);
    body->addWidget(busy);
    body->addWidget(none);
    body->addWidget(m_list);
    // Chooses the page from the model's state alone, so it can run after any signal and as often
    // as needed. Index 0 is the busy label because that is added first. The cast gives both
    // branches of the conditional one pointer type.
    const auto render = [this, body, none] {
        if (m_model->status() == ListStatus::loading)
            body->setCurrentIndex(0);
        else
            body->setCurrentWidget(m_model->rowCount() == 0 ? static_cast<QWidget*>(none) : m_list);
    };
    // A model reset needs no connection of its own, since the model emits statusChanged right
    // after it.
    connect(m_model, &ContactListModel::statusChanged, this, render);
    connect(m_model, &QAbstractItemModel::rowsInserted, this, render);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, render);
    // The connections only report later changes, so the first page is chosen by hand.
    render();
    const auto pick = [this](const QModelIndex& index) {
        // contactAt reads the row without a check of its own, so an index beyond the current rows
        // has to be stopped here.
        if (index.isValid() && index.row() < m_model->rowCount())
            emit picked(m_model->contactAt(index.row()));
    };
    connect(m_list, &QListView::clicked, this, pick);
    // Lets the keyboard pick the current row too, which clicked does not report.
    connect(m_list, &QListView::activated, this, pick);
    layout->addWidget(body, 1);
}

LBottomSheet* openContactPicker(QWidget* host, ContactRepository& contacts,
                                ContactPicker::Kind kind, const ContactPicker::Texts& texts,
                                std::function<void(const Contact&)> onPicked) {
    auto* sheet = new LBottomSheet(host, {.initial = 0.6, .smallest = 0.4, .largest = 0.9});
    sheet->setObjectName(kind == ContactPicker::Kind::supplier
                             ? QStringLiteral("supplierPickerSheet")
                             : QStringLiteral("customerPickerSheet"));
    // The picker is a child of the sheet and is destroyed with it, along with its filter and
    // model.
    auto* picker = new ContactPicker(contacts, kind, texts, sheet);
    sheet->contentLayout()->addWidget(picker, 1);
    // With the sheet as context object the connection ends when the sheet does. The sheet is told
    // to close before the callback runs, so whatever the callback opens comes after that.
    QObject::connect(picker, &ContactPicker::picked, sheet,
                     [sheet, onPicked](const Contact& contact) {
                         sheet->dismiss();
                         onPicked(contact);
                     });
    sheet->open();
    return sheet;
}
