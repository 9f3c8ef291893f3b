// A first pull (one that removes what the server no longer holds) of every paged kind of master
// data while the server's list moves under it with a deletion paired with a creation or a change,
// so that the total still holds: one or two pairs, a creation before page 3, on capped pages too.
// Afterwards the till holds every record the server lists, once each, and none it does not.

#include "support/paged_kinds.h"
#include "support/test_main.h"

class TestPullMovingListsFirstPairedMasterData : public QObject {
    Q_OBJECT
private slots:
    void aListThatMovesWhileItIsReadIsReadWhole_data() {
        paged_kinds::addMovingListRows(true, true, paged_kinds::KindGroup::masterData);
    }
    void aListThatMovesWhileItIsReadIsReadWhole() { paged_kinds::checkAListThatMoves(true); }
};

LUMORA_TEST_GUILESS_MAIN(TestPullMovingListsFirstPairedMasterData)
#include "tst_pull_moving_lists_first_paired_master_data.moc"
