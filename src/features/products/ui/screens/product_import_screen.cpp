/*
 * Lets the user pick a CSV file, import it and read the outcome in one place. The methods change
 * the state (path, running flag, progress, result, error) and then call render(), which derives
 * the visible widgets from it; progress reports take the shorter way through renderProgress().
 * pickFile() has to yield a path before startImport() does anything, and both return at once while
 * an import runs. An import ends either in a result, which may itself list errors, or in one error
 * text for the whole attempt. Writing the template leaves that state alone.
 */
#include "features/products/ui/screens/product_import_screen.h"

#include "core/utils/bound_task.h"
#include "core/utils/log_categories.h"
#include "features/products/data/product_csv_export.h"
#include "features/products/ui/product_csv_texts.h"
#include "shared/theme/look.h"
#include "shared/widgets/file_dialogs.h"
#include "shared/widgets/l_button.h"
#include "shared/widgets/l_card.h"
#include "shared/widgets/l_note.h"
#include "shared/widgets/message_bar.h"
#include "shared/widgets/screen_title.h"
#include "shared/widgets/scroll_column.h"
#include "shared/widgets/tap_frame.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace {

QLabel* importChip(QWidget* parent, const QString& name, Hue hue) {
    auto* chip = new QLabel(parent);
    chip->setObjectName(name);
    chip->setTextFormat(Qt::PlainText);
    look::setComponent(chip, look::Component::pill);
    look::setHue(chip, hue);
    return chip;
}

// Builds one cell of the error table. Plain text shows angle brackets as they are instead of
// reading them as markup, and top alignment keeps a short row number level with the first line of
// a wrapped message beside it.
QLabel* importCell(QWidget* parent, const QString& text, TextRole role) {
    auto* cell = new QLabel(text, parent);
    cell->setTextFormat(Qt::PlainText);
    cell->setWordWrap(true);
    // At the reading side's start even when the text runs the other way (an
    // English column name or message in an Arabic table).
    cell->setAlignment(Qt::AlignTop | Qt::AlignAbsolute |
                       (QGuiApplication::isRightToLeft() ? Qt::AlignRight : Qt::AlignLeft));
    look::setTextRole(cell, role);
    return cell;
}

} // namespace

ProductImportScreen::ProductImportScreen(Services services, QWidget* parent)
    : QWidget(parent)
    , m_services(services) {
    setObjectName(QStringLiteral("productImportScreen"));
    const ProductCsvTexts& texts = ProductCsvTexts::current();
    auto* layout = new QVBoxLayout(this);
    auto* header = new QHBoxLayout;
    auto* title = new QLabel(texts.importProducts, this);
    styleScreenTitle(title);
    header->addWidget(title, 1);
    auto* templateButton = new LButton(texts.templateAction, LButtonVariant::text, this);
    templateButton->setObjectName(QStringLiteral("templateButton"));
    templateButton->setIconName(QStringLiteral("cloud-download"));
    connect(templateButton, &QPushButton::clicked, this, &ProductImportScreen::downloadTemplate);
    header->addWidget(templateButton);
    layout->addLayout(header);

    // The builders create the widgets whose pointers render() uses, so both have to be done before
    // the render() call below.
    addScrollColumn(layout, this, {}, [this](QVBoxLayout* column) {
        buildPickArea(column);
        buildOutcome(column);
    });
    render();
}

void ProductImportScreen::buildPickArea(QVBoxLayout* column) {
    const ProductCsvTexts& texts = ProductCsvTexts::current();
    QWidget* host = column->parentWidget();
    m_pickArea = new TapFrame(host);
    m_pickArea->setObjectName(QStringLiteral("pickArea"));
    m_pickArea->setCursor(Qt::PointingHandCursor);
    look::setComponent(m_pickArea, look::Component::tile);
    auto* inside = new QVBoxLayout(m_pickArea);
    inside->setContentsMargins(16, 24, 16, 24);
    inside->setSpacing(8);
    m_pickIcon = new QLabel(m_pickArea);
    m_pickIcon->setAlignment(Qt::AlignCenter);
    m_pickTitle = new QLabel(m_pickArea);
    m_pickTitle->setObjectName(QStringLiteral("pickTitle"));
    m_pickTitle->setAlignment(Qt::AlignCenter);
    look::setTextRole(m_pickTitle, TextRole::subheading);
    m_fileName = new QLabel(m_pickArea);
    m_fileName->setObjectName(QStringLiteral("fileName"));
    m_fileName->setTextFormat(Qt::PlainText);
    m_fileName->setAlignment(Qt::AlignCenter);
    m_fileName->setWordWrap(true);
    look::setText(m_fileName, TextRole::caption, look::Tone::muted);
    for (QLabel* label : {m_pickIcon, m_pickTitle, m_fileName})
        inside->addWidget(label);
    connect(m_pickArea, &TapFrame::tapped, this, &ProductImportScreen::pickFile);
    column->addWidget(m_pickArea);

    m_importButton = new LButton(texts.importProducts, LButtonVariant::primary, host);
    m_importButton->setObjectName(QStringLiteral("importButton"));
    m_importButton->setIconName(QStringLiteral("upload"));
    m_importButton->setFullWidth(true);
    connect(m_importButton, &QPushButton::clicked, this, &ProductImportScreen::startImport);
    column->addWidget(m_importButton);

    // Bar and text share one box, so render() shows or hides both with a single call.
    m_progressBox = new QWidget(host);
    auto* progress = new QVBoxLayout(m_progressBox);
    progress->setContentsMargins(0, 0, 0, 0);
    m_progressBar = makeProgressBar(m_progressBox, QStringLiteral("importProgress"), 1000);
    m_progressText = new QLabel(m_progressBox);
    m_progressText->setObjectName(QStringLiteral("importProgressText"));
    m_progressText->setAlignment(Qt::AlignCenter);
    look::setText(m_progressText, TextRole::caption, look::Tone::muted);
    progress->addWidget(m_progressBar);
    progress->addWidget(m_progressText);
    column->addWidget(m_progressBox);
}

