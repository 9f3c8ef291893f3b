/*
 * Draws and edits the cells of a product grid. The delegate asks the model for a cell's key and
 * picks the editor, hint, icon and end button from it; the view handles keys, column widths and
 * clicks on the trailing column. An edit goes from the model into the editor and back through
 * setData, where an invalid variant means an emptied cell. Painting and mouse handling share
 * endButtonRect, so the icon and its click area stay together. Scanning and quick creation are
 * only requested through signals.
 */
#include "features/products/ui/grids/product_grid_view.h"

#include "features/products/ui/grids/product_grid_model.h"
#include "features/products/ui/product_grid_texts.h"
#include "shared/theme/look.h"
#include "shared/theme/shell_colors.h"
#include "shared/widgets/tile_painting.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpressionValidator>

namespace {

// The side of the square button at the end of a cell, in pixels.
constexpr int gridEndButton = 18;
constexpr int gridCellPadding = 6;
// Ten years of days after today: the last expiry date offered.
constexpr int gridLastExpiryDays = 3650;

// The inside of a character class: Western digits and the two Arabic-Indic digit ranges. The
// patterns below put the brackets around it.
const QString gridDigits = QStringLiteral("0-9\u0660-\u0669\u06F0-\u06F9");

bool isDecimalKey(const QString& key) {
    return key == QLatin1String("sellingPrice") || key == QLatin1String("purchasePrice") ||
           key == QLatin1String("tax") || key == QLatin1String("discount");
}

bool isChoiceCell(const QString& key) {
    return key == QLatin1String("category") || key == QLatin1String("brand") ||
           key == QLatin1String("unit");
}

// Null when the index comes from another kind of model, such as a proxy; callers check for that.
const ProductGridModel* gridModelOf(const QModelIndex& index) {
    return qobject_cast<const ProductGridModel*>(index.model());
}

QString hintOf(const QString& key) {
    // Tax and discount are decimal keys too, but they are left out here so that they reach the
    // plain 0 below.
    if (isDecimalKey(key) && key != QLatin1String("tax") && key != QLatin1String("discount"))
        return QStringLiteral("0.00");
    if (key == QLatin1String("quantity") || key == QLatin1String("tax") ||
        key == QLatin1String("discount"))
        return QStringLiteral("0");
    if (key == QLatin1String("code") || isChoiceCell(key))
        return ProductGridTexts::current().noChoice;
    if (key == QLatin1String("expiryDate"))
        return ProductGridTexts::current().noExpiry;
    return {};
}

// A change of 3 reads +3, one of -2 reads -2 and one of 0.5 reads +0.50. The minus sign comes from
// the number itself; only the plus is added.
QString deltaText(double delta) {
    const bool whole = delta == std::floor(delta);
    const QString number = whole ? QString::number(qint64(delta)) : QString::number(delta, 'f', 2);
    return delta > 0 ? QStringLiteral("+") + number : number;
}

} // namespace

ProductGridDelegate::ProductGridDelegate(Options options, QObject* parent)
    : QStyledItemDelegate(parent)
    , m_options(options) {}

// Worked out for left to right and then placed for the layout direction. In a cell 120 wide and 38
// high the button starts at 96 across and 10 down, measured from the cell's corner.
QRect ProductGridDelegate::endButtonRect(const QRect& cell, Qt::LayoutDirection direction) {
    const QRect logical(cell.width() - gridEndButton - gridCellPadding,
                        (cell.height() - gridEndButton) / 2, gridEndButton, gridEndButton);
    return tile::placed(direction, cell, logical.translated(cell.topLeft()));
}

// Says whether a click at the end of the cell does something. An expiry cell has a button only
// while it holds a date, because the button clears it; the other buttons depend on the cellButtons
// option.
bool ProductGridDelegate::hasEndButton(const QModelIndex& index) const {
    const QString key = index.data(ProductGridModel::KeyRole).toString();
    if (key == QLatin1String("expiryDate"))
        return index.data(ProductGridModel::ValueRole).isValid();
    return m_options.cellButtons && (key == QLatin1String("code") || isChoiceCell(key));
}

