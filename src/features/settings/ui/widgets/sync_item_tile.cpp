/*
 * Builds the widget tree for one sync log entry in a single pass of the constructor, reading the
 * language, the colours and the clock once, so a finished tile keeps its wording and age. The
 * entry's status and direction decide which parts exist: a failure adds a tinted card, a reason
 * box and perhaps a retry button, and a pull can add a record count. After construction only the
 * reason label still works, cutting its text again on each resize.
 */
#include "features/settings/ui/widgets/sync_item_tile.h"

#include "core/l10n/sync_log_texts.h"
#include "core/sync/sync_error_classifier.h"
#include "core/sync/sync_queue_dao.h"
#include "features/settings/providers/sync_log_format.h"
#include "shared/theme/shell_colors.h"
#include "shared/widgets/app_icon.h"
#include "shared/widgets/l_button.h"
#include "shared/widgets/l_card.h"
#include "shared/widgets/l_status_badge.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QTextLayout>
#include <QVBoxLayout>

namespace {

constexpr int maxErrorLines = 3;

QString rgba(QColor color, double opacity) {
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(opacity, 0, 'f', 2);
}

// Plain text is forced because QLabel otherwise guesses the format and would render text that
// looks like HTML as markup.
QLabel* plainLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// The text cut to the lines that fit `width`, the last one ending in an
// ellipsis when more would follow.
QString clampToLines(const QString& text, const QFont& font, int width, int maxLines) {
    // A label not laid out yet may have no width, and there is nothing to wrap against.
    if (width <= 0)
        return text;
    QString laidOut = text;
    // QTextLayout breaks lines at the line separator, not at a newline. The swap is one character
    // for one, so positions in laidOut also hold in text.
    laidOut.replace(u'\n', QChar::LineSeparator);
    QTextLayout layout(laidOut, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QString clamped = text;
    for (int lines = 1;; ++lines) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        const int end = line.textStart() + line.textLength();
        // Only characters left over after the last allowed line lead to a cut. A text that fills
        // exactly three lines ends at laidOut.size(), so the next createLine is invalid and the
        // text stays whole.
        if (lines == maxLines && end < laidOut.size()) {
            // Everything from the start of the last line is joined into one line before eliding:
            // with three lines allowed, "a", "b", "c", "d" on separate lines become "a", "b", "c
            // d" when that fits the width.
            QString rest = text.mid(line.textStart());
            rest.replace(u'\n', u' ');
            clamped = text.left(line.textStart()) +
                      QFontMetrics(font).elidedText(rest, Qt::ElideRight, width);
            break;
        }
    }
    layout.endLayout();
    return clamped;
}

// A wrapped label that shows at most three lines, ending in an ellipsis when
// the text is longer; the whole text is its tool tip.
class ClampedLabel : public QLabel {
public:
    ClampedLabel(const QString& text, QWidget* parent)
        : QLabel(text, parent)
        , m_fullText(text) {
        setTextFormat(Qt::PlainText);
        setWordWrap(true);
        setToolTip(text);
        setMaximumHeight(fontMetrics().lineSpacing() * maxErrorLines + 2);
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QLabel::resizeEvent(event);
        // The cut starts from the full text, not from the one shown, so words come back when the
        // label grows wider.
        const QString clamped =
            clampToLines(m_fullText, font(), contentsRect().width(), maxErrorLines);
        // setText can trigger another layout and resize; setting only a changed text lets that
        // settle.
        if (clamped != text())
            setText(clamped);
    }

private:
    QString m_fullText;
};

// A status not known here is shown by its raw name, in the pending style.
std::pair<QString, LBadgeStatus> badgeFor(const QString& status, const SyncLogTexts& texts) {
    if (status == QLatin1String("completed"))
        return {texts.statusSynced, LBadgeStatus::synced};
    if (status == SyncQueueDao::statusFailed)
        return {texts.statusFailed, LBadgeStatus::failed};
    if (status == SyncQueueDao::statusInProgress)
        return {texts.statusSyncing, LBadgeStatus::processing};
    if (status == SyncQueueDao::statusPending)
        return {texts.statusPending, LBadgeStatus::pending};
    return {status, LBadgeStatus::pending};
}

} // namespace

