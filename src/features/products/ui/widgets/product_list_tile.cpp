/*
 * Shows one product as a row and turns mouse input into tapped, longPressed and deleteRequested.
 * The visible parts sit in m_content, a child that slides aside in a drag while the tile paints
 * the strip uncovered behind it. A press records its point in m_pressedAt, moves shift the
 * content, and the release puts it back and picks the signal. The picture comes from the loader's
 * cache or later by signal, with a placeholder until then.
 */
#include "features/products/ui/widgets/product_list_tile.h"

#include "core/utils/formatters.h"
#include "features/products/providers/stock_state.h"
#include "features/products/ui/product_texts.h"
#include "features/products/ui/widgets/expiry_badge.h"
#include "shared/widgets/app_icon.h"
#include "shared/widgets/network_image_loader.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

constexpr int pictureSize = 52;
constexpr int longPressMs = 500;
// Counted over both axes together: 5 pixels across and 3 down make 8 and still pass as a tap, 5
// and 4 make a drag.
constexpr int dragSlop = 8;

QColor stockColor(StockState state) {
    // With no default label, a compiler can warn when a new state is not handled here.
    switch (state) {
    case StockState::outOfStock:
        return QColor(0xDC2626);
    case StockState::lowStock:
        return QColor(0xD97706);
    case StockState::inStock:
        break;
    }
    return QColor(0x16A34A);
}

QLabel* plainLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

QLabel* pill(const QString& text, const QColor& color, int fontPoints, QWidget* parent) {
    QLabel* label = plainLabel(text, parent);
    // The background is the text colour at alpha 31 of 255, about 12 percent. Each arg() fills the
    // lowest marker left, so the calls must keep this order.
    label->setStyleSheet(QStringLiteral("color:%1;background:rgba(%2,%3,%4,31);border-radius:8px;"
                                        "padding:1px 8px;font-size:%5pt;font-weight:600;")
                             .arg(color.name())
                             .arg(color.red())
                             .arg(color.green())
                             .arg(color.blue())
                             .arg(fontPoints));
    return label;
}

} // namespace