QWidget* ProductGridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                           const QModelIndex& index) const {
    const QString key = index.data(ProductGridModel::KeyRole).toString();
    if (isChoiceCell(key)) {
        auto* combo = new QComboBox(parent);
        combo->setObjectName(QStringLiteral("choiceEditor"));
        // The first entry carries an empty id and stands for no choice. setEditorData falls back
        // to its position 0, and setModelData turns its empty id into an invalid variant, so it
        // must stay first.
        combo->addItem(ProductGridTexts::current().noChoice, QString());
        if (const ProductGridModel* model = gridModelOf(index))
            for (const GridChoice& choice : model->reference().of(key))
                combo->addItem(choice.label, choice.id);
        return combo;
    }
    if (key == QLatin1String("expiryDate")) {
        auto* edit = new QDateEdit(parent);
        edit->setObjectName(QStringLiteral("dateEditor"));
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        edit->setMinimumDate(m_options.firstDate);
        edit->setMaximumDate(QDate::currentDate().addDays(gridLastExpiryDays));
        return edit;
    }
    auto* line = new QLineEdit(parent);
    line->setObjectName(QStringLiteral("textEditor"));
    line->setFrame(false);
    line->setPlaceholderText(hintOf(key));
    if (key == QLatin1String("nameAr"))
        line->setLayoutDirection(Qt::RightToLeft);
    // Every part of the patterns is optional, so a field can be emptied. None of them takes a
    // minus sign. A quantity such as 12.5 can be typed only with decimalQuantity, which allows one
    // separator, a point or the Arabic one; without it only digits pass. Names and codes keep an
    // empty pattern and get no validator.
    QString pattern;
    if (isDecimalKey(key))
        pattern = QStringLiteral("[%1.\u066B]*").arg(gridDigits);
    else if (key == QLatin1String("quantity"))
        pattern = m_options.decimalQuantity ? QStringLiteral("[%1]*[.\u066B]?[%1]*").arg(gridDigits)
                                            : QStringLiteral("[%1]*").arg(gridDigits);
    if (!pattern.isEmpty())
        line->setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), line));
    return line;
}

void ProductGridDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    const QVariant value = index.data(ProductGridModel::ValueRole);
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        // findData gives -1 for an id that is not among the entries, which selects the first
        // entry.
        const int found = combo->findData(value.toString());
        combo->setCurrentIndex(value.isValid() && found >= 0 ? found : 0);
        return;
    }
    if (auto* date = qobject_cast<QDateEdit*>(editor)) {
        // An empty expiry cell opens thirty days from today.
        date->setDate(value.isValid() ? value.toDateTime().date()
                                      : QDate::currentDate().addDays(30));
        return;
    }
    // Text cells have no ValueRole value, so their text comes from EditRole.
    if (auto* line = qobject_cast<QLineEdit*>(editor))
        line->setText(index.data(Qt::EditRole).toString());
}

void ProductGridDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                       const QModelIndex& index) const {
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        const QString id = combo->currentData().toString();
        model->setData(index, id.isEmpty() ? QVariant() : QVariant(id), Qt::EditRole);
        return;
    }
    if (auto* date = qobject_cast<QDateEdit*>(editor)) {
        // The picked day is stored as a date and time at its midnight; the model shows only the
        // day again.
        model->setData(index, QDateTime(date->date(), QTime(0, 0)), Qt::EditRole);
        return;
    }
    if (auto* line = qobject_cast<QLineEdit*>(editor))
        model->setData(index, line->text(), Qt::EditRole);
}

void ProductGridDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                               const QModelIndex&) const {
    editor->setGeometry(option.rect);
}

