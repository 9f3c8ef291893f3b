/*
 * Exports the products to a CSV file and shows how it went. Three pieces of state drive the page:
 * whether an export is running, the last result and the last error. Handlers change that state and
 * then call render(), which alone decides what is visible. Starting an export clears both outcomes
 * and each ending sets just one, so the error note and the result box do not appear together.
 */
#include "features/products/ui/screens/product_export_screen.h"

#include "core/utils/bound_task.h"
#include "core/utils/log_categories.h"
#include "features/products/ui/product_csv_texts.h"
#include "shared/theme/look.h"
#include "shared/widgets/file_dialogs.h"
#include "shared/widgets/l_button.h"
#include "shared/widgets/l_card.h"
#include "shared/widgets/l_note.h"
#include "shared/widgets/message_bar.h"
#include "shared/widgets/scroll_column.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

ProductExportScreen::ProductExportScreen(Services services, QWidget* parent)
    : QWidget(parent)
    , m_services(services) {
    setObjectName(QStringLiteral("productExportScreen"));
    auto* layout = new QVBoxLayout(this);
    addScreenTitle(layout, this, ProductCsvTexts::current().exportProducts);
    addScrollColumn(layout, this, {}, [this](QVBoxLayout* column) {
        buildExportPart(column);
        buildOutcome(column);
    });
    // render() uses widgets that both build methods create, so it has to come after the column is
    // filled. With no state set yet, it hides the progress bar, the error note and the result box.
    render();
}

void ProductExportScreen::buildExportPart(QVBoxLayout* column) {
    const ProductCsvTexts& texts = ProductCsvTexts::current();
    QWidget* host = column->parentWidget();
    auto* format = new QWidget(host);
    auto* formatRow = new QHBoxLayout(format);
    formatRow->setContentsMargins(0, 0, 0, 0);
    auto* icon = new QLabel(format);
    look::setIconPixmap(icon, QStringLiteral("document"), look::Tone::primary, 32);
    formatRow->addWidget(icon);
    auto* formatText = new QVBoxLayout;
    auto* asCsv = new QLabel(texts.exportAsCsv, format);
    look::setTextRole(asCsv, TextRole::subheading);
    auto* description = new QLabel(texts.csvDescription, format);
    look::setText(description, TextRole::caption, look::Tone::muted);
    formatText->addWidget(asCsv);
    formatText->addWidget(description);
    formatRow->addLayout(formatText, 1);
    column->addWidget(new LCard(format, {}, false, host));

    m_exportButton = new LButton(texts.exportProducts, LButtonVariant::primary, host);
    m_exportButton->setObjectName(QStringLiteral("exportButton"));
    m_exportButton->setIconName(QStringLiteral("cloud-download"));
    m_exportButton->setFullWidth(true);
    connect(m_exportButton, &QPushButton::clicked, this, &ProductExportScreen::startExport);
    column->addWidget(m_exportButton);

    m_progressBar = makeProgressBar(host, QStringLiteral("exportProgress"));
    column->addWidget(m_progressBar);
}