void ProductImportScreen::buildOutcome(QVBoxLayout* column) {
    const ProductCsvTexts& texts = ProductCsvTexts::current();
    QWidget* host = column->parentWidget();
    m_errorNote = new LNote(QStringLiteral("error"), Hue::red, host);
    m_errorNote->setObjectName(QStringLiteral("importErrorNote"));
    column->addWidget(m_errorNote);

    auto* chips = new QWidget(host);
    auto* chipRow = new QHBoxLayout(chips);
    chipRow->setContentsMargins(0, 0, 0, 0);
    m_importedChip = importChip(chips, QStringLiteral("importedChip"), Hue::green);
    m_errorChip = importChip(chips, QStringLiteral("errorChip"), Hue::red);
    chipRow->addWidget(m_importedChip);
    chipRow->addWidget(m_errorChip);
    chipRow->addStretch(1);
    m_resultCard = new LCard(chips, texts.importResult, false, host);
    m_resultCard->setObjectName(QStringLiteral("importResultCard"));
    column->addWidget(m_resultCard);

    m_errorTable = new QWidget(host);
    m_errorTable->setObjectName(QStringLiteral("importErrorTable"));
    auto* table = new QVBoxLayout(m_errorTable);
    table->setContentsMargins(0, 0, 0, 0);
    auto* heading = new QLabel(texts.errorsTitle, m_errorTable);
    look::setText(heading, TextRole::subheading, look::Tone::error);
    table->addWidget(heading);
    m_errorRows = new QGridLayout;
    m_errorRows->setHorizontalSpacing(12);
    // The row number column has no stretch and takes just its own width, at least 44. The other
    // two share the rest 2 to 3, so 500 pixels give the field about 200 and the message about 300.
    m_errorRows->setColumnMinimumWidth(0, 44);
    m_errorRows->setColumnStretch(1, 2);
    m_errorRows->setColumnStretch(2, 3);
    table->addLayout(m_errorRows);
    m_moreErrors = new QLabel(m_errorTable);
    m_moreErrors->setObjectName(QStringLiteral("moreErrors"));
    look::setText(m_moreErrors, TextRole::caption, look::Tone::faint);
    table->addWidget(m_moreErrors);
    column->addWidget(m_errorTable);
}

void ProductImportScreen::pickFile() {
    // The tap area is disabled during an import, but this method is public, so it checks for
    // itself. A new path now would put another file's name above the running import.
    if (m_importing)
        return;
    const std::optional<QString> path =
        FileDialogs::openCsvFile(this, ProductCsvTexts::current().chooseCsvFile);
    // Without a choice the earlier file stays picked and its outcome stays on show.
    if (!path)
        return;
    m_filePath = path;
    m_result.reset();
    m_error.reset();
    render();
}

void ProductImportScreen::startImport() {
    if (!m_filePath || m_importing)
        return;
    // The flag goes up and the old outcome goes away before the task is created, so the controls
    // are already locked and the progress starts from zero when the first report arrives.
    m_importing = true;
    m_progress = 0.0;
    m_result.reset();
    m_error.reset();
    render();
    auto importing = m_services.importer.importFromCsv(
        *m_filePath,
        [this](double share) {
            m_progress = share;
            renderProgress();
        },
        this);
    bindTask(
        this, std::move(importing),
        [this](const ImportResult& result) {
            // Errors found in the file arrive here too, inside the result. The flag has to drop
            // before render(), which reads it to unlock the controls and hide the progress box.
            m_result = result;
            m_importing = false;
            render();
        },
        [this](const QString& error) {
            qCWarning(lcUi).noquote() << "product import failed:" << error;
            // The path is kept, so the button is enabled again and the same file can be tried once
            // more.
            m_error = error;
            m_importing = false;
            render();
        });
}

