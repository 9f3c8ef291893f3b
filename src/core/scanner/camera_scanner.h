#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

// The platform's camera barcode reader: a camera view that can be started and
// stopped and reports the codes it detects. A desktop has none; a platform
// with a camera provides one through a factory (CameraScanner::setFactory).
class CameraScanner : public QObject {
    Q_OBJECT
public:
    using Factory = std::function<std::unique_ptr<CameraScanner>()>;

    using QObject::QObject;

    // Starting and stopping may fail (no permission, the camera taken);
    // they throw then.
    virtual void start() = 0;
    virtual void stop() = 0;

    // Whether this platform has a camera reader; false on a desktop, worked
    // out once.
    static bool isSupported();
    // A new reader, or none where the platform has none.
    static std::unique_ptr<CameraScanner> create();
    // Installs the platform's reader (a platform with a camera, or a test);
    // an empty factory leaves none.
    static void setFactory(Factory factory);

signals:
    void detected(const QString& code);
};

// Stops the camera while the application is in the background and starts it
// again when it comes back; a failure either way is logged and ignored.
// Without a reader it does nothing.
class ScannerLifecycle : public QObject {
    Q_OBJECT
public:
    explicit ScannerLifecycle(CameraScanner* scanner, QObject* parent = nullptr);

    void applicationStateChanged(Qt::ApplicationState state);

private:
    void safely(bool start);

    CameraScanner* m_scanner;
};
