#include "shared/widgets/document_page.h"

#include "shared/theme/look.h"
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

DocumentPage buildDocumentPage(QWidget* page, const QString& title, const QString& emptyText,
                               const std::function<void()>& reload) {
    DocumentPage parts;
    parts.layout = new QVBoxLayout(page);
    auto* heading = new QLabel(title, page);
    styleScreenTitle(heading);
    parts.layout->addWidget(heading);

    auto* scroll = new QScrollArea(page);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget(scroll);
    parts.content = new QVBoxLayout(content);
    parts.content->setContentsMargins(0, 8, 0, 16);
    parts.content->setSpacing(12);
    scroll->setWidget(content);
    parts.states = new LoadStateStack(scroll, new LLoadingShimmer(LShimmerType::list, 6),
                                      QStringLiteral("receipt"), emptyText, reload, page);
    parts.layout->addWidget(parts.states, 1);
    return parts;
}

namespace {

void addFactCaption(QGridLayout* grid, int row, const QString& label, const QString& icon,
                    QWidget* parent) {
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
}

} // namespace

void addFactRow(QGridLayout* grid, const QString& label, QWidget* value, const QString& icon,
                QWidget* parent) {
    const int row = grid->rowCount();
    addFactCaption(grid, row, label, icon, parent);
    grid->addWidget(value, row, 1, Qt::AlignTrailing | Qt::AlignVCenter);
}

void addFactRow(QGridLayout* grid, const QString& label, const QString& value, const QString& icon,
                const QString& name, QWidget* parent, bool emphasised) {
    QLabel* shown = dataLabel(value, parent, emphasised ? TextRole::label : TextRole::body);
    shown->setObjectName(name);
    alignData(shown, Qt::AlignTrailing);
    shown->setWordWrap(!emphasised);
    const int row = grid->rowCount();
    addFactCaption(grid, row, label, icon, parent);
    grid->addWidget(shown, row, 1);
}

QLabel* noteLabel(const QString& text, QWidget* parent, TextRole role) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    look::setTextRole(label, role);
    return label;
}
