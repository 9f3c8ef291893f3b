/*
 * Turns an exception that escaped a test function into a Qt Test failure naming its type and, for
 * a std::exception, its what() text.
 */
#include "support/test_main.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

namespace {

QByteArray typeName(const std::type_info* type) {
    if (!type)
        return QByteArrayLiteral("unknown exception");
    int status = 0;
    // The demangled name is allocated with malloc, hence std::free as the deleter.
    std::unique_ptr<char, decltype(&std::free)> demangled(
        abi::__cxa_demangle(type->name(), nullptr, nullptr, &status), &std::free);
    return status == 0 && demangled ? QByteArray(demangled.get()) : QByteArray(type->name());
}

} // namespace

void test_main_detail::failWith(const std::exception_ptr& error) {
    // Needs the caller's catch block to be still active, else there is no current exception type.
    QByteArray message =
        "exception escaped the test function: " + typeName(abi::__cxa_current_exception_type());
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        message += QByteArrayLiteral(": ") + e.what();
    } catch (...) {
    }
    QTest::qFail(message.constData(), __FILE__, __LINE__);
}
