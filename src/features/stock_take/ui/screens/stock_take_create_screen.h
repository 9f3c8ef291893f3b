/*
 * Declares the form's state and the calls that drive it from outside. The public setters and the
 * form's own signals change the same state, and the private render brings the widgets in line with
 * it. The widgets are raw pointers because their Qt parents own them; the category watch is owned
 * by the screen itself.
 */
#pragma once

#include <QDateTime>
#include <QWidget>

#include <memory>
#include <optional>

class CategoryRepository;
class Database;
class LButton;
class LChipRow;
class LTextField;
class QComboBox;
class QDateEdit;
class QLabel;
class QListView;
class QPlainTextEdit;
class QProgressBar;
class QStackedWidget;
class Router;
class StockTakeProductPickerModel;
class StockTakeRepository;
template <class T> class Watch;
struct Category;

// A new stock take (route "stock-take-new"): the next reference, the date,
// the kind of count with its category or products, and notes. "Start Count"
// creates it, lines and all, and replaces this screen with its count.
class StockTakeCreateScreen : public QWidget {
    Q_OBJECT

public:
    // Held as references, so whoever opens the screen must keep these objects alive for as long as
    // it exists.
    struct Services {
        StockTakeRepository& repository;
        CategoryRepository& categories;
        Database& database;
        Router& router;
    };

    explicit StockTakeCreateScreen(Services services, QWidget* parent = nullptr);
    ~StockTakeCreateScreen() override;

    bool isLoading() const { return m_loading; }
    const QString& reference() const { return m_reference; }
    const QString& scopeType() const { return m_scopeType; }
    void setScopeType(const QString& scopeType);
    void setCategory(const std::optional<QString>& categoryId);
    StockTakeProductPickerModel& products() const { return *m_products; }
    std::optional<QString> scopeValue() const;
    bool canCreate() const;
    void setDate(const QDate& day);
    void createStockTake();

private:
    void buildForm(QWidget* page);
    // The word class declares QVBoxLayout on the spot, as it is not among the declarations above.
    void buildScopePickers(class QVBoxLayout* column);
    void fillCategories();
    void render();

    Services m_services;
    QString m_reference;
    QDateTime m_date = QDateTime::currentDateTime();
    bool m_loading = true;
    bool m_saving = false;
    // Has to equal the repository's fullScope, which cannot be named here with the class only
    // declared; otherwise no chip would match at the start.
    QString m_scopeType = QStringLiteral("full");
    // Empty while no category is chosen.
    std::optional<QString> m_categoryId;
    std::unique_ptr<Watch<QList<Category>>> m_categoryWatch;
    StockTakeProductPickerModel* m_products = nullptr;

    QStackedWidget* m_pages = nullptr;
    LTextField* m_referenceField = nullptr;
    QDateEdit* m_dateEdit = nullptr;
    LChipRow* m_scopeChips = nullptr;
    QWidget* m_categoryBox = nullptr;
    QComboBox* m_categoryCombo = nullptr;
    QLabel* m_categoryError = nullptr;
    QWidget* m_productBox = nullptr;
    QLabel* m_chosenCount = nullptr;
    QListView* m_productView = nullptr;
    QLabel* m_noProducts = nullptr;
    QPlainTextEdit* m_notes = nullptr;
    LButton* m_startButton = nullptr;
    QProgressBar* m_progress = nullptr;
};
