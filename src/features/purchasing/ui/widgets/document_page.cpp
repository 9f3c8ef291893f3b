/*
 * Builds the shared pieces of a purchasing record's page. The frame comes first: its caller gets
 * back the layouts to fill and the state stack wrapped around the scrolling column. The runner,
 * the fact rows and the note labels are made separately and keep nothing between calls, so each
 * page holds its own.
 */
#include "features/purchasing/ui/widgets/document_page.h"

#include "features/purchasing/data/purchasing_texts.h"
#include "shared/theme/look.h"
#include "shared/widgets/action_runner.h"
#include "shared/widgets/data_label.h"
#include "shared/widgets/l_loading_shimmer.h"
#include "shared/widgets/load_state_stack.h"
#include "shared/widgets/screen_title.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

PurchasingPage buildPurchasingPage(QWidget* page, const QString& title,
                                   const std::function<void()>& reload) {
    PurchasingPage parts;
    parts.layout = new QVBoxLayout(page);
    auto* heading = new QLabel(title, page);
    styleScreenTitle(heading);
    parts.layout->addWidget(heading);

    auto* scroll = new QScrollArea(page);
    // Lets the column take the viewport's width; otherwise it would keep its own size and long
    // values would not wrap to the page.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget(scroll);
    parts.content = new QVBoxLayout(content);
    parts.content->setContentsMargins(0, 8, 0, 16);
    parts.content->setSpacing(12);
    // The column gets its layout before it is handed over, the order QScrollArea expects.
    scroll->setWidget(content);
    parts.states = new LoadStateStack(scroll, new LLoadingShimmer(LShimmerType::list, 6),
                                      QStringLiteral("receipt"),
                                      PurchasingTexts::current().noPurchaseOrders, reload, page);
    // The stretch gives the states the height the title leaves, so a widget added to this layout
    // later sits below them and does not scroll.
    parts.layout->addWidget(parts.states, 1);
    return parts;
}

ActionRunner* makePurchasingRunner(QWidget* page, Router& router,
                                   std::function<void(bool busy)> setBusy,
                                   std::function<void()> reload) {
    return new ActionRunner(page,
                            {.router = router,
                             .failureTexts =
                                 [] {
                                     // Looked up each time the runner asks, so a failure is worded
                                     // with the texts current then, not those from when the page
                                     // was built.
                                     const PurchasingTexts& texts = PurchasingTexts::current();
                                     return ActionFailureTexts{texts.beingSynced, texts.errorLine};
                                 },
                             .setBusy = std::move(setBusy),
                             .reload = std::move(reload)});
}

void addPurchasingInfoRow(QGridLayout* grid, const QString& label, const QString& value,
                          const QString& icon, const QString& name, QWidget* parent,
                          bool emphasised) {
    // Appends below what the grid holds. QGridLayout reports one row even when empty, so in a new
    // grid the first fact lands in row 1.
    const int row = grid->rowCount();
    auto* caption = new QWidget(parent);
    auto* line = new QHBoxLayout(caption);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(6);
    if (!icon.isEmpty()) {
        auto* glyph = new QLabel(caption);
        look::setIconPixmap(glyph, icon, look::Tone::muted, 16);
        line->addWidget(glyph);
    }
    line->addWidget(dataLabel(label, caption, TextRole::caption, look::Tone::muted), 1);
    grid->addWidget(caption, row, 0);
    QLabel* shown = dataLabel(value, parent, emphasised ? TextRole::label : TextRole::body);
    shown->setObjectName(name);
    alignData(shown, Qt::AlignTrailing);
    // An emphasised value stays on one line; a plain one may wrap.
    shown->setWordWrap(!emphasised);
    grid->addWidget(shown, row, 1);
}

QLabel* purchasingNoteLabel(const QString& text, QWidget* parent, TextRole role) {
    auto* label = new QLabel(text, parent);
    // Plain text, so that markup characters inside a note are shown as typed.
    label->setTextFormat(Qt::PlainText);
    look::setTextRole(label, role);
    return label;
}
