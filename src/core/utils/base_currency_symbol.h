#pragma once

#include <QObject>
#include <QString>

// The symbol shown beside amounts of the base currency, and the digits its
// amounts are shown with. The owner of the currencies sets them; lists and
// sheets read them each time they draw an amount and repaint on changed(), so
// an open screen follows a new base currency. Empty, and two digits, until
// the currencies are read.
class BaseCurrencySymbol : public QObject {
    Q_OBJECT

public:
    // The application's one value.
    static BaseCurrencySymbol& shared();

    const QString& text() const { return m_text; }
    // Announces changed() only when the symbol differs.
    void set(const QString& symbol);

    // Digits after the decimal point (0 to 9).
    int places() const { return m_places; }
    // Clamped to 0 to 9; announces changed() only when the digits differ.
    void setPlaces(int places);

signals:
    void changed();

private:
    QString m_text;
    int m_places;

    BaseCurrencySymbol();
};
