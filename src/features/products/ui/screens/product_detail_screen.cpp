/*
 * Shows one product from a single asynchronous read. The title bar and a stack of busy, message
 * and body pages are made once; a successful read then builds a whole new scrolled body and drops
 * the old one, so nothing in it is updated in place by a later read. Within the body, variants
 * follow a live watch, supplier and category names are filled in as their look-ups finish, and a
 * history page is read when its tab is shown. Members that point into the body are valid only
 * until the next rebuild, which must clear or replace them.
 */
#include "features/products/ui/screens/product_detail_screen.h"

#include "core/l10n/reading_name.h"
#include "core/utils/bound_task.h"
#include "core/utils/formatters.h"
#include "core/utils/log_categories.h"
#include "features/catalogue/data/category_repository.h"
#include "features/contacts/data/contact_repository.h"
#include "features/products/data/product_history_repository.h"
#include "features/products/data/product_repository.h"
#include "features/products/data/product_variant_repository.h"
#include "features/products/providers/product_detail_figures.h"
#include "features/products/ui/models/variant_list_model.h"
#include "features/products/ui/product_detail_texts.h"
#include "features/products/ui/widgets/product_history_tab.h"
#include "features/products/ui/widgets/variant_edit_sheet.h"
#include "features/products/ui/widgets/variant_tile_delegate.h"
#include "shared/router/router.h"
#include "shared/theme/look.h"
#include "shared/theme/shell_colors.h"
#include "shared/widgets/app_icon.h"
#include "shared/widgets/data_label.h"
#include "shared/widgets/l_button.h"
#include "shared/widgets/l_card.h"
#include "shared/widgets/network_image_loader.h"
#include "shared/widgets/screen_title.h"
#include "shared/widgets/scroll_column.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QLabel>
#include <QListView>
#include <QProgressBar>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabWidget>

using namespace product_figures;

namespace {

const QString editRoute = QStringLiteral("product-edit");
constexpr int detailPictureSize = 80;
// The list's fixed height is computed from this number, so it has to agree with the height at
// which the delegate lays out a row. Otherwise the last rows are cut off or a gap is left under
// them, as the list has no scroll bar of its own.
constexpr int variantRowHeight = 56;

// A small rounded chip of text on a ground.
// A pill of text: neutral, or in a hue's tint.
QLabel* chip(const QString& text, QWidget* parent, const QString& name,
             std::optional<Hue> hue = std::nullopt) {
    auto* label = plainDataLabel(text, parent, name);
    look::setComponent(label, look::Component::pill);
    if (hue)
        look::setHue(label, *hue);
    // Maximum keeps the pill from growing past the width of its text when the layout has room to
    // spare.
    label->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    return label;
}

// The in-stock case leaves the switch and shares the final return, which also gives a value
// outside the enum a result. There is no default label, so a compiler can warn when a new state is
// added and not handled here. stockWord() has the same shape, and the two must be extended
// together.
Hue stockHue(StockState state) {
    switch (state) {
    case StockState::outOfStock:
        return Hue::red;
    case StockState::lowStock:
        return Hue::amber;
    case StockState::inStock:
        break;
    }
    return Hue::green;
}

QString stockWord(StockState state) {
    const ProductDetailTexts& texts = ProductDetailTexts::current();
    switch (state) {
    case StockState::outOfStock:
        return texts.outOfStock;
    case StockState::lowStock:
        return texts.lowStock;
    case StockState::inStock:
        break;
    }
    return texts.inStock;
}

// A key figure: the label in small faint type, the value in bold in the
// card's hue, and a second line when there is one.
QWidget* figureCard(const QString& name, const QString& label, const QString& value,
                    const QString& second, Hue hue) {
    // The card starts without a parent; the grid layout in buildFigures() gives it one when the
    // card is added there.
    auto* card = new QFrame;
    card->setObjectName(name);
    look::setComponent(card, look::Component::card);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(2);
    auto* caption = plainDataLabel(label, card);
    look::setText(caption, TextRole::caption, look::Tone::muted);
    column->addWidget(caption);
    auto* figure = plainDataLabel(value, card, QStringLiteral("figureValue"));
    look::setTextRole(figure, TextRole::figure);
    look::setHue(figure, hue);
    column->addWidget(figure);
    // An empty second text adds no label at all, so the card has no blank line at its foot. The
    // margin figure relies on this.
    if (!second.isEmpty()) {
        auto* line = plainDataLabel(second, card, QStringLiteral("figureSecond"));
        look::setText(line, TextRole::fine, look::Tone::muted);
        column->addWidget(line);
    }
    return card;
}

// A label at the start and its value at the end; returns the value's label.
QLabel* addDetailRow(QVBoxLayout* column, const QString& label, const QString& value,
                     const QString& name) {
    // The column must already be installed on a widget, because that widget becomes the parent of
    // both labels. The returned value label lets a caller replace the text later, as the supplier
    // and category rows do.
    QWidget* parent = column->parentWidget();
    auto* row = new QHBoxLayout;
    auto* caption = plainDataLabel(label, parent);
    look::setText(caption, TextRole::caption, look::Tone::muted);
    auto* text = plainDataLabel(value, parent, name);
    look::setTextRole(text, TextRole::label);
    text->setWordWrap(true);
    row->addWidget(caption);
    // The value keeps to the end whatever the direction of its own text.
    row->addStretch(1);
    row->addWidget(text);
    column->addLayout(row);
    return text;
}

} // namespace