// Makes Return in an editor store the value and go on to edit the next cell, for typing along a
// row.
bool ProductGridDelegate::eventFilter(QObject* object, QEvent* event) {
    auto* editor = qobject_cast<QWidget*>(object);
    if (editor && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // The value must be committed before the editor is closed, since closing gives the
            // editor up. Returning true keeps the base class from handling the same key again.
            emit commitData(editor);
            emit closeEditor(editor, QAbstractItemDelegate::EditNextItem);
            return true;
        }
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

// Paints in layers: tint, border, dirty bar, then the trailing icon or the badge, text and end
// icon. Later steps narrow textRect so that the text stays clear of what is drawn beside it.
void ProductGridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
    const ShellColors& colors = ShellColors::current();
    const ProductGridModel* model = gridModelOf(index);
    const Qt::LayoutDirection direction = option.direction;
    const QRect cell = option.rect;
    painter->save();
    const bool problem = !index.data(ProductGridModel::ProblemRole).toString().isEmpty();
    const bool dirty = index.data(ProductGridModel::DirtyRole).toBool();
    // A problem outranks a change: a row with both gets the error tint, and its first cell still
    // shows the dirty bar.
    if (problem)
        painter->fillRect(cell, look::translucent(colors.error, look::Alpha::badge));
    else if (dirty)
        painter->fillRect(cell, look::translucent(colors.warning, look::Alpha::badge));
    if (option.state & QStyle::State_HasFocus)
        painter->setPen(QPen(colors.primary, 2));
    else
        painter->setPen(look::translucent(colors.border, look::Alpha::soft));
    // drawRect reaches one pixel past the width and height it is given, so the rectangle is made
    // one smaller to end inside the cell.
    painter->drawRect(cell.adjusted(0, 0, -1, -1));
    if (dirty && index.column() == 0) {
        const QRect bar =
            tile::placed(direction, cell, QRect(cell.left(), cell.top(), 3, cell.height()));
        painter->fillRect(bar, colors.warning);
    }
    // The trailing cell has no key, text or end button, so it is finished here with its own
    // restore to match the save above.
    if (model && model->isTrailing(index.column())) {
        const QRect icon(cell.center().x() - 9, cell.center().y() - 9, 18, 18);
        if (m_options.cellButtons) {
            // A lone row has its remove icon faded, as the entry grid refuses to remove its last
            // row.
            const bool removable = model->rowCount() > 1;
            tile::drawIcon(painter, icon, QStringLiteral("delete"),
                           removable ? colors.error
                                     : look::translucent(colors.textSecondary, look::Alpha::trace));
        } else if (dirty) {
            tile::drawIcon(painter, icon, QStringLiteral("edit"), colors.warning);
        }
        painter->restore();
        return;
    }
    const QString key = index.data(ProductGridModel::KeyRole).toString();
    QRect textRect = cell.adjusted(gridCellPadding, 0, -gridCellPadding, 0);
    // An expiry cell keeps room for the icon even without a date, because a calendar is drawn
    // there although it is not a button.
    const bool button = hasEndButton(index) || key == QLatin1String("expiryDate");
    // The three paddings are the outer two and the gap before the icon: a cell 120 wide leaves 84
    // for the text.
    if (button)
        textRect =
            tile::placed(direction, cell,
                         QRect(cell.left() + gridCellPadding, cell.top(),
                               cell.width() - 3 * gridCellPadding - gridEndButton, cell.height()));
    const double delta = index.data(ProductGridModel::DeltaRole).toDouble();
    // The model gives a difference other than zero only for the quantity, which has no end button,
    // so replacing textRect below loses no earlier narrowing. A badge 30 wide in a cell 120 wide
    // leaves 72 for the text.
    if (delta != 0.0) {
        const QString badge = deltaText(delta);
        const QFont bold = look::font(TextRole::tag);
        const tile::Pill pill = tile::tintedPill(delta > 0 ? colors.success : colors.danger);
        const int width = tile::pillWidth(bold, badge, pill);
        const QRect logical(cell.right() - width - gridCellPadding, cell.top() + 6, width,
                            cell.height() - 12);
        const QRect badgeRect = tile::placed(direction, cell, logical);
        tile::paintPill(painter, badgeRect, direction, badge, pill, bold);
        textRect = tile::placed(direction, cell,
                                QRect(cell.left() + gridCellPadding, cell.top(),
                                      cell.width() - width - 3 * gridCellPadding, cell.height()));
    }
    const QString text = index.data(Qt::DisplayRole).toString();
    const bool editable = index.flags() & Qt::ItemIsEditable;
    // The name keeps the primary colour even where it cannot be edited; other read-only cells are
    // toned down.
    QColor ink =
        editable || key == QLatin1String("name") ? colors.textPrimary : colors.textSecondary;
    QString shown = text;
    if (shown.isEmpty()) {
        shown = hintOf(key);
        ink = look::translucent(colors.textSecondary, look::Alpha::soft);
    }
    // The Arabic name starts at the right in either layout direction, as it does in its editor.
    const bool rightToLeftText = key == QLatin1String("nameAr");
    tile::drawElidedText(painter, textRect,
                         tile::startAlignment(rightToLeftText ? Qt::RightToLeft : direction) |
                             Qt::AlignVCenter,
                         shown, look::font(TextRole::body), ink);
    const QRect end = endButtonRect(cell, direction);
    if (key == QLatin1String("expiryDate"))
        tile::drawIcon(painter, end,
                       text.isEmpty() ? QStringLiteral("calendar") : QStringLiteral("close"),
                       text.isEmpty() ? colors.textSecondary : colors.error);
    else if (m_options.cellButtons && key == QLatin1String("code"))
        tile::drawIcon(painter, end, QStringLiteral("qr-scan"), colors.textSecondary);
    else if (m_options.cellButtons && isChoiceCell(key))
        tile::drawIcon(painter, end, QStringLiteral("add"), colors.primary);
    painter->restore();
}

