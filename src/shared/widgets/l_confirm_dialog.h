#pragma once

#include <QString>

class QWidget;

// A modal question with Cancel and a confirming action.
class LConfirmDialog {
public:
    // True when the user confirms; false on Cancel or any other way of
    // closing. Without confirmLabel the action reads "Confirm".
    static bool show(QWidget* parent, const QString& message, const QString& title,
                     const QString& confirmLabel = {}, bool destructive = false);
};