ProductDetailScreen::ProductDetailScreen(Services services, QString id, QWidget* parent)
    : QWidget(parent)
    , m_services(services)
    , m_id(std::move(id)) {
    setObjectName(QStringLiteral("productDetailScreen"));
    // The frame comes first: loadProduct() switches the page stack to the busy page straight away,
    // and both are created in buildFrame().
    buildFrame();
    loadProduct();
}

// Defined here and not in the header, where WatchBase is only forward-declared: the unique_ptr
// member needs the complete type to delete it. Members go before the child widgets, so the watch
// is gone by the time the widgets its handlers touch are destroyed.
ProductDetailScreen::~ProductDetailScreen() = default;

void ProductDetailScreen::buildFrame() {
    const ProductDetailTexts& texts = ProductDetailTexts::current();
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    auto* title = plainDataLabel(texts.productDetails, this, QStringLiteral("detailTitle"));
    styleScreenTitle(title);
    bar->addWidget(title, 1);
    m_edit = new LButton(texts.edit, LButtonVariant::outlined, this);
    m_edit->setObjectName(QStringLiteral("editButton"));
    m_edit->setIconName(QStringLiteral("edit"));
    m_edit->setToolTip(texts.edit);
    // The button appears once the product form exists.
    m_edit->setVisible(m_services.router.hasScreen(QStringLiteral("/products/edit/") + m_id));
    connect(m_edit, &QPushButton::clicked, this, [this] {
        // This screen stays under the form: back from it, the product is read again.
        connect(
            &m_services.router, &Router::popped, this, [this] { loadProduct(); },
            Qt::SingleShotConnection);
        m_services.router.pushNamed(editRoute, {{QStringLiteral("id"), m_id}});
    });
    bar->addWidget(m_edit);
    layout->addLayout(bar);

    m_states = new QStackedWidget(this);
    m_states->setObjectName(QStringLiteral("detailStates"));
    m_busy = new QWidget(m_states);
    m_busy->setObjectName(QStringLiteral("detailBusy"));
    auto* busyLayout = new QVBoxLayout(m_busy);
    auto* spinner = makeProgressBar(m_busy, QString(), 0);
    spinner->setFixedSize(120, 6);
    busyLayout->addWidget(spinner, 0, Qt::AlignCenter);
    m_message = plainDataLabel(QString(), m_states, QStringLiteral("detailMessage"));
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    // The busy page is added first, which makes it the stack's current page. Pages are switched by
    // widget and not by index, since the body page is removed and added again with each rebuild.
    m_states->addWidget(m_busy);
    m_states->addWidget(m_message);
    layout->addWidget(m_states, 1);
}

