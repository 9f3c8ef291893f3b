/*
 * Keeps the program's one camera factory and starts or stops a reader as the application's state
 * changes. The factory has to be installed before create() is called, which otherwise returns
 * null.
 */
#include "core/scanner/camera_scanner.h"

#include "core/utils/log_categories.h"

#include <exception>

namespace {

// A function-local static, so it is constructed on first use, even if that happens during static
// initialisation.
CameraScanner::Factory& cameraFactory() {
    static CameraScanner::Factory factory;
    return factory;
}

} // namespace

bool CameraScanner::isSupported() {
    return static_cast<bool>(cameraFactory());
}

std::unique_ptr<CameraScanner> CameraScanner::create() {
    return cameraFactory() ? cameraFactory()() : nullptr;
}

void CameraScanner::setFactory(Factory factory) {
    cameraFactory() = std::move(factory);
}

// The reader is not owned here and has to outlive this object.
ScannerLifecycle::ScannerLifecycle(CameraScanner* scanner, QObject* parent)
    : QObject(parent)
    , m_scanner(scanner) {}

void ScannerLifecycle::applicationStateChanged(Qt::ApplicationState state) {
    switch (state) {
    case Qt::ApplicationActive:
        safely(true);
        break;
    case Qt::ApplicationInactive:
    case Qt::ApplicationSuspended:
        safely(false);
        break;
    case Qt::ApplicationHidden:
        break;
    }
}

void ScannerLifecycle::safely(bool start) {
    if (!m_scanner)
        return;
    // Only exceptions derived from std::exception stop here; others reach the caller.
    try {
        start ? m_scanner->start() : m_scanner->stop();
    } catch (const std::exception& error) {
        qCDebug(lcPlatform) << "camera scanner" << (start ? "start" : "stop")
                            << "failed:" << error.what();
    }
}
