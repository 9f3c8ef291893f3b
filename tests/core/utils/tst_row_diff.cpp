/*
 * Checks that a list of rows, edited step by step, ends equal to a fresh list while the indexes
 * held on it keep their place. Rows are written as short strings and keyed by id, and a table
 * gives the signals expected on the way from one string to the next. Each case runs through a list
 * model, whose signals and persistent indexes are compared, and then through plain list edits that
 * offer no move. The indexes and spies are set up between the two calls of follow, so the first
 * load is not counted.
 */
#include "core/utils/following_list_model.h"
#include "core/utils/row_diff.h"
#include "support/test_main.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

namespace {

// Rows are paired by id, while equality also takes in the text, so a row with a known id and
// another text is kept but counts as changed.
struct Row {
    QString id;
    QString text;
    bool operator==(const Row&) const = default;
};

// "a b:new c" → rows a, b (reading "new") and c.
QList<Row> parseRows(const QString& list) {
    QList<Row> rows;
    for (const QString& word : list.split(' ', Qt::SkipEmptyParts)) {
        const QStringList parts = word.split(':');
        // A word without a colon gets an empty text, since value(1) gives a default string where
        // parts[1] would be out of range.
        rows.append({parts[0], parts.value(1)});
    }
    return rows;
}

// Rows r0 … r<count - 1>, the first `swaps` pairs of them swapped.
QString swappedPairs(int count, int swaps) {
    QStringList ids;
    // i ^ 1 flips the lowest bit, so 0 and 1 trade places, then 2 and 3: a count of 4 with 1 swap
    // gives "r1 r0 r2 r3". An odd count leaves the last row without a partner, so swaps must then
    // stay at count / 2 or less.
    for (int i = 0; i < count; ++i)
        ids << QString("r%1").arg(i / 2 < swaps ? i ^ 1 : i);
    return ids.join(' ');
}

QString sequence(int count) {
    return swappedPairs(count, 0);
}

class RowModel : public FollowingListModel<Row> {
public:
    using FollowingListModel::FollowingListModel;
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || role != Qt::DisplayRole)
            return {};
        return m_rows.at(index.row()).id;
    }
    void follow(const QList<Row>& fresh) {
        followRows(fresh, [](const Row& row) { return row.id; });
    }
    const QList<Row>& rows() const { return m_rows; }
};

// A list whose edits cannot move a row.
struct PlainEdits {
    QList<Row>& rows;
    // Both ends are included, hence the + 1: remove(1, 3) takes three rows.
    void remove(int first, int last) { rows.remove(first, last - first + 1); }
    // Each row goes in one place after the one before it, which keeps the order of fresh.
    void insert(int at, const QList<Row>& fresh) {
        for (qsizetype i = 0; i < fresh.size(); ++i)
            rows.insert(at + i, fresh[i]);
    }
    // Overwrites rows in place, so first plus the size of fresh must lie within the list.
    void update(int first, const QList<Row>& fresh) {
        for (qsizetype i = 0; i < fresh.size(); ++i)
            rows[first + i] = fresh[i];
    }
};

} // namespace

class TestRowDiff : public QObject {
    Q_OBJECT
private slots:
    void followsTheFreshList_data() {
        QTest::addColumn<QString>("loaded");
        QTest::addColumn<QString>("fresh");
        QTest::addColumn<int>("moved");
        QTest::addColumn<int>("removed");
        QTest::addColumn<int>("inserted");
        // True where the old rows go in one removal and the fresh ones come in one insertion, so
        // no persistent index survives, even for an id held by both lists.
        QTest::addColumn<bool>("replaced");
        QTest::newRow("unchanged") << "a b c"
                                   << "a b c" << 0 << 0 << 0 << false;
        QTest::newRow("one row moves up") << "a b c d e"
                                          << "a d b c e" << 1 << 0 << 0 << false;
        QTest::newRow("one row moves down") << "a b c d e"
                                            << "a c d b e" << 1 << 0 << 0 << false;
        QTest::newRow("first row to the end") << "a b c d"
                                              << "b c d a" << 1 << 0 << 0 << false;
        QTest::newRow("last row to the start") << "a b c d"
                                               << "d a b c" << 1 << 0 << 0 << false;
        QTest::newRow("two rows of two swap") << "a b"
                                              << "b a" << 1 << 0 << 0 << false;
        QTest::newRow("moves and changes") << "a b c d"
                                           << "a c:renamed b d" << 1 << 0 << 0 << false;
        // c goes, f comes in after a, and d passes b: one edit of each kind.
        QTest::newRow("move, insert and removal") << "a b c d e"
                                                  << "a f d b e" << 1 << 1 << 1 << false;
        QTest::newRow("two rows move") << "a b c d e f"
                                       << "b a c d f e" << 2 << 0 << 0 << false;
        QTest::newRow("reversed: replaced") << "a b c d e f"
                                            << "f e d c b a" << 0 << 1 << 1 << true;
        // Each swapped pair costs one move, so this list needs one more than the bound. The 40
        // rows hold 20 pairs, enough only while maxMovedRows stays below 20.
        QTest::newRow("more moves than the bound: replaced")
            << sequence(40) << swappedPairs(40, maxMovedRows + 1) << 0 << 1 << 1 << true;
        QTest::newRow("moves up to the bound")
            << sequence(40) << swappedPairs(40, maxMovedRows) << maxMovedRows << 0 << 0 << false;
        QTest::newRow("key held twice: replaced") << "a b"
                                                  << "a b b" << 0 << 1 << 1 << true;
    }