// Handles a release on the end button and leaves other events to the base class. The button's
// place is worked out again from the same cell and direction that paint uses.
bool ProductGridDelegate::editorEvent(QEvent* event, QAbstractItemModel* model,
                                      const QStyleOptionViewItem& option,
                                      const QModelIndex& index) {
    if (event->type() == QEvent::MouseButtonRelease && hasEndButton(index)) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (endButtonRect(option.rect, option.direction).contains(mouse->position().toPoint())) {
            const QString key = index.data(ProductGridModel::KeyRole).toString();
            // Clearing goes through setData, so a cell that is not editable keeps its date. The
            // other two buttons change nothing here and only pass on the row, and for a choice
            // also the key.
            if (key == QLatin1String("expiryDate"))
                model->setData(index, QVariant(), Qt::EditRole);
            else if (key == QLatin1String("code"))
                emit scanRequested(index.row());
            else
                emit createRequested(index.row(), key);
            // True reports the release as handled, so the click does not also open the cell's
            // editor.
            return true;
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

ProductGridView::ProductGridView(QWidget* parent)
    : QTableView(parent) {
    setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked |
                    QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setTabKeyNavigation(true);
    setWordWrap(false);
    // The delegate draws each cell's border itself.
    setShowGrid(false);
    setAlternatingRowColors(true);
    horizontalHeader()->setHighlightSections(false);
    // Fixed sections cannot be dragged, so the widths come from applyWidths alone.
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setStretchLastSection(false);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(38);
    verticalHeader()->setDefaultAlignment(Qt::AlignCenter);
    connect(this, &QTableView::clicked, this, [this](const QModelIndex& index) {
        if (m_model && m_model->isTrailing(index.column()))
            emit trailingClicked(index.row());
    });
}

// The view must have its model through this method and not through setModel alone, since the
// widths, key handling and trailing clicks depend on m_model.
void ProductGridView::setGridModel(ProductGridModel* model) {
    m_model = model;
    setModel(model);
    // Connected after setModel, so on a reset the table and its header rebuild their sections
    // before the widths are applied. The direct call below sets the first widths, as no reset has
    // happened yet.
    connect(model, &QAbstractItemModel::modelReset, this, &ProductGridView::applyWidths);
    applyWidths();
}

void ProductGridView::applyWidths() {
    const QList<GridColumn>& columns = m_model->columns();
    for (int i = 0; i < columns.size(); ++i)
        setColumnWidth(i, columns[i].width);
    // The trailing column comes right after the shown ones, so its index equals their count.
    setColumnWidth(int(columns.size()), ProductGridModel::trailingWidth);
}

void ProductGridView::keyPressEvent(QKeyEvent* event) {
    const QModelIndex current = currentIndex();
    // While an editor is open, the keys belong to it and not to the cell.
    if (state() != QAbstractItemView::EditingState && current.isValid() && m_model) {
        switch (event->key()) {
        // Handled before the base class, where these keys could count as typing and open an
        // editor. The trailing column and read-only cells stay as they are, because setData
        // refuses them.
        case Qt::Key_Delete:
        case Qt::Key_Backspace:
            m_model->clearCell(current);
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // On a cell that cannot be edited, Return keeps the table's usual behaviour.
            if (current.flags() & Qt::ItemIsEditable)
                edit(current);
            else
                QTableView::keyPressEvent(event);
            return;
        default:
            break;
        }
    }
    QTableView::keyPressEvent(event);
}
