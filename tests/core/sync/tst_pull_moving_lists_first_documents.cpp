// A first pull (one that removes what the server no longer holds) of every paged business document
// while the server's list moves under it with a record deleted, changed or created between pages, a
// page failing once, pages capped below what is asked. Afterwards the till holds every record the
// server lists, once each, and none it does not.

#include "support/paged_kinds.h"
#include "support/test_main.h"

class TestPullMovingListsFirstDocuments : public QObject {
    Q_OBJECT
private slots:
    void aListThatMovesWhileItIsReadIsReadWhole_data() {
        paged_kinds::addMovingListRows(true, false, paged_kinds::KindGroup::documents);
    }
    void aListThatMovesWhileItIsReadIsReadWhole() { paged_kinds::checkAListThatMoves(true); }
};

LUMORA_TEST_GUILESS_MAIN(TestPullMovingListsFirstDocuments)
#include "tst_pull_moving_lists_first_documents.moc"
