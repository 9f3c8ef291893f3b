/*
 * Lays out a modal form and carries its save from click to close. A click on Save only emits
 * saveRequested, and the write itself is handed to runSave by the code using the sheet. runSave
 * sets m_saving, which silences further clicks until the outcome arrives, then either closes the
 * sheet or reports the error and leaves it open.
 */
#include "shared/widgets/master_sheet.h"

#include "core/data/action_outcome.h"
#include "core/l10n/common_texts.h"
#include "core/utils/bound_task.h"
#include "shared/theme/look.h"
#include "shared/widgets/l_button.h"
#include "shared/widgets/l_text_field.h"
#include "shared/widgets/message_bar.h"

#include <QLabel>
#include <QVBoxLayout>

MasterSheet::MasterSheet(const QString& title, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(title);
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(true);
    setMinimumWidth(380);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    auto* heading = new QLabel(title, this);
    heading->setObjectName(QStringLiteral("sheetTitle"));
    look::setTextRole(heading, TextRole::heading);
    layout->addWidget(heading);
    // A nested layout placed before Save is added, so rows added at any later time still land
    // between the heading and the button.
    m_fields = new QVBoxLayout;
    layout->addLayout(m_fields);
    m_save = new LButton(CommonTexts::current().save, LButtonVariant::primary, this);
    m_save->setObjectName(QStringLiteral("sheetSaveButton"));
    m_save->setIconName(QStringLiteral("check"));
    m_save->setFullWidth(true);
    layout->addWidget(m_save);
    connect(m_save, &QPushButton::clicked, this, [this] {
        if (!m_saving)
            emit saveRequested();
    });
}

LTextField* MasterSheet::addField(const QString& objectName, const QString& label,
                                  const QString& icon) {
    auto* field = new LTextField(label, this);
    field->setObjectName(objectName);
    field->setPrefixIcon(icon);
    m_fields->addWidget(field);
    return field;
}

void MasterSheet::addRow(QWidget* widget) {
    m_fields->addWidget(widget);
}

void MasterSheet::showError(const QString& error) {
    // With a parent, the bar belongs to the parent's window and not to the sheet.
    MessageBar::show(parentWidget() ? parentWidget() : this,
                     CommonTexts::current().errorLine(error));
}

void MasterSheet::setSaving(bool saving) {
    m_saving = saving;
    m_save->setLoading(saving);
}

void MasterSheet::runSave(QCoro::Task<void> write, std::function<void()> done) {
    setSaving(true);
    bindTask(this, runAction(std::move(write)),
             [this, done = std::move(done)](const ActionOutcome& outcome) {
                 // Cleared before the outcome is looked at, so that after a failure Save can be
                 // clicked again.
                 setSaving(false);
                 if (outcome.kind != ActionOutcome::Kind::done)
                     return showError(outcome.message);
                 // Closing a delete-on-close dialog only schedules its deletion, so this callback
                 // and its captured function are still alive for the call below.
                 accept();
                 if (done)
                     done();
             });
}
