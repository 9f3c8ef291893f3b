#pragma once

#include "core/db/tables/brands_table.h"
#include "shared/widgets/master_row_delegate.h"

#include <QWidget>

#include <memory>
#include <optional>

class BrandRepository;
class MasterListPane;
class MasterSheet;
class SearchText;
template <class T> class Watch;

// The active brands by name, with a search; a sheet adds or edits one, and a
// delete asks first. The list follows the table.
class BrandListScreen : public QWidget {
    Q_OBJECT

public:
    struct Services {
        BrandRepository& repository;
        SearchText& search;
    };

    explicit BrandListScreen(Services services, QWidget* parent = nullptr);
    ~BrandListScreen() override;

    MasterListPane* pane() const { return m_pane; }
    // Opens the sheet for a new brand (none) or for that brand.
    MasterSheet* openSheet(const std::optional<Brand>& brand);
    void confirmDelete(int row);

private:
    void restart();
    void present(const QList<Brand>& brands);
    void onPart(int row, MasterRowDelegate::Part part);

    Services m_services;
    MasterListPane* m_pane = nullptr;
    std::unique_ptr<Watch<QList<Brand>>> m_watch;
    QList<Brand> m_brands;
};
