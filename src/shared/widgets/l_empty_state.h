#pragma once

#include <QWidget>

#include <functional>

// The placeholder of an empty list or a failed load: icon, title, optional
// subtitle and, when both a label and an action are given, a button.
class LEmptyState : public QWidget {
    Q_OBJECT
public:
    LEmptyState(const QString& iconName, const QString& title, const QString& subtitle = {},
                const QString& actionLabel = {}, std::function<void()> onAction = {},
                QWidget* parent = nullptr);
};
