/*
 * Builds the scanner page and, where the platform gives a camera reader, passes its codes on
 * through the scanned signal. Whether m_camera is null decides the rest: with a reader, a
 * lifecycle object is told of application state changes and the message stays hidden; without one,
 * the message explains why nothing scans. Texts are set in one place, used at construction and
 * again on a language change.
 */
#include "features/scanner/ui/screens/scanner_screen.h"

#include "core/scanner/camera_scanner.h"
#include "core/utils/log_categories.h"
#include "features/scanner/ui/scanner_texts.h"
#include "shared/router/router.h"
#include "shared/theme/look.h"
#include "shared/widgets/app_icon.h"
#include "shared/widgets/screen_title.h"

#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

ScannerScreen::ScannerScreen(Router& router, ScanMode mode, QWidget* parent)
    : QWidget(parent)
    , m_router(router)
    , m_mode(mode)
    , m_camera(CameraScanner::create()) {
    setObjectName(QStringLiteral("scannerScreen"));
    qCDebug(lcUi) << "scanner opened as" << scanModeText(mode);
    auto* layout = new QVBoxLayout(this);
    auto* header = new QHBoxLayout;
    auto* back = new QToolButton(this);
    back->setObjectName(QStringLiteral("backButton"));
    back->setAutoRaise(true);
    back->setIconSize(QSize(20, 20));
    // Back points towards the reading start: right in a right-to-left layout, left otherwise.
    look::setIcon(back,
                  layoutDirection() == Qt::RightToLeft ? QStringLiteral("chevron-right")
                                                       : QStringLiteral("chevron-left"),
                  look::Tone::normal);
    connect(back, &QToolButton::clicked, this, [this] { m_router.pop(); });
    header->addWidget(back);
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("screenTitle"));
    styleScreenTitle(m_title);
    header->addWidget(m_title, 1);
    layout->addLayout(header);
    // Spare height is shared 1 to 2 with the stretch below the message, so the icon sits above the
    // middle: of 300 spare pixels, 100 go above and 200 below.
    layout->addStretch(1);
    auto* icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("cameraIcon"));
    icon->setAlignment(Qt::AlignCenter);
    look::setIconPixmap(icon, QStringLiteral("camera-off"), look::Tone::faint, 64);
    layout->addWidget(icon);
    m_message = new QLabel(this);
    m_message->setObjectName(QStringLiteral("scannerMessage"));
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    m_message->setTextFormat(Qt::PlainText);
    look::setText(m_message, TextRole::body, look::Tone::muted);
    layout->addWidget(m_message);
    layout->addStretch(2);
    // Connecting signal to signal forwards each code unchanged, with no slot in between.
    if (m_camera) {
        // Only a reader follows the application into the background and back.
        connect(m_camera.get(), &CameraScanner::detected, this, &ScannerScreen::scanned);
        // The lifecycle holds a plain pointer to the reader. It is declared after m_camera, so it
        // is destroyed first and never outlives what it points to.
        m_lifecycle = std::make_unique<ScannerLifecycle>(m_camera.get());
        // With the lifecycle as receiver, Qt drops this connection when it is destroyed, although
        // the application object lives on.
        connect(qGuiApp, &QGuiApplication::applicationStateChanged, m_lifecycle.get(),
                &ScannerLifecycle::applicationStateChanged);
    }
    // Comes last because it needs both labels and reads m_camera.
    retranslate();
}

// Defined here because the header only forward-declares the types its unique_ptr members must
// delete.
ScannerScreen::~ScannerScreen() = default;

void ScannerScreen::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

void ScannerScreen::retranslate() {
    const ScannerTexts& texts = ScannerTexts::current();
    m_title->setText(texts.barcodeScanner);
    m_message->setText(m_camera ? QString() : texts.cameraNotSupported);
    m_message->setVisible(!m_camera);
}
