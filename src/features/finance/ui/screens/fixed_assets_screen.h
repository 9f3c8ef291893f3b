#pragma once

#include "features/finance/data/fixed_asset.h"
#include "features/finance/providers/asset_list_state.h"

#include <QWidget>

#include <memory>
#include <optional>

class MasterListPane;
class MasterSheet;
class Clock;
class FixedAssetRepository;
class LBottomSheet;
class QLabel;
class QToolButton;
class SearchText;
template <class T> class Watch;

// The fixed-asset register: a summary strip, a search, a status filter and
// the assets by name, a page at a time. A tap opens an asset's figures with
// the actions its status allows; a sheet adds or edits one.
class FixedAssetsScreen : public QWidget {
    Q_OBJECT

public:
    struct Services {
        FixedAssetRepository& repository;
        AssetListState& state;
        SearchText& search;
        const Clock& clock;
    };

    explicit FixedAssetsScreen(Services services, QWidget* parent = nullptr);
    ~FixedAssetsScreen() override;

    MasterListPane* pane() const { return m_pane; }
    QWidget* summaryStrip() const { return m_summary; }
    QToolButton* filterButton() const { return m_filter; }
    const QList<FixedAssetModel>& assets() const { return m_assets; }

    LBottomSheet* openDetail(const FixedAssetModel& asset);
    MasterSheet* openSheet(const std::optional<FixedAssetModel>& asset);
    void confirmDispose(const FixedAssetModel& asset, LBottomSheet* detail = nullptr);
    void confirmDelete(const FixedAssetModel& asset, LBottomSheet* detail = nullptr);

private:
    void buildSummary(QWidget* parent);
    void restart();
    void present();
    void presentSummary();
    void loadMore();
    // Follows the first m_limit assets of the search and filter.
    void watchPage();

    Services m_services;
    MasterListPane* m_pane = nullptr;
    QWidget* m_summary = nullptr;
    QList<QLabel*> m_summaryValues;
    QToolButton* m_filter = nullptr;
    std::unique_ptr<Watch<QList<FixedAssetModel>>> m_watch;
    std::unique_ptr<Watch<FixedAssetSummary>> m_summaryWatch;
    QList<FixedAssetModel> m_assets;
    int m_limit = 0;
};
