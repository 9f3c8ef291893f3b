/*
 * Pins down the wording and the retry verdict that a sync failure turns into, in English and
 * Arabic. Most checks are data-driven: a _data slot fills a table and the slot of the same name
 * without the suffix runs once per row. The rows go from a raw status and body, through text
 * stored with a failed change, to the line and the relative time shown in a log. Everything under
 * test is a plain function of its arguments, so the slots share no state and can run in any order.
 */
#include "core/sync/sync_error_classifier.h"
#include "features/settings/providers/sync_log_format.h"
#include "support/test_main.h"

#include <QTest>

// QTest keeps table cells as variants, so the enum has to be known to the meta-type system before
// it can be a column. The macro has to stay at global scope, outside the class.
Q_DECLARE_METATYPE(SyncErrorType)

class TestSyncErrorClassifier : public QObject {
    Q_OBJECT

private slots:
    // Cells are streamed in the order of the addColumn calls, and their types must match the
    // columns. A new column therefore needs a new value in the same place of each row.
    void classifiesStatusAndBody_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("body");
        QTest::addColumn<SyncErrorType>("type");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("arabic");
        using enum SyncErrorType;
        // These two lengths stand on either side of the limit up to which a 422 body without a
        // message is shown. The rows prove that 80 characters pass and 120 do not; they leave the
        // exact limit open.
        const QString long120(120, 'x');
        const QString short80(80, 'y');
        // Both 0 and -1 mean that no answer came, which a retry can cure. Other negative numbers
        // do not: -7 ends as a permanent unknown error in the last row.
        QTest::newRow("no answer") << 0 << "" << fixable << "network_error"
                                   << "No internet connection"
                                   << "لا يوجد اتصال بالإنترنت";
        QTest::newRow("no answer -1") << -1 << "" << fixable << "network_error"
                                      << "No internet connection"
                                      << "لا يوجد اتصال بالإنترنت";
        QTest::newRow("504") << 504 << "" << fixable << "timeout"
                             << "Request timed out — will retry"
                             << "انتهت مهلة الطلب — ستتم المحاولة مجدداً";
        QTest::newRow("503") << 503 << "" << fixable << "server_unavailable"
                             << "Server temporarily unavailable"
                             << "السيرفر غير متاح مؤقتاً";
        QTest::newRow("429") << 429 << "" << fixable << "rate_limited"
                             << "Too many requests — will slow down"
                             << "طلبات كثيرة — سنبطئ السرعة";
        // The blank before the colon and the field in front of it show that the message is found
        // wherever it stands in the body and however the JSON is spaced.
        QTest::newRow("400 message")
            << 400 << R"({"errors":{},"message" : "Name is taken"})" << permanent << "bad_request"
            << "Invalid data: Name is taken"
            << "بيانات غير صالحة: Name is taken";
        QTest::newRow("400 empty") << 400 << "" << permanent << "bad_request"
                                   << "Invalid data: check the fields"
                                   << "بيانات غير صالحة: تحقق من الحقول";
        // The text is expected to end at the first quote character, even an escaped one. From Bad
        // \"x\" value only the word Bad, a space and the backslash remain.
        QTest::newRow("400 escaped quote cuts")
            << 400 << "{\"message\":\"Bad \\\"x\\\" value\"}" << permanent << "bad_request"
            << "Invalid data: Bad \\"
            << "بيانات غير صالحة: Bad \\";
        QTest::newRow("401") << 401 << "" << permanent << "unauthenticated"
                             << "Session expired — please login again"
                             << "انتهت الجلسة — الرجاء تسجيل الدخول مجدداً";
        QTest::newRow("403") << 403 << "" << permanent << "forbidden"
                             << "Permission denied"
                             << "ليس لديك صلاحية";
        QTest::newRow("404") << 404 << "" << permanent << "not_found"
                             << "Record not found on server"
                             << "السجل غير موجود على السيرفر";
        // A conflict is the one 4xx besides 429 in this table that counts as fixable, because
        // pulling the newer state can let the same change through.
        QTest::newRow("409") << 409 << "" << fixable << "conflict"
                             << "Conflict — will pull latest and retry"
                             << "تعارض — سيتم سحب الأحدث والمحاولة مجدداً";
        QTest::newRow("422 long text") << 422 << long120 << permanent << "validation_error"
                                       << "Validation error: invalid fields"
                                       << "خطأ في التحقق: حقول غير صالحة";
        QTest::newRow("422 short text")
            << 422 << short80 << permanent << "validation_error"
            << "Validation error: " + short80 << "خطأ في التحقق: " + short80;
        // A 500 is judged by its body. The odd capitals here and in the next row require the
        // search for the deadlock and lock wait wording to ignore case.
        QTest::newRow("500 deadlock") << 500 << "SQLSTATE: DeadLock found" << fixable << "deadlock"
                                      << "Server busy — will retry shortly"
                                      << "السيرفر مشغول — ستتم المحاولة قريباً";
        QTest::newRow("500 lock wait")
            << 500 << "Lock Wait timeout exceeded" << fixable << "deadlock"
            << "Server busy — will retry shortly"
            << "السيرفر مشغول — ستتم المحاولة قريباً";
        // Without lock wording a 500 is permanent, whereas the 501 below is fixable. The two must
        // not be merged into one rule for all 5xx statuses.
        QTest::newRow("500 other") << 500 << "boom" << permanent << "server_error"
                                   << "Server error — contact support"
                                   << "خطأ في السيرفر — تواصل مع الدعم";
        QTest::newRow("501") << 501 << "" << fixable << "server_error_unknown"
                             << "Server error — will retry"
                             << "خطأ في السيرفر — ستتم المحاولة";
        // A status with no rule of its own is permanent, and its number goes into the text so that
        // a report still tells which one it was.
        QTest::newRow("405") << 405 << "" << permanent << "unknown"
                             << "Unknown error (405)"
                             << "خطأ غير معروف (405)";
        QTest::newRow("302") << 302 << "" << permanent << "unknown"
                             << "Unknown error (302)"
                             << "خطأ غير معروف (302)";
        QTest::newRow("-7") << -7 << "" << permanent << "unknown"
                            << "Unknown error (-7)"
                            << "خطأ غير معروف (-7)";
    }
    void classifiesStatusAndBody() {
        QFETCH(int, status);
        QFETCH(QString, body);
        QFETCH(SyncErrorType, type);
        QFETCH(QString, code);
        QFETCH(QString, english);
        QFETCH(QString, arabic);
        // One call yields all four results. QCOMPARE leaves the slot at the first mismatch, so a
        // wrong type hides possible differences in the code and texts below.
        const SyncErrorInfo info = SyncErrorClassifier::classify(status, body);
        QCOMPARE(info.type, type);
        QCOMPARE(info.code, code);
        QCOMPARE(info.messageEn, english);
        QCOMPARE(info.messageAr, arabic);
    }

    // What a document says of its failed change: the server's message of a
    // refusal the push stored, its answer otherwise (a page cut short), and
    // any other reason as it stands.
    void readsTheReasonOfAStoredFailure_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("reason");
        // Only the message is taken out of the JSON; the prefix with the status and the
        // neighbouring field "left" are dropped.
        QTest::newRow("the server's message")
            << R"(Server error (422): {"message":"Cannot return more than was sold: 1 of Tea left to return","left":1})"
            << "Cannot return more than was sold: 1 of Tea left to return";
        QTest::newRow("an answer without one") << R"(Server error (403): {"error":"no"})"
                                               << R"({"error":"no"})";
        // The page has 6 + 200 + 7 = 213 characters. The cut keeps the first 150, which are the 6
        // of the opening tag and 144 of the filling, and then adds three dots.
        QTest::newRow("a long page") << "Server error (502): <html>" + QString(200, 'x') + "</html>"
                                     << "<html>" + QString(144, 'x') + "...";
        QTest::newRow("not the server's")
            << "FK resolution timeout: dependency not synced within 24h"
            << "FK resolution timeout: dependency not synced within 24h";
    }
    void readsTheReasonOfAStoredFailure() {
        QFETCH(QString, stored);
        QFETCH(QString, reason);
        QCOMPARE(SyncErrorClassifier::reasonOf(stored), reason);
    }

    void namesEntitiesAndOperations() {
        QCOMPARE(SyncErrorClassifier::entityNameEn("purchase_order"), "Purchase Order");
        QCOMPARE(SyncErrorClassifier::entityNameAr("purchase_order"), "أمر شراء");
        QCOMPARE(SyncErrorClassifier::entityIcon("brand"),
                 QString::fromUtf8("\xF0\x9F\x8F\xB7\xEF\xB8\x8F"));
        QCOMPARE(SyncErrorClassifier::entityNameEn("employee_salary"), "Salary");
        // Unknown entities keep their raw name in both languages and share one general icon. Keys
        // match as a whole: purchase_invoice falls back although purchase_order has a name, so a
        // shared prefix is not enough.
        for (const char* raw :
             {"refund", "stock_take_count", "purchase_invoice", "product_variant", "grn",
              "tax_config", "cost_center", "supplier_payment", "Product"}) {
            QCOMPARE(SyncErrorClassifier::entityNameEn(raw), QString(raw));
            QCOMPARE(SyncErrorClassifier::entityNameAr(raw), QString(raw));
            QCOMPARE(SyncErrorClassifier::entityIcon(raw), "🔄");
        }
        QCOMPARE(SyncErrorClassifier::operationNameEn("pull"), "Sync");
        QCOMPARE(SyncErrorClassifier::operationNameAr("approve"), "اعتماد");
        // An operation without a display name is also returned unchanged, never as an empty text.
        QCOMPARE(SyncErrorClassifier::operationNameEn("dispose"), "dispose");
    }

    void friendlyErrorClassifiesOrCuts_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("arabic");
        const QString body = R"(Server error (422): {"message":"Code already used"})";
        QTest::newRow("422 with message") << body << "Validation error: Code already used"
                                          << "خطأ في التحقق: Code already used";
        QTest::newRow("HTTP 503") << "HTTP 503"
                                  << "Server temporarily unavailable"
                                  << "السيرفر غير متاح مؤقتاً";
        // 123 is a free-standing three-digit number, but it is below 400 and so is not taken for
        // an error status. The text stays the same in both languages, since nothing was
        // classified.
        QTest::newRow("status below 400 is kept") << "Order 123 refused"
                                                  << "Order 123 refused"
                                                  << "Order 123 refused";
        // Digits that name no status (a local id's, an amount) classify nothing.
        const QString named = "The order 5e1b9523-0c4f-4a7e-8d2b-3f6a1c9e0b7d this change names "
                              "was refused: Only 600 left";
        // The sentence is 91 characters long, under the cut at 150, so any change to it could only
        // come from reading its digits as a status.
        QTest::newRow("a local id's digits") << named << named << named;
        QTest::newRow("client failure") << "HTTP failure (badResponse, status 504)"
                                        << "Request timed out — will retry"
                                        << "انتهت مهلة الطلب — ستتم المحاولة مجدداً";
        // Text that is not classified is cut to 150 characters plus three dots, so 200 letters
        // become 153 characters. The row after it holds the limit itself: exactly 150 letters stay
        // whole, without dots.
        const QString long200 = QString(200, 'a');
        QTest::newRow("long text cut")
            << long200 << QString(150, 'a') + "..." << QString(150, 'a') + "...";
        QTest::newRow("150 kept") << QString(150, 'b') << QString(150, 'b') << QString(150, 'b');
    }
    void friendlyErrorClassifiesOrCuts() {
        QFETCH(QString, text);
        QFETCH(QString, english);
        QFETCH(QString, arabic);
        QCOMPARE(friendlySyncError(text, false), english);
        QCOMPARE(friendlySyncError(text, true), arabic);
    }

    void timeTextByAge_data() {
        QTest::addColumn<qint64>("secondsAgo");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("arabic");
        // The cells are cast to qint64 because a plain int would not match the column type. A
        // negative age puts the entry 30 seconds after now, as clocks that disagree can do, and it
        // must not show a negative count.
        QTest::newRow("future") << qint64(-30) << "Just now"
                                << "الآن";
        QTest::newRow("59 s") << qint64(59) << "Just now"
                              << "الآن";
        QTest::newRow("90 s") << qint64(90) << "1m ago"
                              << "منذ دقيقة";
        // Units are rounded down: 3599 seconds, one short of an hour, still read as 59 minutes,
        // just as 90 seconds read as 1.
        QTest::newRow("59 min") << qint64(59 * 60 + 59) << "59m ago"
                                << "منذ 59 دقيقة";
        QTest::newRow("3 h") << qint64(3 * 3600 + 5) << "3h ago"
                             << "منذ 3 ساعات";
        // Arabic has a dual form, so two hours are one word without a digit, while three hours
        // need the number and a plural.
        QTest::newRow("2 h") << qint64(2 * 3600) << "2h ago"
                             << "منذ ساعتين";
        QTest::newRow("6 d") << qint64(6 * 86400 + 100) << "6d ago"
                             << "منذ 6 أيام";
    }
    void timeTextByAge() {
        QFETCH(qint64, secondsAgo);
        QFETCH(QString, english);
        QFETCH(QString, arabic);
        // A fixed present time is passed in instead of the clock, so the result does not depend on
        // when the test runs.
        const QDateTime now(QDate(2026, 3, 13), QTime(12, 0));
        QCOMPARE(syncLogTimeText(now.addSecs(-secondsAgo), now, false), english);
        QCOMPARE(syncLogTimeText(now.addSecs(-secondsAgo), now, true), arabic);
    }

    void oldEntriesShowTheDateDayFirst() {
        const QDateTime now(QDate(2026, 3, 13), QTime(12, 0));
        // The entry is 8 days and 3 hours old, past the 6 days that the table still counts in
        // days. Day and month carry no leading zero, and the Arabic text uses the same digits and
        // order.
        QCOMPARE(syncLogTimeText(QDateTime(QDate(2026, 3, 5), QTime(9, 0)), now, false),
                 "5/3/2026");
        QCOMPARE(syncLogTimeText(QDateTime(QDate(2026, 3, 5), QTime(9, 0)), now, true), "5/3/2026");
    }
};

LUMORA_TEST_GUILESS_MAIN(TestSyncErrorClassifier)
#include "tst_sync_error_classifier.moc"
