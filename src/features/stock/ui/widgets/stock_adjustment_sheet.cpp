/*
 * Builds a form that adjusts the stock of one product, checks what was entered and hands it to the
 * repository as a `StockAdjustment`. The save button and the quantity field's submit signal both
 * lead to `submit()`, and the button's loading state keeps a second save from starting while one
 * runs. Success calls the owner back, shows a message and dismisses the enclosing bottom sheet;
 * failure only shows a message, so the entries remain for another try. `showStockAdjustmentSheet`
 * wraps the form in that bottom sheet and prepares the quantity for typing.
 */
#include "features/stock/ui/widgets/stock_adjustment_sheet.h"

#include "core/l10n/common_texts.h"
#include "core/utils/bound_task.h"
#include "core/utils/log_categories.h"
#include "core/utils/number_parser.h"
#include "features/stock/data/stock_repository.h"
#include "features/stock/providers/stock_providers.h"
#include "features/stock/ui/models/stock_list_model.h"
#include "features/stock/ui/stock_texts.h"
#include "shared/theme/look.h"
#include "shared/theme/shell_colors.h"
#include "shared/widgets/data_label.h"
#include "shared/widgets/l_bottom_sheet.h"
#include "shared/widgets/l_button.h"
#include "shared/widgets/l_text_field.h"
#include "shared/widgets/message_bar.h"
#include "shared/widgets/typed_number_validator.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <QValidator>

namespace {

// The switch has no default, so a compiler can warn when a new reason lacks a label. Purchase
// leaves the switch and shares the final return, which also covers a value outside the enum.
QString reasonLabel(StockAdjustmentReason reason) {
    const StockTexts& texts = StockTexts::current();
    switch (reason) {
    case StockAdjustmentReason::returnReason:
        return texts.reasonReturn;
    case StockAdjustmentReason::damage:
        return texts.reasonDamage;
    case StockAdjustmentReason::correction:
        return texts.reasonCorrection;
    case StockAdjustmentReason::opening:
        return texts.reasonOpening;
    case StockAdjustmentReason::purchase:
        break;
    }
    return texts.reasonPurchase;
}

} // namespace

// The repository is held by reference and must outlive the sheet. The product is the sheet's own
// copy, so the name and current stock shown are those it had on opening. Widgets appear in the
// order in which they are added to the layout.
StockAdjustmentSheet::StockAdjustmentSheet(StockRepository& repository, Product product,
                                           std::function<void()> onAdjusted, QWidget* parent)
    : QWidget(parent)
    , m_repository(repository)
    , m_product(std::move(product))
    , m_onAdjusted(std::move(onAdjusted)) {
    setObjectName(QStringLiteral("stockAdjustmentSheet"));
    const StockTexts& texts = StockTexts::current();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 0, 16, 16);
    auto* title = plainDataLabel(texts.stockAdjustment, this);
    look::setTextRole(title, TextRole::heading);
    layout->addWidget(title);
    auto* name = plainDataLabel(StockListModel::displayName(m_product), this);
    name->setObjectName(QStringLiteral("productName"));
    look::setTextRole(name, TextRole::subheading);
    layout->addWidget(name);
    auto* current = plainDataLabel(
        texts.currentStock + QStringLiteral(": ") + stockQuantityText(m_product.quantity), this);
    current->setObjectName(QStringLiteral("currentStock"));
    look::setText(current, TextRole::body, look::Tone::muted);
    layout->addWidget(current);
    buildDirection(layout);
    m_quantity = new LTextField(texts.quantity, this);
    m_quantity->setObjectName(QStringLiteral("quantityField"));
    // Starts at the smallest quantity that `submit()` accepts.
    m_quantity->setText(QStringLiteral("1"));
    // Digits only, Arabic ones included; the shared reader judges the rest.
    m_quantity->lineEdit()->setValidator(unsignedNumberValidator(false, m_quantity));
    m_quantity->lineEdit()->setInputMethodHints(Qt::ImhDigitsOnly);
    // The error belongs to the text that was refused, so the first edit clears it.
    connect(m_quantity, &LTextField::edited, this, [this] { m_quantity->setError(std::nullopt); });
    connect(m_quantity, &LTextField::submitted, this, &StockAdjustmentSheet::submit);
    layout->addWidget(m_quantity);
    auto* reasonCaption = plainDataLabel(texts.reason, this);
    look::setText(reasonCaption, TextRole::caption, look::Tone::muted);
    layout->addWidget(reasonCaption);
    m_reason = new QComboBox(this);
    m_reason->setObjectName(QStringLiteral("reasonBox"));
    // Each item carries its enum value as data. `submit()` reads that back, so neither the order
    // of the items nor the language of their labels affects what is saved.
    for (const StockAdjustmentReason reason : stockAdjustmentReasons())
        m_reason->addItem(reasonLabel(reason), int(reason));
    layout->addWidget(m_reason);
    m_note = new QPlainTextEdit(this);
    m_note->setObjectName(QStringLiteral("noteField"));
    m_note->setPlaceholderText(texts.noteOptional);
    // Tab moves on to the next widget instead of putting a tab character in the note.
    m_note->setTabChangesFocus(true);
    // Room for two lines of text plus 16 pixels: a line spacing of 18 gives a height of 52.
    m_note->setFixedHeight(QFontMetrics(m_note->font()).lineSpacing() * 2 + 16);
    layout->addWidget(m_note);
    m_save = new LButton(texts.save, LButtonVariant::primary, this);
    m_save->setObjectName(QStringLiteral("saveButton"));
    m_save->setIconName(QStringLiteral("check"));
    m_save->setFullWidth(true);
    m_save->setMinimumHeight(48);
    connect(m_save, &QPushButton::clicked, this, &StockAdjustmentSheet::submit);
    layout->addWidget(m_save);
}

