#pragma once

#include <QAbstractButton>

// One row of the sidebar. The current row is tinted with a bar along its
// left edge (in both reading directions); a destructive row is drawn in the
// error colour.
class SidebarTile : public QAbstractButton {
    Q_OBJECT
public:
    SidebarTile(QString iconName, QString label, bool destructive, QWidget* parent = nullptr);

    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    void setLabel(const QString& label);
    QString label() const { return m_label; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_iconName;
    QString m_label;
    bool m_destructive;
    bool m_selected = false;
};
