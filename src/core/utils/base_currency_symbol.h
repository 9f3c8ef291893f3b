#pragma once

#include <QObject>
#include <QString>

// The symbol shown beside amounts of the base currency. The owner of the
// currencies sets it; lists and sheets read it each time they draw an amount
// and repaint on changed(), so an open screen follows a new base currency.
// Empty until the currencies are read.
class BaseCurrencySymbol : public QObject {
    Q_OBJECT

public:
    // The application's one value.
    static BaseCurrencySymbol& shared();

    const QString& text() const { return m_text; }
    // Announces changed() only when the symbol differs.
    void set(const QString& symbol);

signals:
    void changed();

private:
    QString m_text;
};
