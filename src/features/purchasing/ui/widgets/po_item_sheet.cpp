/*
 * Runs the entry of one purchase order line on two stacked pages, a product search and the fields
 * of the chosen product. A pick goes through selectProduct, which reads the variants, may ask for
 * one in a second sheet, and ends in choose; that fills the fields, turns the page and may start a
 * read of the units. The widgets hold the typed text, while m_draft holds the choice and decides
 * prices, following tax and validity. Unit reads answer later and are told apart by m_unitRead.
 * openPoItemSheet wraps it all in a bottom sheet and passes the confirmed line on.
 */
#include "features/purchasing/ui/widgets/po_item_sheet.h"

#include "core/l10n/common_texts.h"
#include "core/utils/bound_task.h"
#include "core/utils/formatters.h"
#include "core/utils/money.h"
#include "core/utils/number_parser.h"
#include "features/products/ui/models/product_list_model.h"
#include "features/purchasing/data/purchasing_texts.h"
#include "shared/theme/alpha.h"
#include "shared/theme/look.h"
#include "shared/theme/shell_colors.h"
#include "shared/widgets/data_label.h"
#include "shared/widgets/data_text.h"
#include "shared/widgets/l_bottom_sheet.h"
#include "shared/widgets/l_button.h"
#include "shared/widgets/l_search_bar.h"
#include "shared/widgets/l_text_field.h"
#include "shared/widgets/tile_painting.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QListWidget>
#include <QPainter>
#include <QPointer>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// A product of the search: a box avatar, the name, its purchase price under
// it and its stock at the end.
class PoProductRowDelegate : public QStyledItemDelegate {
public:
    PoProductRowDelegate(const ProductListModel& model, QObject* parent)
        : QStyledItemDelegate(parent)
        , m_model(model) {}

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
        // The 24 covers paint's insets, 2 and 8 at the top and again at the bottom, the 2 between
        // name and price, and 2 to spare.
        return {240, QFontMetrics(look::font(TextRole::body)).height() +
                         QFontMetrics(look::font(TextRole::caption)).height() + 24};
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        if (index.row() >= m_model.rowCount())
            return;
        const Product& product = m_model.productAt(index.row());
        const PurchasingTexts& texts = PurchasingTexts::current();
        const ShellColors& colors = ShellColors::current();
        const Qt::LayoutDirection dir = option.direction;
        // Two pixels are left free above and below, so the highlights of neighbouring rows do not
        // touch.
        const QRect row = option.rect.adjusted(0, 2, 0, -2);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        if (option.state & (QStyle::State_MouseOver | QStyle::State_Selected))
            tile::paintRowHighlight(painter, row);
        const QRect inner = row.adjusted(10, 8, -10, -8);
        const int avatar = 32;
        const QRect circle = tile::placed(
            dir, inner, {inner.left(), inner.center().y() - avatar / 2, avatar, avatar});
        tile::paintDisc(painter, circle, colors.primary, look::Alpha::tint);
        tile::drawIcon(painter, circle.adjusted(7, 7, -7, -7), QStringLiteral("inventory"),
                       colors.primary);
        const QFont stockFont = look::font(TextRole::caption);
        const QString stock = texts.stockLine.arg(shortestRealText(product.quantity));
        // The stock text is measured first because the name and price get what it leaves. In a row
        // 240 wide with a stock width of 60, the texts start at 54 and are 229 - 60 - 12 - 54 =
        // 103 wide, ending 12 pixels before the stock. The extra 4 give the stock text some slack
        // against being elided.
        const int stockWidth = QFontMetrics(stockFont).horizontalAdvance(stock) + 4;
        const int textLeft = inner.left() + avatar + 12;
        const int textWidth = inner.right() - stockWidth - 12 - textLeft;
        const QFont nameFont = look::font(TextRole::body);
        const int nameHeight = QFontMetrics(nameFont).height();
        tile::drawElidedText(
            painter, tile::placed(dir, inner, {textLeft, inner.top(), textWidth, nameHeight}),
            tile::startAlignment(dir) | Qt::AlignVCenter, ProductListModel::displayName(product),
            nameFont, colors.textPrimary);
        tile::drawElidedText(painter,
                             tile::placed(dir, inner,
                                          {textLeft, inner.top() + nameHeight + 2, textWidth,
                                           QFontMetrics(stockFont).height()}),
                             tile::startAlignment(dir) | Qt::AlignVCenter,
                             texts.purchasePriceLine.arg(Formatters::amount(product.purchasePrice)),
                             stockFont, colors.textSecondary);
        tile::drawElidedText(
            painter,
            tile::placed(dir, inner,
                         {inner.right() - stockWidth, inner.top(), stockWidth, inner.height()}),
            tile::endAlignment(dir) | Qt::AlignVCenter, stock, stockFont, colors.textSecondary);
        painter->restore();
    }

