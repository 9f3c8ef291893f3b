#pragma once

#include "shared/widgets/l_button.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

// Answers the next modal confirmation once it shows: its confirming button,
// or Cancel. Looks again every 20 ms until one shows.
inline void answerNextConfirmation(bool confirm) {
    QTimer::singleShot(20, [confirm] {
        QWidget* dialog = QApplication::activeModalWidget();
        if (!dialog)
            return answerNextConfirmation(confirm);
        dialog->findChild<LButton*>(confirm ? "confirmButton" : "cancelButton")->click();
    });
}
