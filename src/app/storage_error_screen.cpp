/*
 * Shows why the data file could not be opened and lets the user try again. The constructor builds
 * the labels without text and refresh() fills them from the current language and the failure held
 * by the database. The same refresh() follows a failed open and a change of language or palette,
 * so the screen keeps no copy of the failure that could go stale. A retry runs asynchronously,
 * with the button's loading state marking that one is under way.
 */
#include "app/storage_error_screen.h"

#include "core/db/database.h"
#include "core/l10n/storage_texts.h"
#include "core/utils/bound_task.h"
#include "core/utils/log_categories.h"
#include "shared/theme/look.h"
#include "shared/theme/shell_colors.h"
#include "shared/widgets/app_icon.h"
#include "shared/widgets/data_label.h"
#include "shared/widgets/l_button.h"
#include "shared/widgets/l_card.h"

#include <QDir>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

QLabel* wrappedLabel(QWidget* parent, TextRole role, look::Tone tone = look::Tone::normal,
                     const QString& name = {}) {
    QLabel* label = dataLabel(QString(), parent, role, tone);
    label->setWordWrap(true);
    label->setObjectName(name);
    return label;
}

} // namespace

StorageErrorScreen::StorageErrorScreen(Database& database, QWidget* parent)
    : QWidget(parent)
    , m_database(database) {
    setObjectName("storageErrorScreen");
    // Without this attribute a QWidget subclass doesn't paint a background set by a style sheet.
    setAttribute(Qt::WA_StyledBackground);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(16);
    layout->addStretch();

    // One centred column, as wide as the window allows up to 560 px.
    auto* column = new QWidget(this);
    column->setMaximumWidth(560);
    column->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->setSpacing(16);
    m_icon = new QLabel(column);
    m_icon->setAlignment(Qt::AlignCenter);
    columnLayout->addWidget(m_icon);
    m_title = wrappedLabel(column, TextRole::title, look::Tone::normal,
                           QStringLiteral("storageErrorTitle"));
    m_title->setAlignment(Qt::AlignCenter);
    columnLayout->addWidget(m_title);
    // buildDetails() also sets four of the label members that refresh() writes to, so it has to
    // run before the refresh() at the end of the constructor.
    columnLayout->addWidget(new LCard(buildDetails(), QString(), false, column));
    m_note =
        wrappedLabel(column, TextRole::body, look::Tone::muted, QStringLiteral("storageErrorNote"));
    m_note->setAlignment(Qt::AlignCenter);
    columnLayout->addWidget(m_note);
    m_retry = new LButton(QString(), LButtonVariant::primary, column);
    m_retry->setObjectName("storageErrorRetry");
    m_retry->setIconName(QStringLiteral("refresh"));
    connect(m_retry, &QPushButton::clicked, this, &StorageErrorScreen::retry);
    columnLayout->addWidget(m_retry, 0, Qt::AlignHCenter);
    auto* centred = new QHBoxLayout;
    centred->addStretch(1);
    // The factors 1:100:1 give the column nearly all the width until it reaches its 560 px
    // maximum; beyond that the two stretches share the rest. A window 1000 wide leaves 952 inside
    // the margins, so about 196 on each side.
    centred->addWidget(column, 100);
    centred->addStretch(1);
    layout->addLayout(centred);
    layout->addStretch();

    // The signal brings later failures; the direct call below shows the one that may already have
    // happened before this screen existed.
    connect(&m_database, &Database::openFailed, this, &StorageErrorScreen::refresh);
    refresh();
}

// The widget is returned without a parent, so the caller has to place it in one.
QWidget* StorageErrorScreen::buildDetails() {
    auto* details = new QWidget;
    auto* rows = new QVBoxLayout(details);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(4);
    m_fileLabel = wrappedLabel(details, TextRole::body, look::Tone::muted);
    m_file = wrappedLabel(details, TextRole::body, look::Tone::normal,
                          QStringLiteral("storageErrorFile"));
    m_file->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // A path reads left to right in either language.
    m_file->setLayoutDirection(Qt::LeftToRight);
    m_causeLabel = wrappedLabel(details, TextRole::body, look::Tone::muted);
    m_cause = wrappedLabel(details, TextRole::body, look::Tone::error,
                           QStringLiteral("storageErrorCause"));
    rows->addWidget(m_fileLabel);
    rows->addWidget(m_file);
    rows->addSpacing(10);
    rows->addWidget(m_causeLabel);
    rows->addWidget(m_cause);
    return details;
}

void StorageErrorScreen::changeEvent(QEvent* event) {
    // The icon is a pixmap drawn in a fixed colour, so a new palette reaches it only by drawing it
    // again.
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange)
        refresh();
    QWidget::changeEvent(event);
}

void StorageErrorScreen::retry() {
    // A press during a running attempt is dropped, so this screen doesn't start two opens at once.
    if (m_retry->isLoading())
        return;
    qCInfo(lcUi) << "Opening the data file again";
    // Set before open() is called: if the task ended at once, setting it afterwards would leave
    // the button loading for good.
    m_retry->setLoading(true);
    // Success replaces this screen (the root view follows Database::opened);
    // a failure names its cause again.
    bindTask(
        this, m_database.open(), [this] { m_retry->setLoading(false); },
        [this](const QString&) {
            // The message passed in is ignored; refresh() takes the cause from the database, where
            // it is a value that can be put into the current language.
            m_retry->setLoading(false);
            refresh();
        });
}

void StorageErrorScreen::refresh() {
    const StorageTexts& texts = StorageTexts::current();
    // May hold nothing, in which case the file row stays blank and the cause reads as
    // OpenFailureCause::other.
    const auto& failure = m_database.openFailure();
    look::setIconPixmap(m_icon, QStringLiteral("error"), look::Tone::error, 56);
    m_title->setText(texts.title);
    m_fileLabel->setText(texts.fileLabel);
    m_file->setText(failure ? QDir::toNativeSeparators(failure->path) : QString());
    m_causeLabel->setText(texts.causeLabel);
    m_cause->setText(texts.causeText(failure ? failure->cause : OpenFailureCause::other));
    m_note->setText(texts.unchanged);
    m_retry->setLabel(texts.retry);
}