ProductListTile::ProductListTile(const Product& product, int lowStockThreshold,
                                 const QString& currencySymbol, NetworkImageLoader* images,
                                 QWidget* parent)
    : QWidget(parent)
    , m_product(product)
    , m_content(new QWidget(this)) {
    const ProductTexts& texts = ProductTexts::current();
    // The content has to be opaque, because the tile fills its whole area with the delete colour
    // during a drag.
    m_content->setAutoFillBackground(true);
    auto* row = new QHBoxLayout(m_content);
    row->setContentsMargins(12, 8, 12, 8);

    m_picture = new QLabel(m_content);
    m_picture->setObjectName("productPicture");
    m_picture->setFixedSize(pictureSize, pictureSize);
    m_picture->setAlignment(Qt::AlignCenter);
    m_picture->setStyleSheet("background:#F3F4F6;border-radius:8px;");
    const QString address = product.image.value_or(QString());
    // Both a null loader and a missing address are allowed and leave the placeholder.
    if (images && !address.isEmpty())
        requestPicture(*images, address);
    else
        showPicture(std::nullopt);
    row->addWidget(m_picture);

    auto* texts_ = new QVBoxLayout;
    const bool rtl =
        layoutDirection() == Qt::RightToLeft || QLocale().textDirection() == Qt::RightToLeft;
    // Chosen once: a later change of direction realigns the name but does not swap it for the
    // other language.
    m_displayName = rtl && product.nameAr ? *product.nameAr : product.name;
    m_name = plainLabel(m_displayName, m_content);
    m_name->setObjectName("productName");
    m_name->setStyleSheet("font-weight:600;");
    m_name->setMinimumWidth(0);
    texts_->addWidget(m_name);
    if (product.code && !product.code->isEmpty()) {
        m_code = plainLabel(*product.code, m_content);
        m_code->setObjectName("productCode");
        m_code->setStyleSheet("color:#6B7280;font-size:9pt;");
        texts_->addWidget(m_code);
    }
    // Called once the labels exist; a product without a code has no code label, which alignTexts()
    // checks for.
    alignTexts();
    if (product.hasVariants)
        texts_->addWidget(pill(texts.variants, QColor(0x2563EB), 8, m_content), 0,
                          Qt::AlignLeading);
    if (product.expiryDate)
        texts_->addWidget(new ExpiryBadge(*product.expiryDate, QDate::currentDate(), m_content), 0,
                          Qt::AlignLeading);
    row->addLayout(texts_, 1);

    auto* figures = new QVBoxLayout;
    QLabel* price =
        plainLabel(Formatters::amount(product.sellingPrice, 2, currencySymbol), m_content);
    price->setObjectName("productPrice");
    price->setStyleSheet("font-weight:600;");
    figures->addWidget(price, 0, Qt::AlignTrailing);
    // One state drives both pills: it colours the quantity, and adds a second pill unless the
    // product is in stock.
    const StockState state =
        stockStateOf(product.quantity, product.reorderLevel, lowStockThreshold);
    const QColor color = stockColor(state);
    QLabel* quantity = pill(quantityText(product.quantity), color, 9, m_content);
    quantity->setObjectName("productQuantity");
    figures->addWidget(quantity, 0, Qt::AlignTrailing);
    if (state != StockState::inStock) {
        QLabel* label = pill(state == StockState::outOfStock ? texts.outOfStock : texts.lowStock,
                             color, 8, m_content);
        label->setObjectName("stockState");
        figures->addWidget(label, 0, Qt::AlignTrailing);
    }
    row->addLayout(figures);

    m_longPress.setSingleShot(true);
    m_longPress.setInterval(longPressMs);
    connect(&m_longPress, &QTimer::timeout, this, [this] {
        // Set so that the release which follows a long press does not also count as a tap.
        m_longPressed = true;
        emit longPressed();
    });
    // m_content is not in a layout of the tile, so its height must be passed on by hand, after its
    // rows are filled.
    setMinimumHeight(m_content->sizeHint().height());
}

void ProductListTile::showPicture(const std::optional<QImage>& image) {
    // A null image counts as no image, so the placeholder covers both.
    m_showsPlaceholder = !image || image->isNull();
    if (m_showsPlaceholder) {
        m_picture->setPixmap(appIconPixmap(QStringLiteral("inventory"), QColor(0x9CA3AF), 28));
        return;
    }
    // Fills the box, cropped to its rounded corners.
    const QImage filled = image->scaled(pictureSize, pictureSize, Qt::KeepAspectRatioByExpanding,
                                        Qt::SmoothTransformation);
    QPixmap picture(pictureSize, pictureSize);
    // A new pixmap holds undefined pixels; clearing it keeps the corners outside the clip
    // transparent.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath box;
    box.addRoundedRect(QRectF(0, 0, pictureSize, pictureSize), 8, 8);
    painter.setClipPath(box);
    // Centres the overflow: a 100 by 50 image is scaled to 104 by 52 and drawn at x = -26, losing
    // 26 pixels on each side.
    painter.drawImage(
        QPoint((pictureSize - filled.width()) / 2, (pictureSize - filled.height()) / 2), filled);
    painter.end();
    m_picture->setPixmap(picture);
}

// The picture arrives later, or never: a tile gone by then is simply no
// longer connected, and answers for other addresses are not this tile's.
void ProductListTile::requestPicture(NetworkImageLoader& images, const QString& address) {
    if (const auto cached = images.cached(address)) {
        showPicture(cached);
        return;
    }
    showPicture(std::nullopt);
    // Each handler must cut both connections, yet the handles are only known after connect()
    // returns. The shared pointers let the lambdas hold them beforehand.
    auto arrived = std::make_shared<QMetaObject::Connection>();
    auto refused = std::make_shared<QMetaObject::Connection>();
    const auto done = [arrived, refused] {
        QObject::disconnect(*arrived);
        QObject::disconnect(*refused);
    };
    *arrived = connect(&images, &NetworkImageLoader::loaded, this,
                       [this, address, done](const QString& loaded, const QImage& image) {
                           if (loaded != address)
                               return;
                           done();
                           showPicture(image);
                       });
    *refused =
        connect(&images, &NetworkImageLoader::failed, this, [address, done](const QString& failed) {
            if (failed == address)
                done();
        });
    // Called after both connects, so that an answer sent during load() itself is not missed.
    images.load(address);
}

