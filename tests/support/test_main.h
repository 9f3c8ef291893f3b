#pragma once

#include "support/test_waits.h"

#include <QTest>

#include <exception>

// LUMORA_TEST_MAIN and LUMORA_TEST_GUILESS_MAIN: QTEST_MAIN and
// QTEST_GUILESS_MAIN for a test object whose functions may throw. Qt Test
// ends the whole program when an exception leaves a test function (it
// rethrows it out of QTest::qExec); here the exception fails that function,
// or that row of its data, with the exception's type and message, and the
// program goes on with the next.
#define LUMORA_TEST_MAIN(TestObject) QTEST_MAIN(test_main_detail::Guarded<TestObject>)
#define LUMORA_TEST_GUILESS_MAIN(TestObject)                                                       \
    QTEST_GUILESS_MAIN(test_main_detail::Guarded<TestObject>)

namespace test_main_detail {

// Records the exception as the failure of the function that runs.
void failWith(const std::exception_ptr& error);

// The test object, seen by Qt Test through a copy of its meta-object whose
// calls of the test functions catch what escapes them.
template <class T> class Guarded : public T {
public:
    const QMetaObject* metaObject() const override { return &guardedMetaObject(); }

private:
    static void guardedCall(QObject* object, QMetaObject::Call call, int id, void** arguments) {
        try {
            T::staticMetaObject.d.static_metacall(object, call, id, arguments);
        } catch (...) {
            failWith(std::current_exception());
        }
    }
    static const QMetaObject& guardedMetaObject() {
        static const QMetaObject guarded = [] {
            QMetaObject copy = T::staticMetaObject;
            copy.d.static_metacall = &guardedCall;
            return copy;
        }();
        return guarded;
    }
};

} // namespace test_main_detail
