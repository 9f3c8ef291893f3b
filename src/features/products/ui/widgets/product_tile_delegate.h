#pragma once

#include <QCache>
#include <QFont>
#include <QHash>
#include <QPersistentModelIndex>
#include <QPixmap>
#include <QStyledItemDelegate>

#include <optional>

enum class StockState;
struct ShellColors;

// The colour of a stock state in rows and their pills: error, warning or
// success.
QColor stockColor(StockState state, const ShellColors& colors);

// Paints one row of the product list from the roles of ProductListModel:
// picture (or the box icon), name, code, variants and expiry marks, selling
// price, the quantity in a pill of its stock state's colour and, when low or
// out, the state's label. Every row has the same height. The layout follows
// the view's layout direction (the picture at the start edge); colours come
// from the theme in force. A row being swiped is drawn moved towards its
// start over the bin on the error colour.
class ProductTileDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    // Where the parts of a row go, in view coordinates.
    struct Parts {
        QRect picture;
        QRect name;
        QRect code;
        QRect marks;
        QRect price;
        QRect quantity;
        QRect stockLabel;
    };

    explicit ProductTileDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    Parts partsOf(const QStyleOptionViewItem& option, const QModelIndex& index) const;

    // The row dragged `offset` pixels towards its start; none: no row.
    void setSwipe(const QModelIndex& index, int offset);

private:
    // The row's fonts, derived from the view's font, with their heights and
    // the widths of the figures measured so far: every row measures the same
    // few prices and quantities again, and shaping a text costs more than
    // looking its width up.
    struct Fonts {
        QFont base{};
        QFont name{};
        QFont code{};
        QFont pill{};
        int nameHeight = 0;
        int codeHeight = 0;
        int pillHeight = 0;
        QHash<QString, int> nameWidths{};
        QHash<QString, int> pillWidths{};
    };
    Fonts& fontsFor(const QFont& base) const;
    static int widthIn(const QFont& font, QHash<QString, int>& widths, const QString& text);

    void paintContent(QPainter* painter, const QStyleOptionViewItem& option,
                      const QModelIndex& index) const;
    void paintPicture(QPainter* painter, const QRect& box, const QVariant& picture) const;
    void paintMarks(QPainter* painter, const QStyleOptionViewItem& option, const QRect& area,
                    const QModelIndex& index) const;

    QPersistentModelIndex m_swiped;
    int m_swipeOffset = 0;
    // Pictures scaled to the box, by the cache key of the image they came from.
    mutable QCache<qint64, QPixmap> m_scaled{200};
    mutable std::optional<Fonts> m_fonts;
};
