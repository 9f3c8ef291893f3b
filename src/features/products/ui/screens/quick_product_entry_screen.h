#pragma once

#include <memory>

#include "features/products/providers/product_grids.h"

#include <QWidget>

class BrandRepository;
class CategoryRepository;
class Database;
class EntryGridModel;
class GridColumnChoice;
class LButton;
class Preferences;
class ProductGridView;
class QButtonGroup;
class QLabel;
class Router;
class UnitRepository;

// Many new products typed at once, one a row, and created with one Save All.
// Which optional columns show is remembered under "qpe_visible_cols"; the
// category, brand and unit cells can create a new record on the spot; the
// code cell opens the barcode scanner. The invoice type is shown and kept,
// and does not change what Save All creates.
class QuickProductEntryScreen : public QWidget {
    Q_OBJECT
public:
    struct Services {
        Database& database;
        Preferences& preferences;
        CategoryRepository& categories;
        BrandRepository& brands;
        UnitRepository& units;
        Router& router;
    };

    explicit QuickProductEntryScreen(Services services, QWidget* parent = nullptr);
    ~QuickProductEntryScreen() override;

    EntryGridModel& model() const { return *m_model; }
    ProductGridView* view() const { return m_view; }
    QString invoiceType() const { return m_invoiceType; }
    bool saving() const { return m_saving; }

    void submit();

protected:
    void changeEvent(QEvent* event) override;

private:
    void buildHeader(QLayout* layout);
    void buildInvoiceBar(QLayout* layout);
    void buildGrid(QLayout* layout);
    void buildFooter(QLayout* layout);
    void loadReference();
    void showOutcomes(const QList<EntryOutcome>& outcomes);
    void scanForRow(int row);
    void quickCreate(int row, const QString& key);
    void setSaving(bool saving);
    void renderFooter();
    void retranslate();

    Services m_services;
    EntryGridModel* m_model = nullptr;
    ProductGridView* m_view = nullptr;
    std::unique_ptr<GridColumnChoice> m_columns;
    GridReferenceRows m_referenceRows;
    QString m_invoiceType = QStringLiteral("opening_inventory");
    bool m_saving = false;
    QLabel* m_title = nullptr;
    LButton* m_saveAll = nullptr;
    LButton* m_addRow = nullptr;
    QLabel* m_invoiceLabel = nullptr;
    QButtonGroup* m_invoiceGroup = nullptr;
    QLabel* m_count = nullptr;
    QLabel* m_footerType = nullptr;
};