void ProductExportScreen::buildOutcome(QVBoxLayout* column) {
    const ProductCsvTexts& texts = ProductCsvTexts::current();
    QWidget* host = column->parentWidget();
    m_errorNote = new LNote(QStringLiteral("error"), Hue::red, host);
    m_errorNote->setObjectName(QStringLiteral("exportErrorNote"));
    column->addWidget(m_errorNote);

    // Everything that belongs to a finished export sits in this one box, so render() shows or
    // hides it with a single call.
    m_resultBox = new QWidget(host);
    m_resultBox->setObjectName(QStringLiteral("exportResult"));
    auto* result = new QVBoxLayout(m_resultBox);
    result->setContentsMargins(0, 0, 0, 0);
    result->setSpacing(12);
    auto* done = new LNote(QStringLiteral("check-circle"), Hue::green, m_resultBox);
    done->setText(texts.exportCompleted);
    result->addWidget(done);
    auto* summary = new QWidget(m_resultBox);
    auto* summaryColumn = new QVBoxLayout(summary);
    summaryColumn->setContentsMargins(0, 0, 0, 0);
    m_count = new QLabel(summary);
    m_count->setObjectName(QStringLiteral("exportCount"));
    m_count->setTextFormat(Qt::PlainText);
    look::setTextRole(m_count, TextRole::subheading);
    m_path = new QLabel(summary);
    m_path->setObjectName(QStringLiteral("exportPath"));
    // Plain text, so that characters in a folder or file name are never taken for markup.
    m_path->setTextFormat(Qt::PlainText);
    m_path->setWordWrap(true);
    m_path->setTextInteractionFlags(Qt::TextSelectableByMouse);
    look::setText(m_path, TextRole::caption, look::Tone::muted);
    summaryColumn->addWidget(m_count);
    summaryColumn->addWidget(m_path);
    result->addWidget(new LCard(summary, {}, false, m_resultBox));
    auto* share = new LButton(texts.shareFile, LButtonVariant::outlined, m_resultBox);
    share->setObjectName(QStringLiteral("shareButton"));
    share->setIconName(QStringLiteral("folder"));
    share->setFullWidth(true);
    connect(share, &QPushButton::clicked, this, &ProductExportScreen::shareFile);
    result->addWidget(share);
    column->addWidget(m_resultBox);
}

void ProductExportScreen::startExport() {
    // Ignores a second click while an export is running, since both runs would write to the same
    // state and progress bar.
    if (m_exporting)
        return;
    m_exporting = true;
    m_result.reset();
    m_error.reset();
    // A range of 0 to 0 makes the bar show a busy animation until the first progress report brings
    // a real total. A report of 250 out of 1000 then fills a quarter of it.
    m_progressBar->setRange(0, 0);
    render();
    auto exporting = m_services.exporter.exportToCsv(
        [this](qsizetype done, qsizetype total) {
            m_progressBar->setRange(0, int(total));
            m_progressBar->setValue(int(done));
        },
        this);
    bindTask(
        this, std::move(exporting),
        [this](const ExportResult& result) {
            m_result = result;
            // The flag has to be lowered before render(), which reads it to stop the button's
            // loading state and hide the bar. The error handler keeps the same order.
            m_exporting = false;
            render();
        },
        [this](const QString& error) {
            // Having no products is an ordinary outcome and not a fault, so it is left out of the
            // log. render() tests the same code to choose a text of its own, so the two
            // comparisons must stay alike.
            if (error != QLatin1String("no_products"))
                qCWarning(lcUi).noquote() << "product export failed:" << error;
            m_error = error;
            m_exporting = false;
            render();
        });
}

void ProductExportScreen::shareFile() {
    if (!m_result)
        return;
    // The exception is caught here because Qt does not support exceptions that leave a slot called
    // by a signal.
    try {
        FileDialogs::saveCopy(this, ProductCsvTexts::current().productsExport, m_result->filePath);
    } catch (const std::exception& error) {
        // The held result stays; the copy's failure is only logged.
        qCWarning(lcUi) << "product export copy:" << error.what();
    }
}

void ProductExportScreen::render() {
    const ProductCsvTexts& texts = ProductCsvTexts::current();
    m_exportButton->setLoading(m_exporting);
    m_progressBar->setVisible(m_exporting);
    m_errorNote->setVisible(m_error.has_value());
    if (m_error)
        m_errorNote->setText(*m_error == QLatin1String("no_products")
                                 ? texts.noProductsToExport
                                 : texts.errorLine.arg(*m_error));
    m_resultBox->setVisible(m_result.has_value());
    if (m_result) {
        m_count->setText(texts.exportedCount(m_result->count));
        // Only the shown text gets the platform's separators, such as backslashes on Windows. The
        // result keeps its path unchanged, and shareFile() copies from that one.
        m_path->setText(QDir::toNativeSeparators(m_result->filePath));
    }
}
