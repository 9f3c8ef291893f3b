#pragma once

#include <QAbstractButton>

// One item of the bottom bar: icon, label and an optional count badge. The
// selected item is drawn in the primary colour with a short bar above it.
class BottomNavItem : public QAbstractButton {
    Q_OBJECT
public:
    BottomNavItem(QString iconName, QString label, QWidget* parent = nullptr);

    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    void setLabel(const QString& label);
    QString label() const { return m_label; }
    void setBadgeText(const QString& text);
    QString badgeText() const { return m_badge; }

    QSize sizeHint() const override { return {72, 60}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_iconName;
    QString m_label;
    QString m_badge;
    bool m_selected = false;
};
