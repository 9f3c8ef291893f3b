/*
 * Builds the shell of a report screen and switches what it shows to match the figures' state. The
 * constructor stacks the title row, the banner, a column for the screen's own widgets, the busy
 * bar and the states from top to bottom. Nothing here listens to the figures, so a change in them
 * shows after the next call of render.
 */
#include "features/reports/ui/widgets/report_frame.h"

#include "features/reports/providers/report_figures.h"
#include "features/reports/ui/report_texts.h"
#include "shared/theme/look.h"
#include "shared/widgets/data_label.h"
#include "shared/widgets/l_button.h"
#include "shared/widgets/load_state_stack.h"
#include "shared/widgets/scroll_column.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

QString reportDayText(const std::optional<QDate>& day) {
    return day ? day->toString(QStringLiteral("yyyy-MM-dd")) : QStringLiteral("...");
}

ReportFrame::ReportFrame(const QString& title, QWidget* content, const QString& emptyIcon,
                         const QString& emptyText, std::function<void()> retry, QWidget* parent)
    : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* header = new QHBoxLayout;
    QLabel* heading = addScreenTitle(header, this, title);
    heading->setObjectName(QStringLiteral("reportTitle"));
    header->addStretch(1);
    m_actions = new QWidget(this);
    auto* actions = new QHBoxLayout(m_actions);
    actions->setContentsMargins(0, 0, 0, 0);
    actions->setSpacing(4);
    header->addWidget(m_actions);
    layout->addLayout(header);
    m_banner = dataLabel(QString(), this, TextRole::body);
    m_banner->setObjectName(QStringLiteral("periodBanner"));
    m_banner->setContentsMargins(12, 8, 12, 8);
    look::setComponent(m_banner, look::Component::note);
    look::setHue(m_banner, Hue::blue);
    // Hidden until setBanner gets a text, so a report without a period leaves no empty strip.
    m_banner->hide();
    layout->addWidget(m_banner);
    m_column = new QVBoxLayout;
    m_column->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(m_column);
    m_busyBar = makeProgressBar(this, QStringLiteral("refreshBar"), 0);
    m_busyBar->hide();
    layout->addWidget(m_busyBar);
    m_states = new LoadStateStack(content, nullptr, emptyIcon, emptyText, std::move(retry), this);
    m_states->setObjectName(QStringLiteral("reportStates"));
    // This is the column's one stretch factor, so the states take the height left over.
    layout->addWidget(m_states, 1);
}

LButton* ReportFrame::addAction(const QString& icon, const QString& tip, const QString& name) {
    // The button shows an icon and no text, so the tip serves as its accessible name too.
    auto* button = new LButton(QString(), LButtonVariant::text, m_actions);
    button->setObjectName(name);
    button->setIconName(icon);
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    m_actions->layout()->addWidget(button);
    return button;
}

void ReportFrame::setBanner(const QString& text) {
    m_banner->setText(text);
    m_banner->setVisible(!text.isEmpty());
}

void ReportFrame::render(const ReportFiguresBase& figures, bool hasFigures, bool empty) {
    // A refresh or retry runs under what is shown: the figures, or the error
    // of the last computation with its Retry, until the outcome replaces it.
    m_busyBar->setVisible(figures.computing() && !figures.showsBusy());
    // The order decides: busy wins over an error, and an error over kept figures. With an error
    // and hasFigures both set, the error line is shown. When none of the three holds, the stack
    // keeps its last state.
    if (figures.showsBusy())
        m_states->showBusy();
    else if (!figures.error().isEmpty())
        m_states->showError(ReportTexts::current().errorLine(figures.error()));
    else if (hasFigures)
        m_states->showContent(empty);
}
