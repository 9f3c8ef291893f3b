#pragma once

#include "features/finance/data/currency_item.h"

#include <QWidget>

#include <optional>

class MasterListPane;
class MasterSheet;
class CurrencyRepository;
class CurrencyScreenState;
class LTextField;
class QComboBox;
class QLabel;
class QTabWidget;
class SearchText;

// The business's currencies in three tabs: the list (a sheet adds or edits
// one; a rate dialog re-rates one that is not base; a delete asks first), the
// converter between two active currencies, and a currency's rate history.
class CurrencyScreen : public QWidget {
    Q_OBJECT

public:
    struct Services {
        CurrencyRepository& repository;
        CurrencyScreenState& state;
        SearchText& search;
    };

    explicit CurrencyScreen(Services services, QWidget* parent = nullptr);

    QTabWidget* tabs() const { return m_tabs; }
    MasterListPane* listPane() const { return m_list; }
    MasterListPane* historyPane() const { return m_history; }
    QComboBox* historyPicker() const { return m_historyPicker; }
    QComboBox* fromPicker() const { return m_from; }
    QComboBox* toPicker() const { return m_to; }
    LTextField* amountField() const { return m_amount; }
    QLabel* resultLabel() const { return m_result; }
    QWidget* resultBox() const { return m_resultBox; }

    // Opens the sheet for a new currency (none) or for that one.
    MasterSheet* openSheet(const std::optional<CurrencyItem>& currency);
    MasterSheet* openRateDialog(const CurrencyItem& currency);
    void confirmDelete(const CurrencyItem& currency);

private:
    QWidget* buildConverter();
    QWidget* buildHistory();
    void presentList();
    void presentPickers();
    void presentHistory();
    void presentResult();

    Services m_services;
    QTabWidget* m_tabs = nullptr;
    MasterListPane* m_list = nullptr;
    MasterListPane* m_history = nullptr;
    QComboBox* m_historyPicker = nullptr;
    QComboBox* m_from = nullptr;
    QComboBox* m_to = nullptr;
    LTextField* m_amount = nullptr;
    QWidget* m_resultBox = nullptr;
    QLabel* m_result = nullptr;
    QList<CurrencyItem> m_listed;
};
