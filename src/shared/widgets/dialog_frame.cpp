/*
 * Passing the dialog to the constructor installs the layout on it.
 */
#include "shared/widgets/dialog_frame.h"

#include <QDialog>
#include <QVBoxLayout>

QVBoxLayout* dialogColumn(QDialog& dialog) {
    auto* layout = new QVBoxLayout(&dialog);
    layout->setContentsMargins(24, 24, 24, 16);
    layout->setSpacing(16);
    return layout;
}