void StockAdjustmentSheet::buildDirection(QVBoxLayout* layout) {
    const StockTexts& texts = StockTexts::current();
    auto* type = plainDataLabel(texts.adjustmentType, this);
    look::setText(type, TextRole::caption, look::Tone::muted);
    layout->addWidget(type);
    auto* row = new QHBoxLayout;
    row->setSpacing(0);
    m_increase = new QPushButton(texts.increase, this);
    m_decrease = new QPushButton(texts.decrease, this);
    look::setIcon(m_increase, QStringLiteral("add"), look::Tone::normal);
    look::setIcon(m_decrease, QStringLiteral("minus"), look::Tone::normal);
    m_increase->setObjectName(QStringLiteral("increaseButton"));
    m_decrease->setObjectName(QStringLiteral("decreaseButton"));
    // The exclusive group keeps one of the two buttons checked, which lets `submit()` read the
    // direction from `m_increase` alone.
    auto* group = new QButtonGroup(this);
    group->setExclusive(true);
    for (QPushButton* button : {m_increase, m_decrease}) {
        button->setCheckable(true);
        button->setCursor(Qt::PointingHandCursor);
        look::setComponent(button, look::Component::segment);
        group->addButton(button);
        row->addWidget(button, 1);
    }
    // An exclusive group starts with nothing checked. Without this line an untouched form would be
    // saved as a decrease.
    m_increase->setChecked(true);
    layout->addLayout(row);
}

void StockAdjustmentSheet::submit() {
    // The quantity field can submit while a save is running, so the check stands here and not only
    // on the button.
    if (m_save->isLoading())
        return;
    // The quantity carries no sign; the direction travels separately. Taking away 3 is sent as
    // quantity 3 with `isIncrease` false, and 0 is refused here.
    const auto quantity = parseUserNumber(m_quantity->text());
    if (!quantity || *quantity < 1) {
        m_quantity->setError(CommonTexts::current().enterValidNumber);
        return;
    }
    // A note of nothing but spaces trims to empty and is sent as no note at all.
    const QString note = m_note->toPlainText().trimmed();
    const StockAdjustment adjustment{.productId = m_product.id,
                                     .quantity = *quantity,
                                     .isIncrease = m_increase->isChecked(),
                                     .reason =
                                         StockAdjustmentReason(m_reason->currentData().toInt()),
                                     .notes = note.isEmpty() ? std::nullopt : std::optional(note)};
    // Set before the task starts, so a second submit finds it. Both outcomes below clear it again,
    // otherwise the form could never be saved a second time.
    m_save->setLoading(true);
    bindTask(
        this, m_repository.adjustStock(adjustment),
        [this](double) {
            m_save->setLoading(false);
            if (m_onAdjusted)
                m_onAdjusted();
            // The message goes to the window, since the sheet that holds this form is about to be
            // dismissed.
            QWidget* window = this->window();
            MessageBar::show(window, StockTexts::current().adjusted, 4000,
                             ShellColors::current().success);
            // Climbs to the nearest enclosing bottom sheet and dismisses only that one. A form
            // placed elsewhere finds none and stays as it is.
            for (QWidget* w = parentWidget(); w; w = w->parentWidget())
                if (auto* sheet = qobject_cast<LBottomSheet*>(w)) {
                    sheet->dismiss();
                    break;
                }
        },
        [this](const QString& error) {
            m_save->setLoading(false);
            const StockTexts& texts = StockTexts::current();
            // A refusal answers what the user entered and is not logged. Other failures leave a
            // warning with their text.
            const bool refused = StockRepository::isRefusal(error);
            if (!refused)
                qCWarning(lcUi).noquote() << "StockAdjustmentSheet: save failed:" << error;
            MessageBar::show(this, refused ? texts.cannotDecrease : texts.errorPrefix + error, 4000,
                             ShellColors::current().error);
        });
}

LBottomSheet* showStockAdjustmentSheet(QWidget* parent, StockRepository& repository,
                                       const Product& product, std::function<void()> onAdjusted) {
    auto* sheet = new LBottomSheet(
        parent, {.initial = 0.9, .smallest = 0.5, .largest = 0.95, .fitContent = true}, 560);
    sheet->setObjectName(QStringLiteral("stockAdjustmentBottomSheet"));
    auto* content =
        new StockAdjustmentSheet(repository, product, std::move(onAdjusted), sheet->panel());
    sheet->contentLayout()->addWidget(content);
    sheet->open();
    // Selecting the preset "1" lets typing replace it: pressing 5 gives 5, not 15.
    content->quantityField()->lineEdit()->setFocus();
    content->quantityField()->lineEdit()->selectAll();
    return sheet;
}
