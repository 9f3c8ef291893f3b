#pragma once

class QLabel;

// Gives a label the look of a screen's title (large, bold) and shows its text
// as plain text: a title may name a record.
void styleScreenTitle(QLabel* title);

class LButton;
class QBoxLayout;
class QString;
class QWidget;

// Adds a screen's header to `layout`: its title, then the primary button of
// its main action (the add icon, `action` as label and tool tip), named
// `buttonName`. The owner connects the button it returns.
LButton* addScreenHeader(QBoxLayout* layout, QWidget* owner, const QString& title,
                         const QString& action, const QString& buttonName);
