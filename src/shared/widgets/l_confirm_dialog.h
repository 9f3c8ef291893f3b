#pragma once

#include <QString>

class QWidget;

// A modal question with Cancel and a confirming action.
class LConfirmDialog {
public:
    // True when the user confirms; false on Cancel or any other way of
    // closing. Without confirmLabel the action reads "Confirm"; a destructive
    // action is in the error colour, and a filled one a solid button.
    static bool show(QWidget* parent, const QString& message, const QString& title,
                     const QString& confirmLabel = {}, bool destructive = false,
                     bool filled = false);
};