private:
    const ProductListModel& m_model;
};

// The factor as the unit list writes it: whole without decimals, else two.
QString factorText(double factor) {
    // 12 gives "12", 2.5 gives "2.50" and 0.001 gives "0.00". The 1e15 bound keeps the cast within
    // qint64 and also turns away infinity, which equals its own truncation.
    if (factor == std::trunc(factor) && std::abs(factor) < 1e15)
        return QString::number(qint64(factor));
    return QString::number(factor, 'f', 2);
}

} // namespace

PoItemSheet::PoItemSheet(Services services, QWidget* parent)
    : QWidget(parent)
    , m_services(std::move(services)) {
    setObjectName(QStringLiteral("poItemSheet"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 0, 16, 16);
    layout->setSpacing(10);
    auto* title = dataLabel(PurchasingTexts::current().addItem, this, TextRole::heading);
    layout->addWidget(title);
    m_pages = new QStackedWidget(this);
    layout->addWidget(m_pages, 1);
    // The order fixes the page numbers: choose shows page 1 and forgetProduct page 0, so the
    // search must be added first.
    buildSearchPage();
    buildLinePage();
}

void PoItemSheet::buildSearchPage() {
    const PurchasingTexts& texts = PurchasingTexts::current();
    auto* page = new QWidget(m_pages);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    m_search = new LSearchBar(texts.search, LSearchBar::defaultDebounceMs, page);
    m_search->setObjectName(QStringLiteral("poProductSearch"));
    layout->addWidget(m_search);
    m_notifier = new ProductListNotifier(m_services.products, m_services.database, this);
    m_model = new ProductListModel(*m_notifier, m_services.threshold, nullptr, this);
    connect(m_search, &LSearchBar::searchChanged, m_notifier, &ProductListNotifier::setSearch);
    auto* body = new QStackedWidget(page);
    auto* busy = dataLabel(QString(), body, TextRole::body);
    auto* none = dataLabel(texts.noProducts, body, TextRole::body, look::Tone::muted);
    none->setObjectName(QStringLiteral("poNoProducts"));
    none->setAlignment(Qt::AlignCenter);
    m_list = new QListView(body);
    m_list->setObjectName(QStringLiteral("poProductList"));
    m_list->setModel(m_model);
    m_list->setItemDelegate(new PoProductRowDelegate(*m_model, m_list));
    // The delegate's size hint ignores the row, so the view may measure one item and use its size
    // for the rest.
    m_list->setUniformItemSizes(true);
    m_list->setMouseTracking(true);
    m_list->setFrameShape(QFrame::NoFrame);
    body->addWidget(busy);
    body->addWidget(none);
    body->addWidget(m_list);
    // The busy page shows only while nothing has been read yet. A reload with products already
    // present keeps the list in view, and an empty result after loading shows the "no products"
    // text. Index 0 is the busy label because it was added first.
    const auto render = [this, body, none] {
        const ProductListState& state = m_notifier->state();
        if (state.isLoading && state.products.isEmpty())
            body->setCurrentIndex(0);
        else
            body->setCurrentWidget(state.products.isEmpty() ? static_cast<QWidget*>(none) : m_list);
    };
    connect(m_notifier, &ProductListNotifier::changed, this, render);
    // Sets the starting page by hand, as the connection above acts only on later changes.
    render();
    // Shared by clicked and activated, so mouse and keyboard choose a product in the same way.
    const auto pick = [this](const QModelIndex& index) {
        if (index.isValid() && index.row() < m_model->rowCount())
            selectProduct(m_model->productAt(index.row()));
    };
    connect(m_list, &QListView::clicked, this, pick);
    connect(m_list, &QListView::activated, this, pick);
    layout->addWidget(body, 1);
    m_pages->addWidget(page);
    // Comes last, once the model, the list and render are connected, so the first change it brings
    // is shown.
    m_notifier->reload();
}

void PoItemSheet::buildLinePage() {
    const PurchasingTexts& texts = PurchasingTexts::current();
    auto* page = new QWidget(m_pages);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);

    auto* card = new QFrame(page);
    look::setComponent(card, look::Component::card);
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(12, 10, 8, 10);
    auto* icon = new QLabel(card);
    look::setComponent(icon, look::Component::iconBadge);
    look::setIconPixmap(icon, QStringLiteral("inventory"), look::Tone::primary, 20);
    icon->setFixedSize(36, 36);
    icon->setAlignment(Qt::AlignCenter);
    row->addWidget(icon);
    m_chosenName = dataLabel(QString(), card, TextRole::label);
    m_chosenName->setObjectName(QStringLiteral("poChosenProduct"));
    alignData(m_chosenName, Qt::AlignLeading);
    m_chosenName->setWordWrap(true);
    row->addWidget(m_chosenName, 1);
    auto* close = new QToolButton(card);
    close->setObjectName(QStringLiteral("poForgetProduct"));
    close->setAutoRaise(true);
    close->setToolTip(texts.changeProduct);
    look::setIcon(close, QStringLiteral("close"), look::Tone::muted);
    connect(close, &QToolButton::clicked, this, &PoItemSheet::forgetProduct);
    row->addWidget(close);
    layout->addWidget(card);

    m_unitsBusy = dataLabel(QStringLiteral("…"), page, TextRole::caption, look::Tone::muted);
    m_unitsBusy->setVisible(false);
    layout->addWidget(m_unitsBusy);
    m_unitCaption = dataLabel(texts.unit, page, TextRole::caption, look::Tone::muted);
    layout->addWidget(m_unitCaption);
    m_unitBox = new QComboBox(page);
    m_unitBox->setObjectName(QStringLiteral("poUnitBox"));
    // QComboBox emits activated only for a choice by the user. Filling the box and setting its
    // index in loadUnits therefore does not reach unitChosen and leaves the price alone.
    connect(m_unitBox, &QComboBox::activated, this, &PoItemSheet::unitChosen);
    layout->addWidget(m_unitBox);

    const auto field = [&](const QString& label, const QString& name, const QString& text) {
        auto* edit = new LTextField(label, page);
        edit->setObjectName(name);
        edit->setText(text);
        layout->addWidget(edit);
        return edit;
    };
    m_quantity = field(texts.quantity, QStringLiteral("poQuantity"), QStringLiteral("1"));
    m_price = field(texts.purchasePrice, QStringLiteral("poPrice"), QString());
    m_tax = field(texts.tax, QStringLiteral("poTax"), QStringLiteral("0"));
    m_discount = field(texts.discount, QStringLiteral("poDiscount"), QStringLiteral("0"));
    // Quantity and price edits ask the draft for a new tax, while an edit of the tax itself is
    // reported through taxTyped; whether the tax still follows is the draft's decision.
    connect(m_quantity, &LTextField::edited, this, &PoItemSheet::refreshTax);
    connect(m_price, &LTextField::edited, this, &PoItemSheet::refreshTax);
    connect(m_tax, &LTextField::edited, this, [this] { m_draft.taxTyped(); });

    auto* confirm = new LButton(texts.confirm, LButtonVariant::primary, page);
    confirm->setObjectName(QStringLiteral("poConfirmItem"));
    confirm->setIconName(QStringLiteral("check"));
    confirm->setFullWidth(true);
    connect(confirm, &QPushButton::clicked, this, &PoItemSheet::confirm);
    layout->addWidget(confirm);
    layout->addStretch(1);
    m_pages->addWidget(page);
    // Caption and box stay hidden until loadUnits finds more than one unit.
    m_unitCaption->setVisible(false);
    m_unitBox->setVisible(false);
}

