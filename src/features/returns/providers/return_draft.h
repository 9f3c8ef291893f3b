#pragma once

#include "core/data/action_outcome.h"
#include "core/db/tables/products_table.h"
#include "features/orders/data/sale_for_return.h"
#include "features/returns/data/return_repository.h"

#include <QDateTime>
#include <QObject>

#include <optional>

class Clock;
class ReturnItemsNotifier;

// The sales or purchase return being entered, apart from its form: the
// customer or supplier, the return date, the refund method (a sales
// return's), the reason and notes, the lines (the holder the order list fills
// before it opens the sales form) and their total, and the save. Save stores
// a draft; Approve Return stores it and approves it, and when the approval
// fails the next press approves the return already stored instead of storing
// another. The feature keeps one per kind, so a form built again beside the
// one it replaces (in another language) shows what was entered: the first
// form opened on it starts afresh, the last one closed lets it go.
class ReturnDraft : public QObject {
    Q_OBJECT

public:
    ReturnDraft(ReturnKind kind, ReturnRepository& repository, ReturnItemsNotifier& lines,
                const Clock& clock, QObject* parent = nullptr);

    // A form opens on the draft and closes again. The first to open starts
    // afresh, dated now; a purchase return also starts without lines, while
    // a sales return starts from the lines the order list placed, with the
    // customer and refund method of the sale they came from.
    void open();
    void close();

    ReturnKind kind() const { return m_kind; }
    ReturnItemsNotifier& lines() const { return m_lines; }
    const std::optional<QString>& partyId() const { return m_partyId; }
    const std::optional<QString>& partyName() const { return m_partyName; }
    const QDateTime& returnDate() const { return m_returnDate; }
    // "cash", "bank" or "receivable" (stored and sent as such).
    const QString& refundMethod() const { return m_refundMethod; }
    const std::optional<QString>& reason() const { return m_reason; }
    const std::optional<QString>& notes() const { return m_notes; }
    double total() const;
    bool isSaving() const { return m_saving; }
    // Save and Approve Return may be pressed: there are lines and no save runs.
    bool canSave() const;
    // The return a press stored whose approval then failed.
    const std::optional<QString>& unapproved() const { return m_unapproved; }

    void setParty(const QString& id, const QString& name);
    void setReturnDate(const QDateTime& date);
    void setRefundMethod(const QString& method);
    // As typed: empty is none, blanks are kept. Not announced (the field
    // shows it already).
    void setReason(const QString& typed);
    void setNotes(const QString& typed);
    // A sale's lines in place of the lines, its customer (when it names one)
    // and its refund method. The return is that sale's from then on,
    // whatever lines it holds, until another sale is loaded.
    void loadSale(const SaleForReturn& sale);
    // The sale the return was begun from (the order list's menu or a sale
    // loaded here); none for a return begun without one, which takes back
    // any goods.
    std::optional<QString> saleId() const;

    // What a product picked by hand may add to a sale's return: the sale's
    // own line of it (its price, cost and tax) with what is left of it less
    // what the lines take already as its `most` and quantity, or the
    // refusal, in the language in force, of goods the sale did not sell or
    // has no more of.
    struct SaleLineOffer {
        std::optional<ReturnItemInput> line;
        QString refusal;
    };
    SaleLineOffer saleLineFor(const QString& productId, const QString& productName) const;
    // Adds an offered line taking `quantity` (up to its `most`), its tax
    // following.
    void addSaleLine(ReturnItemInput line, double quantity);

    // Stores the return, and approves it when `approve`; a press while a save
    // runs is ignored. `submitted` tells how it ended.
    void submit(bool approve);

    // The price a picked product's line starts at: its selling price on a
    // sales return, its purchase price on a purchase return.
    static double startingPrice(ReturnKind kind, const Product& product);
    // `quantity` of a picked product at `price`, keeping its cost: a sales
    // line's tax is quantity × price at the product's rate, rounded to money;
    // a purchase line has none.
    static ReturnItemInput lineOf(ReturnKind kind, const Product& product, double quantity,
                                  double price);
    // A typed quantity or price: a number above zero, else none.
    static std::optional<double> positiveNumber(const QString& typed);

signals:
    // The party, the date, the refund method or the saving state changed
    // (the lines announce their own changes).
    void changed();
    // A save ended: done (and approved when `approved`), refused or failed.
    void submitted(bool approved, const ActionOutcome& outcome);

private:
    void startAfresh();
    void takeSaleHeader(const SaleForReturn& sale);
    QCoro::Task<void> store(bool approve);

    ReturnKind m_kind;
    ReturnRepository& m_repository;
    ReturnItemsNotifier& m_lines;
    const Clock& m_clock;
    int m_forms = 0;
    std::optional<QString> m_partyId;
    std::optional<QString> m_partyName;
    QDateTime m_returnDate;
    QString m_refundMethod;
    std::optional<QString> m_reason;
    std::optional<QString> m_notes;
    bool m_saving = false;
    std::optional<QString> m_unapproved;
};
