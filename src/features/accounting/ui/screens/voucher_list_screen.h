#pragma once

#include <QWidget>

class Database;
class LButton;
class LBottomSheet;
class LChipRow;
class LListBody;
class QListView;
class QTimer;
class Router;
class TitleSearch;
class VoucherListFilter;
class VoucherListModel;
class VoucherListNotifier;
class VoucherRepository;

// Every voucher, newest first, following the database: a search by number in
// the title bar, the type chips and the status chips (both together), and the
// button that offers the screens writing a new voucher; a tap opens the
// voucher. The filter lives in VoucherListFilter and outlasts the screen.
// F5 reads the list again from the start.
class VoucherListScreen : public QWidget {
    Q_OBJECT

public:
    struct Services {
        VoucherRepository& repository;
        VoucherListFilter& filter;
        Database& database;
        Router& router;
    };

    explicit VoucherListScreen(Services services, QWidget* parent = nullptr);

    VoucherListNotifier& list() const { return *m_list; }
    QListView* listView() const { return m_view; }
    TitleSearch* search() const { return m_search; }
    // Opens the sheet of the screens that write a voucher.
    LBottomSheet* openNewVoucherMenu();

private:
    void buildHeader();
    void buildChips();
    void buildBody();
    void render();
    void renderChips();
    void openVoucher(int row);

    Services m_services;
    VoucherListNotifier* m_list = nullptr;
    VoucherListModel* m_model = nullptr;
    TitleSearch* m_search = nullptr;
    QTimer* m_searchPause = nullptr;
    LButton* m_add = nullptr;
    LChipRow* m_typeChips = nullptr;
    LChipRow* m_statusChips = nullptr;
    LListBody* m_body = nullptr;
    QListView* m_view = nullptr;
};
