#pragma once

#include <QLabel>

// An amount as text: rounded to `decimals` digits (none unless asked), with
// thousands separators and an optional symbol before the digits.
class LAmountText : public QLabel {
    Q_OBJECT
public:
    explicit LAmountText(double amount, int decimals = 0, const QString& symbol = {},
                         QWidget* parent = nullptr);

    void setAmount(double amount);

private:
    int m_decimals;
    QString m_symbol;
};