QString PoItemSheet::unitEntry(const ProductUnit& unit, bool isBase) {
    return isBase ? unit.unitName : unit.unitName + QStringLiteral(" x") + factorText(unit.factor);
}

void PoItemSheet::selectProduct(const Product& product) {
    // The variants are read for every product, and the answer decides more than the hasVariants
    // flag: any variant found leads to the question, even with the flag off. The product is copied
    // into the callback because the caller's reference need not live until the answer comes. Until
    // choose runs, the draft is untouched.
    bindTask(this, m_services.variantsOf(product.id),
             [this, product](const QList<ProductVariant>& variants) {
                 if (!variants.isEmpty())
                     askVariant(product, variants);
                 // A product marked as having variants but with none active
                 // cannot be chosen.
                 else if (!product.hasVariants)
                     choose(product, std::nullopt);
             });
}

void PoItemSheet::askVariant(const Product& product, const QList<ProductVariant>& variants) {
    const PurchasingTexts& texts = PurchasingTexts::current();
    auto* sheet = new LBottomSheet(
        this, {.initial = 0.7, .smallest = 0.4, .largest = 0.7, .fitContent = true});
    sheet->setObjectName(QStringLiteral("poVariantSheet"));
    QVBoxLayout* layout = sheet->contentLayout();
    auto* header = new QHBoxLayout;
    auto* glyph = new QLabel(sheet);
    look::setIconPixmap(glyph, QStringLiteral("layers"), look::Tone::primary, 22);
    header->addWidget(glyph);
    auto* names = new QVBoxLayout;
    names->addWidget(dataLabel(product.name, sheet, TextRole::subheading));
    names->addWidget(dataLabel(texts.selectVariant, sheet, TextRole::caption, look::Tone::muted));
    header->addLayout(names, 1);
    auto* close = new QToolButton(sheet);
    close->setAutoRaise(true);
    close->setToolTip(texts.close);
    look::setIcon(close, QStringLiteral("close"), look::Tone::muted);
    connect(close, &QToolButton::clicked, sheet, &LBottomSheet::dismiss);
    header->addWidget(close);
    layout->addLayout(header);
    auto* list = new QListWidget(sheet);
    list->setObjectName(QStringLiteral("poVariantList"));
    list->setSpacing(4);
    // Items are added in the order of variants, so a row number in the list is also the index into
    // variants.
    for (const ProductVariant& variant : variants) {
        // The quantity is cut to a whole number, not rounded: 7.9 shows as 7.
        new QListWidgetItem(variant.name + QLatin1Char('\n') +
                                texts.variantLine.arg(plainAmountText(variant.purchasePrice))
                                    .arg(qint64(std::trunc(variant.quantity))),
                            list);
    }
    layout->addWidget(list, 1);
    // The click handler belongs to the variant sheet, not to this widget, so it checks a guarded
    // pointer that turns null if this widget is destroyed first.
    QPointer<PoItemSheet> self(this);
    // Product and variants are captured by value, as the references passed to askVariant end long
    // before the click. The row is read before dismiss, while list and item are certain to exist.
    connect(list, &QListWidget::itemClicked, sheet,
            [self, sheet, list, product, variants](QListWidgetItem* item) {
                const int row = list->row(item);
                sheet->dismiss();
                if (self && row >= 0 && row < variants.size())
                    self->choose(product, variants[row]);
            });
    sheet->open();
}