    // The model ends equal to the fresh list by consistent edits; rows both
    // hold keep their persistent indexes, moved or not, and a moved row whose
    // content changed is announced changed where it now stands.
    void followsTheFreshList() {
        QFETCH(QString, loaded);
        QFETCH(QString, fresh);
        QFETCH(int, moved);
        QFETCH(int, removed);
        QFETCH(int, inserted);
        QFETCH(bool, replaced);
        const QList<Row> before = parseRows(loaded);
        const QList<Row> after = parseRows(fresh);

        RowModel model;
        model.follow(before);
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        QList<QPersistentModelIndex> kept;
        for (int i = 0; i < model.rowCount(); ++i)
            kept.append(model.index(i));
        QSignalSpy moves(&model, &QAbstractItemModel::rowsMoved);
        QSignalSpy removals(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy insertions(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);

        model.follow(after);

        QCOMPARE(model.rows(), after);
        QCOMPARE(moves.size(), moved);
        QCOMPARE(removals.size(), removed);
        QCOMPARE(insertions.size(), inserted);
        // A replaced list must also go by removal and insertion, not by a reset.
        QCOMPARE(resets.size(), 0);
        for (int i = 0; i < before.size(); ++i) {
            const qsizetype at = std::find_if(after.cbegin(), after.cend(),
                                              [&](const Row& r) { return r.id == before[i].id; }) -
                                 after.cbegin();
            // An index whose row was removed turns invalid and reports row -1, which is also what
            // a missing or replaced row is expected to give.
            const int expected = replaced || at == after.size() ? -1 : int(at);
            QCOMPARE(kept[i].row(), expected);
            // The test for a negative row comes first, because at may equal the size of after and
            // must not be used as an index then.
            if (expected < 0 || after[at] == before[i])
                continue;
            const bool announced =
                std::any_of(changes.cbegin(), changes.cend(), [&](const auto& args) {
                    // One signal may span several rows, so the changed row only has to lie within
                    // its range. For "a c:renamed b d" that is row 1, where c ends, not row 2,
                    // where it began.
                    return args.at(0).toModelIndex().row() <= expected &&
                           args.at(1).toModelIndex().row() >= expected;
                });
            QVERIFY2(announced, qPrintable(before[i].id));
        }

        // Edits that cannot move a row reach the same list.
        QList<Row> plain = before;
        PlainEdits edits{plain};
        applyRowDiff(
            plain, 0, int(plain.size()), after, [](const Row& r) { return r.id; }, edits);
        QCOMPARE(plain, after);
    }

    // A block in the middle of a longer list changes alone.
    void changesOnlyTheBlock() {
        QList<Row> rows = parseRows("x a b c y");
        PlainEdits edits{rows};
        // The 1 is the first row of the block and the 3 its length, covering a, b and c; x and y
        // must come through untouched.
        applyRowDiff(
            rows, 1, 3, parseRows("c a d"), [](const Row& r) { return r.id; }, edits);
        QCOMPARE(rows, parseRows("x c a d y"));
    }
};

LUMORA_TEST_GUILESS_MAIN(TestRowDiff)
#include "tst_row_diff.moc"
