/*
 * Makes an outdated data file by taking a current one back: AppDatabase creates the schema and one
 * product, then raw SQL drops the search objects and multiplies that product.
 */
#include "support/older_files.h"

#include "core/db/app_database.h"
#include "core/db/text_search.h"
#include "support/await.h"
#include "support/raw_sqlite.h"

#include <QTest>

void makeFileWithoutProductSearch(const QString& path, int lastNumber, bool triggersOnly) {
    {
        // The block ends this object before the raw connection opens the same file.
        AppDatabase db(path);
        awaitTask(db.insert(db.products(), ProductsCompanion::insert("p1", "Green tea", 5.0)));
    }
    RawSqlite raw(path);
    for (const SchemaObject& object : AppDatabase::productSearch().schemaObjects()) {
        const bool table = object.kind == SchemaObject::Kind::table;
        if (table && triggersOnly)
            continue;
        const QString drop =
            table ? QStringLiteral("DROP TABLE ") : QStringLiteral("DROP TRIGGER ");
        QVERIFY2(raw.exec(drop + object.name), qPrintable(raw.lastError()));
    }
    // Read from the table itself, so the copies fill whatever columns it has; those not named
    // below take p1's value.
    const QStringList columns = raw.column("SELECT name FROM pragma_table_info('products')");
    QStringList values;
    for (const QString& column : columns)
        values << (column == "id"     ? QStringLiteral("'p' || n.i")
                   : column == "name" ? QStringLiteral("'Item ' || n.i")
                   : column == "code" ? QStringLiteral("'C' || n.i")
                                      : "p." + column);
    // Runs after the triggers are dropped, so they do not fire for the copies. With lastNumber 4,
    // n yields 2, 3 and 4; the first row is unconditional, so 1 still adds p2.
    QVERIFY2(raw.exec(QStringLiteral("INSERT INTO products (%1) WITH RECURSIVE n(i) AS "
                                     "(SELECT 2 UNION ALL SELECT i + 1 FROM n WHERE i < %2) "
                                     "SELECT %3 FROM n JOIN products p ON p.id = 'p1'")
                          .arg(columns.join(", "))
                          .arg(lastNumber)
                          .arg(values.join(", "))),
             qPrintable(raw.lastError()));
}
