#pragma once

#include "core/scanner/scan_mode.h"

#include <QWidget>

#include <memory>

class CameraScanner;
class QLabel;
class Router;
class ScannerLifecycle;

// The full-page barcode scanner that other screens open to read a code with
// the camera. On a platform without a camera reader (a desktop) it says so
// and returns no code: the caller carries on as when the user closes it
// without scanning. A hardware scanner that types the code and Enter works
// in any text field instead, the search of the point of sale included.
class ScannerScreen : public QWidget {
    Q_OBJECT
public:
    ScannerScreen(Router& router, ScanMode mode, QWidget* parent = nullptr);
    ~ScannerScreen() override;

    ScanMode mode() const { return m_mode; }
    // The camera reader while one runs; none on a desktop.
    CameraScanner* camera() const { return m_camera.get(); }

signals:
    // A code the camera read, for a caller that opened the screen directly.
    void scanned(const QString& code);

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();

    Router& m_router;
    ScanMode m_mode;
    std::unique_ptr<CameraScanner> m_camera;
    std::unique_ptr<ScannerLifecycle> m_lifecycle;
    QLabel* m_title = nullptr;
    QLabel* m_message = nullptr;
};
