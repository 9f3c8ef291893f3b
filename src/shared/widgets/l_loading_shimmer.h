#pragma once

#include <QTimer>
#include <QWidget>

#include <optional>

enum class LShimmerType { list, grid, card };

// Placeholder shapes swept by a moving highlight while data loads.
class LLoadingShimmer : public QWidget {
    Q_OBJECT
public:
    explicit LLoadingShimmer(LShimmerType type = LShimmerType::list, int itemCount = 6,
                             std::optional<qreal> itemHeight = std::nullopt,
                             QWidget* parent = nullptr);

    // The placeholder shapes for the given width, in widget coordinates.
    QList<std::pair<QRectF, qreal>> shapes(int width) const;

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    LShimmerType m_type;
    int m_itemCount;
    std::optional<qreal> m_itemHeight;
    qreal m_phase = 0;
    QTimer m_timer;
};
