#pragma once

#include "core/l10n/reading_name.h"
#include "features/accounting/data/voucher_repository.h"
#include "shared/widgets/document_sections.h"

#include <QWidget>

class ActionRunner;
class DocumentLinesModel;
class LButton;
class LoadStateStack;
struct DocumentLineRow;
class QVBoxLayout;
class Router;

// One voucher: its status, header, lines as debits and credits with their
// totals, and the actions its status allows (a draft: approve, delete; an
// approved voucher: reverse; any other status: none). Each confirmed action
// runs alone, its buttons disabled and the first one busy meanwhile. The page
// follows its stored voucher: a number or status written after it opened (the
// server's number once a push stores it) shows at once. A line's account is
// named in the reading language when the account is known here.
class VoucherDetailScreen : public QWidget {
    Q_OBJECT

public:
    struct Services {
        VoucherRepository& repository;
        Router& router;
    };

    enum class Action { approve, reverse, remove };

    VoucherDetailScreen(Services services, QString id, QWidget* parent = nullptr);

    // The action buttons shown, top to bottom.
    QList<LButton*> actionButtons() const { return m_buttons; }
    bool isBusy() const;
    // Reads the voucher again, and follows it from there.
    void reload();
    const DocumentLinesModel& lines() const { return *m_lines; }
    // The voucher's lines as the page shows them: the account, its
    // description under it, the debit and the credit ("-" for none).
    static QList<DocumentLineRow> lineRows(const VoucherWithItems& voucher,
                                           bool arabic = readingArabic());
    // The operation of an action, turning a cash-floor refusal into the
    // message the page shows alone.
    static QCoro::Task<void> runOn(VoucherRepository& repository, QString id, Action action);

signals:
    // The voucher was read (or found missing, or failed to read).
    void loaded();

private:
    void buildPage();
    void showVoucher(const std::optional<VoucherWithItems>& voucher);
    void fillInfo(const VoucherWithItems& voucher);
    void fillItems(const VoucherWithItems& voucher);
    void fillActions(std::optional<VoucherStatus> status);
    void setBusy(bool busy);
    void confirmAndRun(Action action);

    Services m_services;
    QString m_id;
    LoadStateStack* m_states = nullptr;
    QVBoxLayout* m_content = nullptr;
    DocumentSections m_sections;
    QList<LButton*> m_buttons;
    ActionRunner* m_runner = nullptr;
    DocumentLinesModel* m_lines = nullptr;
    std::unique_ptr<Watch<std::optional<VoucherWithItems>>> m_watch;
};
