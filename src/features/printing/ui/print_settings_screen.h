#pragma once

#include "features/printing/providers/print_settings_store.h"

#include <QWidget>

#include <optional>

#include <array>

class LButton;
class LTextField;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QVBoxLayout;

// Edits every printer and receipt setting. Switches, pickers and rows are
// stored at once; the four receipt texts wait for Save, which stores them
// trimmed. The fields open with the stored texts.
class PrintSettingsScreen : public QWidget {
    Q_OBJECT

public:
    struct Services {
        PrintSettingsStore& store;
        // The texts typed and not saved yet, kept by the owner so that a
        // page built again (in another language) shows them; none when absent.
        std::optional<ReceiptTextsInput>* draft = nullptr;
    };

    explicit PrintSettingsScreen(Services services, QWidget* parent = nullptr);

    // Stores the picture in the file as the logo, byte for byte; a file that
    // is not an image is refused with a message and nothing is stored.
    void uploadLogo(const QString& fileName);
    void removeLogo();
    void saveTexts();

protected:
    void changeEvent(QEvent* event) override;

private:
    void build();
    QWidget* buildLogoSection();
    QWidget* buildTextsSection();
    QWidget* buildDesignSection();
    QWidget* buildPrinterSection();
    QWidget* buildLanguageSection();
    void addSection(const QString& title, QWidget* body);
    void chooseLogo();
    void refresh();

    Services m_services;
    QWidget* m_content = nullptr;
    QVBoxLayout* m_column = nullptr;
    LButton* m_save = nullptr;
    QLabel* m_logoFrame = nullptr;
    LButton* m_remove = nullptr;
    QCheckBox* m_showLogo = nullptr;
    QPlainTextEdit* m_header = nullptr;
    QPlainTextEdit* m_footer = nullptr;
    LTextField* m_currency = nullptr;
    LTextField* m_taxReg = nullptr;
    std::array<QCheckBox*, 5> m_design{};
    QComboBox* m_printerType = nullptr;
    QButtonGroup* m_paper = nullptr;
    QCheckBox* m_autoPrint = nullptr;
    std::array<QLabel*, 3> m_languageChecks{};
};
