#pragma once

#include <QFrame>

class QVBoxLayout;

// A rounded card around content, with an optional title. A tappable card
// reports clicks anywhere on it.
class LCard : public QFrame {
    Q_OBJECT
public:
    explicit LCard(QWidget* child, const QString& title = {}, bool tappable = false,
                   QWidget* parent = nullptr);

signals:
    void tapped();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool m_tappable;
};
