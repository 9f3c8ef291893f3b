#pragma once

#include "core/db/tables/products_table.h"

#include <QTimer>
#include <QWidget>

class NetworkImageLoader;
class QLabel;

// One row of the product list: picture, names, code, variants and expiry
// marks, selling price, and the quantity coloured by its stock state. A click
// is a tap, holding the button a long press, and dragging the row from its
// end towards its start asks for deletion; the row springs back either way,
// its owner takes it out. A picture from a web address comes through
// `images` and shows when it arrives; the box icon stands in until then and
// when it cannot be had.
class ProductListTile : public QWidget {
    Q_OBJECT

public:
    ProductListTile(const Product& product, int lowStockThreshold, const QString& currencySymbol,
                    NetworkImageLoader* images, QWidget* parent = nullptr);

    const Product& product() const { return m_product; }
    // True while the box icon stands in for the picture.
    bool showsPlaceholder() const { return m_showsPlaceholder; }

signals:
    void tapped();
    void longPressed();
    void deleteRequested();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // How far the row has been dragged towards its start, in pixels.
    int swipeDistance(const QPoint& position) const;
    void placeContent(int offset);
    void alignTexts();
    void showPicture(const std::optional<QImage>& image);
    void requestPicture(NetworkImageLoader& images, const QString& address);

    Product m_product;
    QWidget* m_content;
    QLabel* m_picture;
    bool m_showsPlaceholder = true;
    QLabel* m_name;
    QLabel* m_code = nullptr;
    QString m_displayName;
    QTimer m_longPress;
    std::optional<QPoint> m_pressedAt;
    bool m_longPressed = false;
    int m_offset = 0;
};