// Writes the template first, then names its path and only then offers the copy, so the file exists
// whatever the user does with the offer. A std::exception from one of these steps skips the rest
// and is told in the message bar, not through m_error, which belongs to the import.
void ProductImportScreen::downloadTemplate() {
    const ProductCsvTexts& texts = ProductCsvTexts::current();
    try {
        const QString path = m_services.exporter.generateTemplate();
        MessageBar::show(this, texts.templateWritten.arg(path));
        FileDialogs::saveCopy(this, texts.productsExport, path);
    } catch (const std::exception& error) {
        qCWarning(lcUi) << "product import template:" << error.what();
        MessageBar::show(this, texts.errorLine.arg(QString::fromUtf8(error.what())));
    }
}

void ProductImportScreen::render() {
    const ProductCsvTexts& texts = ProductCsvTexts::current();
    const bool picked = m_filePath.has_value();
    m_pickArea->setEnabled(!m_importing);
    look::setIconPixmap(m_pickIcon, picked ? QStringLiteral("document") : QStringLiteral("upload"),
                        picked ? look::Tone::primary : look::Tone::muted, 48);
    m_pickTitle->setText(picked ? texts.fileSelected : texts.chooseCsvFile);
    m_fileName->setVisible(picked);
    if (picked)
        m_fileName->setText(QFileInfo(*m_filePath).fileName());
    m_importButton->setLoading(m_importing);
    m_importButton->setEnabled(picked && !m_importing);

    m_progressBox->setVisible(m_importing);
    renderProgress();

    m_errorNote->setVisible(m_error.has_value());
    if (m_error)
        m_errorNote->setText(texts.errorLine.arg(*m_error));

    m_resultCard->setVisible(m_result.has_value());
    // The card appears for any result, the table only when the result lists errors, so an import
    // without errors shows just the green chip.
    m_errorTable->setVisible(m_result && !m_result->errors.isEmpty());
    if (m_result) {
        m_importedChip->setText(texts.importedCount(m_result->imported));
        m_errorChip->setVisible(m_result->errorCount > 0);
        m_errorChip->setText(texts.errorCount(m_result->errorCount));
    }
    // Called without a result as well, since that is what clears the rows of the previous import.
    renderErrors();
}

void ProductImportScreen::renderProgress() {
    showProgressShare(m_progressBar, m_progress);
    // The share is a fraction and the percentage is cut, not rounded: 0.459 reads 45, and 100
    // appears only once the share reaches 1.
    m_progressText->setText(
        ProductCsvTexts::current().importingProgress.arg(int(m_progress * 100)));
}

void ProductImportScreen::renderErrors() {
    // takeAt() hands over the layout item but not the widget it places, which remains a child of
    // the table, so both are deleted. The widget goes first because it is reached through the
    // item. On an empty grid takeAt() returns null and the loop ends.
    while (QLayoutItem* item = m_errorRows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // render() has hidden the whole table in this case, so the count below it can keep its old
    // text.
    if (!m_result || m_result->errors.isEmpty())
        return;
    const ProductCsvTexts& texts = ProductCsvTexts::current();
    QWidget* table = m_errorTable;
    m_errorRows->addWidget(importCell(table, texts.rowHeader, TextRole::label), 0, 0);
    m_errorRows->addWidget(importCell(table, texts.fieldHeader, TextRole::label), 0, 1);
    m_errorRows->addWidget(importCell(table, texts.errorHeader, TextRole::label), 0, 2);
    auto* divider = new QFrame(table);
    look::setComponent(divider, look::Component::divider);
    m_errorRows->addWidget(divider, 1, 0, 1, 3);
    const qsizetype listed = std::min<qsizetype>(listedErrors, m_result->errors.size());
    for (qsizetype index = 0; index < listed; ++index) {
        const ImportError& error = m_result->errors[index];
        // Grid row 0 holds the headers and row 1 the divider, so the first error goes to row 2 and
        // the fiftieth to row 51. The number shown to the user is error.row, which does not depend
        // on this.
        const int line = int(index) + 2;
        m_errorRows->addWidget(importCell(table, QString::number(error.row), TextRole::body), line,
                               0);
        m_errorRows->addWidget(importCell(table, error.field, TextRole::body), line, 1);
        m_errorRows->addWidget(importCell(table, texts.errorMessage(error.message), TextRole::body),
                               line, 2);
    }
    // errorCount also covers errors that are not listed: 63 errors with 50 listed leave 13 to
    // mention. With none beyond, the label is hidden.
    const qsizetype beyond = m_result->errorCount - listed;
    m_moreErrors->setVisible(beyond > 0);
    m_moreErrors->setText(texts.moreErrors.arg(beyond));
}