// A label aligns its text by the direction of the text itself, so a Latin
// code (or name) under an Arabic layout would sit at the far end of its
// column; the start edge of the layout holds for every text of the column.
void ProductListTile::alignTexts() {
    // AlignAbsolute stops Qt from mirroring left and right by itself, so the side is picked by
    // hand.
    const Qt::Alignment start =
        Qt::AlignAbsolute | Qt::AlignVCenter | (isRightToLeft() ? Qt::AlignRight : Qt::AlignLeft);
    m_name->setAlignment(start);
    if (m_code)
        m_code->setAlignment(start);
}

void ProductListTile::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange)
        alignTexts();
}

int ProductListTile::swipeDistance(const QPoint& position) const {
    // Needs a press in progress, as m_pressedAt is read unchecked. The result is positive towards
    // the delete side: in a left-to-right layout, going from x = 200 to 150 gives 50.
    const int dx = position.x() - m_pressedAt->x();
    return isRightToLeft() ? dx : -dx;
}

void ProductListTile::placeContent(int offset) {
    // A drag the other way gives a negative distance and is held at 0, so the row slides to one
    // side only.
    m_offset = std::max(0, offset);
    m_content->move(isRightToLeft() ? m_offset : -m_offset, 0);
    update();
}

void ProductListTile::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    m_pressedAt = event->position().toPoint();
    m_longPressed = false;
    m_longPress.start();
}

void ProductListTile::mouseMoveEvent(QMouseEvent* event) {
    if (!m_pressedAt)
        return;
    const QPoint position = event->position().toPoint();
    // Once stopped, the long press does not start again in this press, even if the pointer comes
    // back.
    if ((position - *m_pressedAt).manhattanLength() > dragSlop)
        m_longPress.stop();
    placeContent(swipeDistance(position));
}

void ProductListTile::mouseReleaseEvent(QMouseEvent* event) {
    if (!m_pressedAt)
        return;
    m_longPress.stop();
    // Both values are taken before the reset below, since they need the point of the press.
    const int distance = swipeDistance(event->position().toPoint());
    const bool dragged = (event->position().toPoint() - *m_pressedAt).manhattanLength() > dragSlop;
    m_pressedAt.reset();
    // The row is back in place before a signal goes out, so handlers find the tile at rest.
    placeContent(0);
    // At a width of 300 the drag must pass 100 pixels; exactly 100 is not enough. A shorter drag
    // emits nothing.
    if (distance > width() / 3)
        emit deleteRequested();
    else if (!dragged && !m_longPressed)
        emit tapped();
}

// Under a dragged row: the bin on the error colour.
void ProductListTile::paintEvent(QPaintEvent*) {
    if (m_offset == 0)
        return;
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0xDC2626));
    const QPixmap bin = appIconPixmap(QStringLiteral("close"), Qt::white, 24);
    // 40 is the 24 pixel icon plus a 16 pixel margin: at a width of 300 it spans 260 to 284.
    const int x = isRightToLeft() ? 16 : width() - 40;
    painter.drawPixmap(x, (height() - 24) / 2, bin);
}

void ProductListTile::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // No layout sizes the content, so it follows the tile here, and the offset is applied again to
    // keep a drag in place.
    m_content->resize(size());
    placeContent(m_offset);
    // Shortened from the full name and not from the label's current text, so letters come back
    // when the tile widens.
    m_name->setText(m_name->fontMetrics().elidedText(m_displayName, Qt::ElideRight,
                                                     std::max(40, m_name->width())));
}
