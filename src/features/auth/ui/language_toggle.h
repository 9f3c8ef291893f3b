#pragma once

#include <QPushButton>

// A rounded button with a globe and the code of the language it switches
// to: "EN" while Arabic is chosen, "AR" otherwise.
class LanguageToggle : public QPushButton {
    Q_OBJECT
public:
    explicit LanguageToggle(QWidget* parent = nullptr);

    void setArabic(bool isArabic);
};
