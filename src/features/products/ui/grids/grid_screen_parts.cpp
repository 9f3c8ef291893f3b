/*
 * Holds what surrounds a product grid on its screen: the header row, the remembered column choice
 * and the message after a save. The header only forwards clicks to the callbacks it was given. The
 * column choice keeps the visible keys in memory between the preferences and the model, so a new
 * choice passes from the dialog to the model and then to storage.
 */
#include "features/products/ui/grids/grid_screen_parts.h"

#include "core/utils/preferences.h"
#include "features/products/ui/grids/grid_dialogs.h"
#include "features/products/ui/grids/product_grid_model.h"
#include "features/products/ui/product_grid_texts.h"
#include "shared/theme/look.h"
#include "shared/theme/shell_colors.h"
#include "shared/widgets/l_button.h"
#include "shared/widgets/message_bar.h"
#include "shared/widgets/screen_title.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

// The widgets are children of the screen and the returned pointers do not own them. The screen is
// also the context of both connections, so the callbacks are dropped when it is destroyed.
GridScreenHeader addGridScreenHeader(QWidget* screen, QBoxLayout* layout, const QString& saveName,
                                     const std::function<void()>& chooseColumns,
                                     const std::function<void()>& save) {
    auto* header = new QHBoxLayout;
    GridScreenHeader parts;
    parts.title = new QLabel(screen);
    styleScreenTitle(parts.title);
    header->addWidget(parts.title, 1);
    auto* columns = new QToolButton(screen);
    columns->setObjectName(QStringLiteral("columnsButton"));
    columns->setAutoRaise(true);
    look::setIcon(columns, QStringLiteral("grid"), look::Tone::normal);
    columns->setToolTip(ProductGridTexts::current().columns);
    QObject::connect(columns, &QToolButton::clicked, screen, chooseColumns);
    header->addWidget(columns);
    parts.save = new LButton(QString(), LButtonVariant::primary, screen);
    parts.save->setObjectName(saveName);
    parts.save->setIconName(QStringLiteral("check"));
    QObject::connect(parts.save, &QPushButton::clicked, screen, save);
    header->addWidget(parts.save);
    layout->addLayout(header);
    return parts;
}

// The visible keys are read through the three members before them, so those must stay declared
// first; the parameters themselves have already been moved from. The preferences are held by
// reference and must outlive this object.
GridColumnChoice::GridColumnChoice(Preferences& preferences, QString key, QList<GridColumn> columns)
    : m_preferences(preferences)
    , m_key(std::move(key))
    , m_columns(std::move(columns))
    , m_visible(visibleColumnsFrom(m_preferences.text(m_key), m_columns)) {}

void GridColumnChoice::apply(ProductGridModel& model) const {
    model.setColumns(shownColumns(m_visible, m_columns));
}

// A cancelled dialog changes neither the model nor the preferences.
void GridColumnChoice::choose(QWidget* parent, ProductGridModel& model) {
    const auto chosen = chooseGridColumns(parent, m_columns, m_visible);
    if (!chosen)
        return;
    m_visible = *chosen;
    apply(model);
    m_preferences.setText(m_key, storedColumnsText(m_visible, m_columns));
}

void showGridSaveMessage(QWidget* screen, QString done, int failed, int skipped) {
    const ProductGridTexts& texts = ProductGridTexts::current();
    // Each part is added only for a count above zero: 2 failed and 0 skipped adds the errors part
    // alone, and still gives the error colour.
    if (failed > 0)
        done += texts.errorsAfter(failed);
    if (skipped > 0)
        done += texts.skippedAfter(skipped);
    const ShellColors& colors = ShellColors::current();
    MessageBar::show(screen, done, 4000, failed + skipped > 0 ? colors.error : colors.success);
}