void PoItemSheet::choose(const Product& product, const std::optional<ProductVariant>& variant) {
    // The draft must take the choice first, since the name and base price below are read back from
    // it. The price text must in turn be set before refreshTax, which computes from the fields.
    // Quantity and discount keep what was typed for an earlier product, while the price is
    // replaced.
    m_draft.choose(product, variant);
    m_chosenName->setText(m_draft.chosenName());
    m_price->setText(plainAmountText(m_draft.basePrice()));
    m_price->setError(std::nullopt);
    // Removes the units of an earlier product and brings the current index to -1, which is what
    // confirm passes on when this product has no units to choose from.
    m_unitBox->clear();
    m_unitBox->setVisible(false);
    m_unitCaption->setVisible(false);
    refreshTax();
    m_pages->setCurrentIndex(1);
    // Counted here and not in loadUnits, so a late answer for an earlier product is dropped even
    // when this one reads no units.
    ++m_unitRead;
    if (product.multiUnitEnabled && product.unitId && !product.unitId->isEmpty())
        loadUnits(product);
}

void PoItemSheet::loadUnits(const Product& product) {
    m_loadingUnits = true;
    m_unitsBusy->setVisible(true);
    // The callbacks keep the number of their own read. If read 3 is under way and the product is
    // forgotten, m_unitRead becomes 4, and the answer carrying 3 returns without touching the
    // form.
    const int read = m_unitRead;
    bindTask(
        this, m_services.unitsOf(product.id),
        [this, read](const QList<ProductUnit>& units) {
            if (read != m_unitRead)
                return;
            m_loadingUnits = false;
            m_unitsBusy->setVisible(false);
            // The draft and the box receive the units in the same order, because unitChosen and
            // confirm hand the box's index to the draft as the unit's position.
            m_draft.setUnits(units);
            m_unitBox->clear();
            // The base unit comes first and is the one entry without a factor.
            for (qsizetype i = 0; i < units.size(); ++i)
                m_unitBox->addItem(unitEntry(units[i], i == 0), units[i].unitId);
            // A single unit is also selected although the box stays hidden, so confirm passes
            // index 0 for it and -1 for an empty list.
            m_unitBox->setCurrentIndex(units.isEmpty() ? -1 : 0);
            // A choice needs two units at least.
            m_unitBox->setVisible(units.size() > 1);
            m_unitCaption->setVisible(units.size() > 1);
            emit unitsLoaded();
        },
        [this, read](const QString&) {
            // A failed read ends the wait just as an answered one does, and unitsLoaded is emitted
            // too, so a listener is not left waiting. The box stays empty and hidden, and the
            // fields stay usable.
            if (read != m_unitRead)
                return;
            m_loadingUnits = false;
            m_unitsBusy->setVisible(false);
            emit unitsLoaded();
        });
}

