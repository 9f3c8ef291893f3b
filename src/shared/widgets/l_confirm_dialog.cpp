/*
 * Builds a dialog on the stack, runs it modally and turns its result into a bool. The two buttons
 * are wired to the dialog's reject and accept, which end exec() and let show() return. The caller
 * waits meanwhile, but events are still delivered, so other state may have changed by the time it
 * gets its answer.
 */
#include "shared/widgets/l_confirm_dialog.h"

#include "core/l10n/shell_screen_texts.h"
#include "shared/theme/look.h"
#include "shared/theme/shell_colors.h"
#include "shared/widgets/dialog_frame.h"
#include "shared/widgets/l_button.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

bool LConfirmDialog::show(QWidget* parent, const QString& message, const QString& title,
                          const QString& confirmLabel, bool destructive, bool filled) {
    const ShellScreenTexts& texts = ShellScreenTexts::current();
    QDialog dialog(parent);
    dialog.setObjectName("confirmDialog");
    dialog.setWindowTitle(title);
    dialog.setMinimumWidth(320);
    QVBoxLayout* layout = dialogColumn(dialog);
    auto* heading = new QLabel(title, &dialog);
    // Plain text keeps markup in a title or message from being interpreted, so names and other
    // data appear literally.
    heading->setTextFormat(Qt::PlainText);
    look::setTextRole(heading, TextRole::heading);
    layout->addWidget(heading);
    auto* body = new QLabel(message, &dialog);
    body->setTextFormat(Qt::PlainText);
    body->setWordWrap(true);
    layout->addWidget(body);
    auto* actions = new QHBoxLayout;
    actions->addStretch();
    auto* cancel = new LButton(texts.cancel, LButtonVariant::text, &dialog);
    cancel->setObjectName("cancelButton");
    // The accent is set apart from the variant, so a destructive action can be either a text
    // button or a filled one.
    auto* accept = new LButton(confirmLabel.isEmpty() ? texts.confirm : confirmLabel,
                               filled ? LButtonVariant::primary : LButtonVariant::text, &dialog);
    accept->setObjectName("confirmButton");
    if (destructive)
        accept->setAccent(LButtonAccent::error);
    actions->addWidget(cancel);
    actions->addWidget(accept);
    layout->addLayout(actions);
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    QObject::connect(accept, &QPushButton::clicked, &dialog, &QDialog::accept);
    // Escape and the window's close button reject the dialog as well, so comparing with Accepted
    // covers every way out. The widgets are the dialog's children and go with it on return.
    return dialog.exec() == QDialog::Accepted;
}