// Runs at construction, after the edit form is popped and after a variant is saved. The old body
// stays alive in the stack behind the busy page until a new product arrives; after a failed read
// it is still held, and the next successful read replaces it.
void ProductDetailScreen::loadProduct() {
    m_states->setCurrentWidget(m_busy);
    bindTask(
        this, m_services.products.getById(m_id),
        [this](const std::optional<Product>& product) {
            // An empty result means the read worked but found no such product, so it gets the
            // plain "no data" text and no log entry. A failed read goes to the other handler,
            // which logs it and shows its own message.
            if (product)
                showProduct(*product);
            else
                showMessage(ProductDetailTexts::current().noDataAvailable);
        },
        [this](const QString& error) {
            qCWarning(lcUi) << "product detail could not read the product:" << error;
            showMessage(error);
        });
}

void ProductDetailScreen::showMessage(const QString& text) {
    m_message->setText(text);
    m_states->setCurrentWidget(m_message);
}

void ProductDetailScreen::showProduct(const Product& product) {
    // A product read again replaces what was shown.
    if (m_scroll) {
        // removeWidget() only takes the page out of the stack, it does not delete it. The deletion
        // is deferred because the variant sheet is opened by widgets inside this body, and a
        // handler of theirs could still be running.
        m_states->removeWidget(m_scroll);
        m_scroll->deleteLater();
        m_historyTabs.clear();
        // The watch goes before the model pointer is cleared, since its handler writes through
        // m_variants while the old widgets still await deletion. Both are cleared here and not in
        // buildVariantList(), because a product that no longer has variants never gets that far.
        m_variantWatch.reset();
        m_variants = nullptr;
    }
    auto* scroll = new QScrollArea(m_states);
    m_scroll = scroll;
    scroll->setObjectName(QStringLiteral("detailBody"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_body = new QWidget(scroll);
    m_columns = new QBoxLayout(QBoxLayout::TopToBottom, m_body);
    m_columns->setContentsMargins(0, 0, 0, 0);
    m_columns->setSpacing(16);

    auto* main = new QVBoxLayout;
    main->setSpacing(12);
    main->addWidget(buildHeaderCard(product));
    main->addWidget(buildFigures(product));
    main->addWidget(buildVariants(product));
    main->addWidget(buildDetails(product));
    main->addStretch(1);
    auto* side = new QVBoxLayout;
    side->setSpacing(12);
    side->addWidget(buildActivity());
    side->addStretch(1);
    // Equal stretch gives both columns half the width when they stand side by side.
    m_columns->addLayout(main, 1);
    m_columns->addLayout(side, 1);
    scroll->setWidget(m_body);
    m_states->addWidget(scroll);
    m_states->setCurrentWidget(scroll);
    // The new column layout starts top to bottom, and no resize event need follow a rebuild.
    // Without this call a wide window could keep the narrow arrangement until it is next resized.
    arrange();
    // The first page has to be asked for by hand: the tab widget made it current while it was
    // being filled, before its signal was connected to loadTab(). A rebuild therefore also returns
    // the activity to the sales tab.
    loadTab(0);
}

QWidget* ProductDetailScreen::buildHeaderCard(const Product& product) {
    const ProductDetailTexts& texts = ProductDetailTexts::current();
    auto* content = new QWidget;
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);
    row->addWidget(buildPicture(product), 0, Qt::AlignTop);

    auto* column = new QVBoxLayout;
    column->setSpacing(6);
    const QString name = readingName(product, layoutDirection() == Qt::RightToLeft);
    auto* title = plainDataLabel(name, content, QStringLiteral("productName"));
    title->setWordWrap(true);
    look::setTextRole(title, TextRole::heading);
    column->addWidget(title);
    // A product without a code gets no chip, and the rows below move up.
    if (product.code) {
        QLabel* code = chip(*product.code, content, QStringLiteral("productCode"));
        look::setMonospace(code);
        column->addWidget(code, 0, Qt::AlignLeading);
    }
    if (product.hasVariants) {
        auto* flag = new QFrame(content);
        flag->setObjectName(QStringLiteral("hasVariantsChip"));
        look::setComponent(flag, look::Component::iconBadge);
        auto* flagRow = new QHBoxLayout(flag);
        flagRow->setContentsMargins(8, 2, 8, 2);
        flagRow->setSpacing(4);
        auto* icon = new QLabel(flag);
        look::setIconPixmap(icon, QStringLiteral("layers"), look::Tone::primary, 14);
        flagRow->addWidget(icon);
        auto* hasVariants = plainDataLabel(texts.hasVariants, flag, QStringLiteral("hasVariants"));
        look::setText(hasVariants, TextRole::tag, look::Tone::primary);
        flagRow->addWidget(hasVariants);
        column->addWidget(flag, 0, Qt::AlignLeading);
    }
    // One state picks both the word and the hue, so the badge cannot say one thing and be coloured
    // as another.
    const StockState state = badgeState(product.quantity, product.reorderLevel);
    column->addWidget(chip(wholeOr(product.quantity, 1) + QStringLiteral(" · ") + stockWord(state),
                           content, QStringLiteral("stockBadge"), stockHue(state)),
                      0, Qt::AlignLeading);
    column->addStretch(1);
    row->addLayout(column, 1);
    return new LCard(content);
}

QWidget* ProductDetailScreen::buildPicture(const Product& product) {
    auto* picture = new QLabel;
    picture->setObjectName(QStringLiteral("productPicture"));
    picture->setFixedSize(detailPictureSize, detailPictureSize);
    picture->setAlignment(Qt::AlignCenter);
    look::setComponent(picture, look::Component::well);
    // Shared by the cached and the downloaded case. The placeholder icon is cleared before the
    // picture is set, and the aspect ratio is kept: an image of 400 by 200 becomes 80 by 40,
    // centred in the square.
    const auto show = [picture](const QImage& image) {
        look::clearIcon(picture);
        picture->setPixmap(QPixmap::fromImage(image).scaled(
            detailPictureSize, detailPictureSize, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    };
    // The placeholder is set before anything else is tried, so it remains when the product has no
    // image, when there is no loader, and for as long as no matching image arrives.
    look::setIconPixmap(picture, QStringLiteral("inventory"), look::Tone::muted, 36);
    const QString address = product.image.value_or(QString());
    NetworkImageLoader* images = m_services.images;
    if (address.isEmpty() || !images)
        return picture;
    if (const auto image = images->cached(address)) {
        show(*image);
        return picture;
    }
    // Connected before load() is called, so a result reported during that call is not missed. The
    // label is the connection's context, which ends the connection when a rebuild deletes the
    // label.
    connect(images, &NetworkImageLoader::loaded, picture,
            [address, show](const QString& loaded, const QImage& image) {
                // The loader's signal reports the images of other addresses too, so each label
                // must pick out its own. Without the test, it would show whichever picture was
                // loaded last.
                if (loaded == address)
                    show(image);
            });
    images->load(address);
    return picture;
}

QWidget* ProductDetailScreen::buildFigures(const Product& product) {
    const ProductDetailTexts& texts = ProductDetailTexts::current();
    auto* grid = new QWidget;
    grid->setObjectName(QStringLiteral("figures"));
    auto* layout = new QGridLayout(grid);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    // Computed once, because the margin's text and its hue both depend on it. A margin of exactly
    // 0 counts as green; only a negative one is red.
    const double margin = profitMargin(product.sellingPrice, product.purchasePrice);
    layout->addWidget(figureCard(QStringLiteral("purchaseFigure"), texts.purchasePrice,
                                 Formatters::amount(product.purchasePrice), texts.perUnit,
                                 Hue::red),
                      0, 0);
    layout->addWidget(figureCard(QStringLiteral("sellingFigure"), texts.sellingPrice,
                                 Formatters::amount(product.sellingPrice), texts.perUnit,
                                 Hue::green),
                      0, 1);
    // The second line is the stock's value at purchase price, not at selling price: 12 units
    // bought at 2.50 each give 30.
    layout->addWidget(
        figureCard(QStringLiteral("stockFigure"), texts.stockQuantity, wholeOr(product.quantity, 2),
                   Formatters::amount(product.quantity * product.purchasePrice), Hue::blue),
        1, 0);
    layout->addWidget(figureCard(QStringLiteral("marginFigure"), texts.profitMargin,
                                 marginText(margin), QString(),
                                 margin >= 0 ? Hue::green : Hue::red),
                      1, 1);
    return grid;
}

QWidget* ProductDetailScreen::buildVariants(const Product& product) {
    const ProductDetailTexts& texts = ProductDetailTexts::current();
    // The product's own flag decides, not the number of variants. A flagged product whose variants
    // are all gone still gets the section, which then shows its empty page, while an unflagged one
    // gets only the button and starts no watch.
    if (!product.hasVariants) {
        auto* manage = new LButton(texts.manageVariants, LButtonVariant::outlined);
        manage->setObjectName(QStringLiteral("manageVariants"));
        manage->setIconName(QStringLiteral("layers"));
        // An empty optional asks the sheet for a new variant; a tap on a row of the list passes
        // the existing one instead.
        connect(manage, &QPushButton::clicked, this, [this] { openVariantSheet(std::nullopt); });
        return manage;
    }
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("variantsSection"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* header = new QHBoxLayout;
    auto* icon = new QLabel(content);
    look::setIconPixmap(icon, QStringLiteral("layers"), look::Tone::primary, 20);
    header->addWidget(icon);
    auto* title = plainDataLabel(texts.variants, content);
    look::setTextRole(title, TextRole::label);
    header->addWidget(title, 1);
    auto* add = new LButton(texts.addVariant, LButtonVariant::outlined, content);
    add->setObjectName(QStringLiteral("addVariant"));
    add->setIconName(QStringLiteral("add"));
    connect(add, &QPushButton::clicked, this, [this] { openVariantSheet(std::nullopt); });
    header->addWidget(add);
    column->addLayout(header);
    column->addWidget(buildVariantList(content));
    return new LCard(content);
}

// Builds four pages, busy, error, empty and list, and lets the watch choose between them. The
// section starts on busy and leaves it at the watch's first report, whether that is a value or a
// failure.
QWidget* ProductDetailScreen::buildVariantList(QWidget* parent) {
    const ProductDetailTexts& texts = ProductDetailTexts::current();
    auto* states = new QStackedWidget(parent);
    states->setObjectName(QStringLiteral("variantStates"));
    auto* busy = makeProgressBar(states, QStringLiteral("variantsBusy"), 0);
    busy->setMaximumHeight(4);
    auto* error = plainDataLabel(QString(), states, QStringLiteral("variantsError"));
    error->setWordWrap(true);
    look::setTone(error, look::Tone::error);
    auto* empty = new QWidget(states);
    empty->setObjectName(QStringLiteral("variantsEmpty"));
    auto* emptyColumn = new QVBoxLayout(empty);
    auto* emptyIcon = new QLabel(empty);
    look::setIconPixmap(emptyIcon, QStringLiteral("layers"), look::Tone::faint, 32);
    emptyColumn->addWidget(emptyIcon, 0, Qt::AlignHCenter);
    auto* emptyText = plainDataLabel(texts.noVariants, empty);
    look::setTone(emptyText, look::Tone::muted);
    emptyColumn->addWidget(emptyText, 0, Qt::AlignHCenter);

    m_variants = new VariantListModel(states);
    auto* view = new QListView(states);
    view->setObjectName(QStringLiteral("variantList"));
    view->setModel(m_variants);
    view->setItemDelegate(new VariantTileDelegate(view));
    view->setUniformItemSizes(true);
    view->setFrameShape(QFrame::NoFrame);
    view->setSelectionMode(QAbstractItemView::NoSelection);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setMouseTracking(true);
    view->viewport()->setAttribute(Qt::WA_Hover);
    view->viewport()->setCursor(Qt::PointingHandCursor);
    view->viewport()->setBackgroundRole(QPalette::AlternateBase);
    connect(view, &QListView::clicked, this, [this](const QModelIndex& index) {
        openVariantSheet(m_variants->variantAt(index.row()));
    });
    // The casts give the braced list a single element type, which the range loop needs, as the
    // page variables are pointers to different classes.
    for (QWidget* page : {static_cast<QWidget*>(busy), static_cast<QWidget*>(error), empty,
                          static_cast<QWidget*>(view)})
        states->addWidget(page);
    states->setCurrentWidget(busy);

    // The list follows the table: a variant written anywhere shows at once.
    auto watch = m_services.variants.watchByProduct(m_id);
    // A plain pointer for the handlers, since the unique_ptr is moved into the member below. The
    // move does not change the object's address, and the handlers run only on the watch's own
    // signals, so they cannot outlive it.
    auto* live = watch.get();
    connect(live, &WatchBase::changed, states, [this, live, states, view, empty] {
        // A watch without a value counts as an empty list and leads to the empty page.
        m_variants->setVariants(live->value().value_or(QList<ProductVariant>()));
        const int rows = m_variants->rowCount();
        // Every row shows: the page scrolls, not the list.
        view->setFixedHeight(std::max(1, rows) * variantRowHeight);
        states->setCurrentWidget(rows == 0 ? empty : static_cast<QWidget*>(view));
    });
    connect(live, &WatchBase::failed, states, [states, error](const QString& message) {
        qCWarning(lcUi) << "product detail could not read the variants:" << message;
        error->setText(ProductDetailTexts::current().errorPrefix + message);
        states->setCurrentWidget(error);
    });
    // The member keeps the watch alive after this method returns; as a local it would be destroyed
    // here and the list would never change.
    m_variantWatch = std::move(watch);
    return states;
}

void ProductDetailScreen::openVariantSheet(const std::optional<ProductVariant>& variant) {
    // A false result means nothing was saved, so the body stays as it is, along with the scroll
    // position and the chosen tab.
    if (!showVariantEditSheet(this, m_services.variants, m_id, variant))
        return;
    // The product changes with its variants (its flag, its stock): read it again.
    qCDebug(lcUi) << "product detail: variant saved, reading" << m_id << "again";
    loadProduct();
}

QWidget* ProductDetailScreen::buildDetails(const Product& product) {
    const ProductDetailTexts& texts = ProductDetailTexts::current();
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("details"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    addDetailRow(column, texts.purchasePrice, Formatters::amount(product.purchasePrice),
                 QStringLiteral("purchasePriceValue"));
    addDetailRow(column, texts.sellingPrice, Formatters::amount(product.sellingPrice),
                 QStringLiteral("sellingPriceValue"));
    addDetailRow(column, texts.tax, quantityText(product.tax) + QLatin1Char('%'),
                 QStringLiteral("taxValue"));
    // Only the exact type "percent" is shown as a percentage. For any other type the number is an
    // amount of money, so a discount of 10 is either 10% or 10 in currency.
    addDetailRow(column, texts.discount,
                 product.discountType == QLatin1String("percent")
                     ? quantityText(product.discount) + QLatin1Char('%')
                     : Formatters::amount(product.discount),
                 QStringLiteral("discountValue"));
    // The names are looked up in place; "—" stands while they load and
    // when there is no such record.
    const QString pending = QStringLiteral("—");
    if (product.supplierId) {
        QLabel* value =
            addDetailRow(column, texts.supplier, pending, QStringLiteral("supplierValue"));
        // Each look-up is bound to its value label and not to the screen, because the label is
        // what the handler writes to, and a rebuild can delete it while the screen lives on. A
        // failure is only logged and leaves the dash in place.
        bindTask(
            value, m_services.contacts.getById(*product.supplierId),
            [value](const std::optional<Contact>& contact) {
                if (contact)
                    value->setText(readingName(*contact));
            },
            [](const QString& error) { qCWarning(lcUi) << "supplier look-up failed:" << error; });
    }
    if (product.categoryId) {
        QLabel* value =
            addDetailRow(column, texts.category, pending, QStringLiteral("categoryValue"));
        bindTask(
            value, m_services.categories.getById(*product.categoryId),
            [value](const std::optional<Category>& category) {
                if (category)
                    value->setText(category->name);
            },
            [](const QString& error) { qCWarning(lcUi) << "category look-up failed:" << error; });
    }
    return new LCard(content);
}

QWidget* ProductDetailScreen::buildActivity() {
    const ProductDetailTexts& texts = ProductDetailTexts::current();
    m_tabs = new QTabWidget;
    m_tabs->setObjectName(QStringLiteral("activityTabs"));
    m_tabs->setDocumentMode(true);
    const QStringList trade{texts.date, texts.quantity, texts.price, texts.total};
    const QStringList counts{texts.date, texts.systemQty, texts.countedQty, texts.variance};
    // The order matters: loadTab() takes index 0 as sales, 1 as purchases and 2 as stock counts.
    // This array and the names below are read by the same index, so a new or moved page means
    // changing both, the loop's bound and loadTab().
    const std::pair<QString, QStringList> pages[] = {{texts.salesHistory, trade},
                                                     {texts.purchaseHistory, trade},
                                                     {texts.stockMovements, counts}};
    const QString names[] = {QStringLiteral("salesTab"), QStringLiteral("purchasesTab"),
                             QStringLiteral("stockTab")};
    for (int i = 0; i < 3; ++i) {
        auto* tab = new ProductHistoryTab(pages[i].second, m_tabs);
        tab->setObjectName(names[i]);
        tab->setFixedHeight(activityHeight);
        m_historyTabs.append(tab);
        m_tabs->addTab(tab, pages[i].first);
    }
    // A page's lines are read each time it is shown.
    connect(m_tabs, &QTabWidget::currentChanged, this, &ProductDetailScreen::loadTab);
    return new LCard(m_tabs, texts.productActivity);
}

void ProductDetailScreen::loadTab(int index) {
    // QTabWidget reports -1 when it has no current page, so the index is checked at both ends
    // before it is used.
    if (index < 0 || index >= m_historyTabs.size())
        return;
    ProductHistoryTab* tab = m_historyTabs[index];
    tab->showBusy();
    // The handlers keep the tab itself and not its index, so a slow read still lands on the page
    // it was started for after the user has moved to another one.
    const auto failed = [tab](const QString& error) { tab->showError(error); };
    if (index == 2) {
        bindTask(
            tab, m_services.history.stockCounts(m_id),
            [tab](const QList<ProductCountLine>& lines) {
                QList<ProductHistoryRow> rows;
                for (const ProductCountLine& line : lines)
                    rows.append(ProductHistoryRow::ofCount(line));
                // Counts have no totals, so no summary is passed; sales and purchases pass one
                // below.
                tab->showRows(std::move(rows), std::nullopt);
            },
            failed);
        return;
    }
    // Sales and purchases share one path and differ only in the query, the captions and the hue.
    // The history brings its own number of decimal places, which is used for the lines and the
    // total alike so that they match.
    const bool sales = index == 0;
    bindTask(
        tab, sales ? m_services.history.sales(m_id) : m_services.history.purchases(m_id),
        [tab, sales](const ProductTradeHistory& history) {
            const ProductDetailTexts& texts = ProductDetailTexts::current();
            QList<ProductHistoryRow> rows;
            for (const ProductTradeLine& line : history.lines)
                rows.append(ProductHistoryRow::ofTrade(line, history.places));
            const ProductHistoryTab::Summary summary{
                .first = (sales ? texts.totalSold : texts.totalPurchased) + texts.labelSeparator +
                         historyQuantity(history.baseQuantity),
                .second = (sales ? texts.totalRevenue : texts.total) + texts.labelSeparator +
                          Formatters::amount(history.total, history.places),
                .secondHue = sales ? Hue::green : Hue::blue,
            };
            tab->showRows(std::move(rows), summary);
        },
        failed);
}

void ProductDetailScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    arrange();
}

// Turns the one layout instead of rebuilding widgets, so tabs and loaded rows survive a resize. At
// 760 pixels the columns stand side by side, at 759 they are stacked. The null check covers
// resizes that come before the first product is shown.
void ProductDetailScreen::arrange() {
    if (!m_columns)
        return;
    m_columns->setDirection(width() >= sideBySideWidth ? QBoxLayout::LeftToRight
                                                       : QBoxLayout::TopToBottom);
}