void PoItemSheet::unitChosen(int index) {
    // No text from the draft means the price field is left as it is. Otherwise the unit's price
    // replaces even a typed one, its error mark goes, and the tax is worked out again from the new
    // price.
    const std::optional<QString> price = m_draft.priceTextForUnit(index);
    if (!price)
        return;
    m_price->setText(*price);
    m_price->setError(std::nullopt);
    refreshTax();
}

void PoItemSheet::refreshTax() {
    // Works from the texts in the fields, so callers that set the price must do so first. No value
    // means the tax field keeps its content.
    const std::optional<QString> tax =
        m_draft.followingTaxText(m_quantity->text(), m_price->text());
    if (!tax)
        return;
    m_tax->setText(*tax);
    m_tax->setError(std::nullopt);
}

void PoItemSheet::forgetProduct() {
    m_draft.forget();
    // Makes the answer of a running unit read stale. That answer returns before it clears the busy
    // state, so the flag and the label have to be reset here.
    ++m_unitRead;
    m_loadingUnits = false;
    m_unitsBusy->setVisible(false);
    m_pages->setCurrentIndex(0);
}

void PoItemSheet::confirm() {
    if (!m_draft.product())
        return;
    const QString required = CommonTexts::current().fieldRequired;
    const int chosen = m_unitBox->currentIndex();
    const PoLineDraft::Checked checked =
        m_draft.check({m_quantity->text(), m_price->text(), m_tax->text(), m_discount->text()},
                      m_loadingUnits ? std::nullopt : std::optional(chosen));
    // A field that passes has its error cleared, so each confirm renews all four marks and none is
    // left over from an earlier try.
    const auto mark = [&](LTextField* field, bool ok, const QString& refused) {
        field->setError(ok ? std::nullopt : std::optional(refused));
    };
    const PurchasingTexts& texts = PurchasingTexts::current();
    mark(m_quantity, checked.quantityOk, required);
    mark(m_price, checked.priceOk, required);
    // Tax and discount have two refusal texts: a value that was read but not accepted gets its own
    // reason, and one that could not be read gets the "required" text.
    mark(m_tax, checked.taxOk, checked.taxRead ? texts.taxNegative : required);
    mark(m_discount, checked.discountOk,
         checked.discountRead ? texts.discountBeyondAmount : required);
    // Without a line nothing is emitted, and the sheet stays open with its marks for correction.
    if (checked.line)
        emit confirmed(*checked.line);
}

LBottomSheet* openPoItemSheet(
    QWidget* host, PoItemSheet::Services services, std::optional<Product> preselected,
    std::function<void(const PurchaseOrderItemInput&, const QString& productName)> onLine) {
    auto* sheet = new LBottomSheet(host, {.initial = 0.85, .smallest = 0.5, .largest = 0.95});
    sheet->setObjectName(QStringLiteral("poItemBottomSheet"));
    // The content is a child of the sheet and lives no longer than it, which is why the handler
    // below may capture both as plain pointers.
    auto* content = new PoItemSheet(std::move(services), sheet);
    sheet->contentLayout()->addWidget(content, 1);
    QObject::connect(content, &PoItemSheet::confirmed, sheet,
                     [sheet, content, onLine](const PurchaseOrderItemInput& line) {
                         // Read before dismiss, while the content is certain to exist. It is the
                         // product's own name, without the variant's, and the product id stands in
                         // if no product is set.
                         const QString name =
                             content->product() ? content->product()->name : line.productId;
                         sheet->dismiss();
                         // Called after dismiss, so the receiver runs when the sheet has already
                         // been told to close.
                         onLine(line, name);
                     });
    sheet->open();
    if (preselected)
        QTimer::singleShot(0, content,
                           [content, product = *preselected] { content->selectProduct(product); });
    return sheet;
}