SyncItemTile::SyncItemTile(const SyncLogEntry& entry, bool showRetry, QWidget* parent)
    : QWidget(parent)
    , m_entry(entry) {
    const bool arabic = SyncLogTexts::arabicInForce();
    const SyncLogTexts& texts = arabic ? SyncLogTexts::arabic() : SyncLogTexts::english();
    const ShellColors& colors = ShellColors::current();
    const bool failed = entry.status == SyncQueueDao::statusFailed;
    // Any direction other than "pull" is drawn as a push.
    const bool pull = entry.direction == QLatin1String("pull");

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);

    auto* firstRow = new QHBoxLayout;
    firstRow->setSpacing(12);
    QLabel* icon = plainLabel(SyncErrorClassifier::entityIcon(entry.entityType), content);
    icon->setObjectName("entityIcon");
    // Colour emoji where the system has a font for them.
    QFont emoji = icon->font();
    emoji.setFamilies({"Segoe UI Emoji", "Noto Color Emoji", "Apple Color Emoji"});
    emoji.setPointSize(20);
    icon->setFont(emoji);
    firstRow->addWidget(icon, 0, Qt::AlignTop);

    auto* lines = new QVBoxLayout;
    lines->setSpacing(2);
    // A pull has one fixed wording; entry.operation is named only for a push.
    const QString operation =
        pull ? texts.pullOperation
             : (arabic ? SyncErrorClassifier::operationNameAr(entry.operation)
                       : SyncErrorClassifier::operationNameEn(entry.operation));
    const QString entity = arabic ? SyncErrorClassifier::entityNameAr(entry.entityType)
                                  : SyncErrorClassifier::entityNameEn(entry.entityType);
    QLabel* title = plainLabel(operation + QLatin1Char(' ') + entity, content);
    title->setObjectName("tileTitle");
    title->setStyleSheet("font-weight: 600;");
    title->setWordWrap(true);
    lines->addWidget(title);

    auto* detail = new QHBoxLayout;
    detail->setSpacing(4);
    auto* cloud = new QLabel(content);
    cloud->setObjectName(pull ? "pullIcon" : "pushIcon");
    cloud->setPixmap(appIconPixmap(pull ? "cloud-download" : "cloud-upload", colors.textSecondary,
                                   16, false, devicePixelRatioF()));
    detail->addWidget(cloud);
    if (pull && entry.recordCount > 0) {
        QLabel* count = plainLabel(QString::number(entry.recordCount), content);
        count->setObjectName("recordCount");
        count->setStyleSheet(QStringLiteral("color: %1; font-size: 12px; font-weight: 600;")
                                 .arg(colors.primary.name()));
        detail->addWidget(count);
    }
    const QString age = syncLogTimeText(entry.timestamp, QDateTime::currentDateTime(), arabic);
    // The separator needs the same condition as the count label above, or it would lead the line
    // with nothing before it. A pull of 12 records reads as 12, separator, age; a pull of 0 shows
    // the age alone.
    QLabel* time = plainLabel(pull && entry.recordCount > 0
                                  ? texts.itemsSeparator.trimmed() + QLatin1Char(' ') + age
                                  : age,
                              content);
    time->setObjectName("timeText");
    time->setProperty("role", "bodySmall");
    detail->addWidget(time);
    detail->addStretch(1);
    lines->addLayout(detail);
    // The stretch gives the text column the spare width, which keeps the badge at the end edge.
    firstRow->addLayout(lines, 1);

    const auto [badgeLabel, badgeStatus] = badgeFor(entry.status, texts);
    auto* badge = new LStatusBadge(badgeLabel, badgeStatus, content);
    badge->setObjectName("statusBadge");
    firstRow->addWidget(badge, 0, Qt::AlignTop);
    column->addLayout(firstRow);

    if (failed && entry.errorMessage) {
        // Set only here, so errorText() stays empty for an entry that has not failed or has no
        // message.
        m_errorText = friendlySyncError(*entry.errorMessage, arabic);
        auto* box = new QFrame(content);
        box->setObjectName("syncErrorBox");
        // QLabel is itself a QFrame, so without the object name the rule would also tint and round
        // the labels inside the box.
        box->setStyleSheet(
            QStringLiteral("QFrame#syncErrorBox { background: %1; border-radius: 8px; }")
                .arg(rgba(colors.error, 0.10)));
        auto* boxLayout = new QVBoxLayout(box);
        boxLayout->setContentsMargins(8, 8, 8, 8);
        boxLayout->setSpacing(4);
        auto* reason = new ClampedLabel(m_errorText, box);
        reason->setObjectName("errorText");
        reason->setStyleSheet(
            QStringLiteral("color: %1; font-size: 12px;").arg(colors.error.name()));
        boxLayout->addWidget(reason);
        if (entry.retryCount > 0) {
            QLabel* retries =
                plainLabel(texts.retries + QString::number(entry.retryCount) + QLatin1Char('/') +
                               QString::number(SyncQueueDao::maxRetries),
                           box);
            retries->setObjectName("retryCount");
            retries->setStyleSheet(
                QStringLiteral("color: %1; font-size: 11px;").arg(rgba(colors.error, 0.7)));
            boxLayout->addWidget(retries);
        }
        column->addWidget(box);
    }

    // A failed entry without a local entity id gets no button, even when showRetry is set.
    if (showRetry && failed && entry.localEntityId) {
        auto* retryRow = new QHBoxLayout;
        retryRow->addStretch(1);
        auto* retry = new LButton(texts.retry, LButtonVariant::text, content);
        retry->setObjectName("retryButton");
        retry->setIconName("refresh");
        // The signal carries no argument; a receiver can learn which row it was from entry().
        connect(retry, &QPushButton::clicked, this, &SyncItemTile::retryRequested);
        retryRow->addWidget(retry);
        column->addLayout(retryRow);
    }

    auto* card = new LCard(content, {}, false, this);
    // The selector relies on the object name "card", which is not set here. Other entries keep the
    // card's own look.
    if (failed)
        card->setStyleSheet(QStringLiteral("QFrame#card { background: %1; border: 1px solid %2; }")
                                .arg(rgba(colors.error, 0.06), rgba(colors.error, 0.35)));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(card);
}
