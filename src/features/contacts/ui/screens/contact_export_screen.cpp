/*
 * Writes the contacts to a CSV file, and offers a copy of that file and of an import template. The
 * export part is drawn from a few fields: whether an export runs, its progress, its error and its
 * result. startExport() resets them, and its callbacks set the outcome; render() turns them into
 * what is shown. Only progress reports bypass render() and move the bar directly.
 */
#include "features/contacts/ui/screens/contact_export_screen.h"

#include "core/utils/bound_task.h"
#include "core/utils/log_categories.h"
#include "features/contacts/ui/contact_texts.h"
#include "shared/theme/look.h"
#include "shared/widgets/file_dialogs.h"
#include "shared/widgets/l_button.h"
#include "shared/widgets/l_card.h"
#include "shared/widgets/l_note.h"
#include "shared/widgets/message_bar.h"
#include "shared/widgets/scroll_column.h"

#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QVBoxLayout>

namespace {

// An error with exactly this text is shown as the "no contacts" wording and not as an error line,
// so it has to match what the export reports.
const QString noContactsMessage = QStringLiteral("no_contacts");

} // namespace

// Plain text keeps QLabel from reading markup into the text, so characters such as < appear as
// they are.
QLabel* contactCsvLine(const QString& text, QWidget* parent) {
    auto* line = new QLabel(text, parent);
    line->setTextFormat(Qt::PlainText);
    line->setWordWrap(true);
    look::setText(line, TextRole::body, look::Tone::muted);
    return line;
}

// Takes screen, button and exporter as arguments, so it depends on no particular screen class. The
// button's loading state doubles as the guard against a second start. A failure to make or to copy
// the template ends in the same message.
void downloadContactTemplate(QWidget* screen, LButton* button, ContactExportService& exporter) {
    if (button->isLoading())
        return;
    button->setLoading(true);
    // Turns null if the button is deleted while the copy is being saved; the loading state is then
    // left alone.
    const QPointer<LButton> asking(button);
    try {
        const QString path = exporter.generateTemplate();
        FileDialogs::saveCopy(screen, ContactTexts::current().importTemplate, path);
    } catch (const std::exception& error) {
        qCWarning(lcUi) << "contact template not saved:" << error.what();
        MessageBar::show(screen, QString::fromUtf8(error.what()));
    }
    if (asking)
        asking->setLoading(false);
}

ContactExportScreen::ContactExportScreen(Services services, QWidget* parent)
    : QWidget(parent)
    , m_services(services) {
    setObjectName(QStringLiteral("contactExportScreen"));
    auto* layout = new QVBoxLayout(this);
    addScreenTitle(layout, this, ContactTexts::current().exportContacts);
    addScrollColumn(layout, this, QStringLiteral("exportBody"), [this](QVBoxLayout* column) {
        buildTemplateCard(column);
        buildExportPart(column);
    });
    // Has to come last, since it uses the widgets that the column callback creates.
    render();
}

void ContactExportScreen::buildTemplateCard(QVBoxLayout* column) {
    const ContactTexts& texts = ContactTexts::current();
    auto* body = new QWidget(this);
    auto* lines = new QVBoxLayout(body);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(12);
    lines->addWidget(contactCsvLine(texts.templateHint, body));
    m_template = new LButton(texts.templateButton, LButtonVariant::outlined, body);
    m_template->setObjectName(QStringLiteral("templateButton"));
    m_template->setIconName(QStringLiteral("download"));
    m_template->setFullWidth(true);
    connect(m_template, &QPushButton::clicked, this, &ContactExportScreen::downloadTemplate);
    lines->addWidget(m_template);
    column->addWidget(new LCard(body, texts.importTemplate, false, this));
}

// Progress bar, both cards and the share button are made up front; render() decides which of them
// are visible.
void ContactExportScreen::buildExportPart(QVBoxLayout* column) {
    const ContactTexts& texts = ContactTexts::current();
    column->addWidget(
        new LCard(contactCsvLine(texts.csvDescription, this), texts.exportAsCsv, false, this));
    m_export = new LButton(texts.exportContacts, LButtonVariant::primary, this);
    m_export->setObjectName(QStringLiteral("exportButton"));
    m_export->setIconName(QStringLiteral("file-download"));
    m_export->setFullWidth(true);
    connect(m_export, &QPushButton::clicked, this, &ContactExportScreen::startExport);
    column->addWidget(m_export);
    m_progressBar = makeProgressBar(this, QStringLiteral("exportProgress"), 1000);
    column->addWidget(m_progressBar);
    m_errorCard = new LNote(QStringLiteral("error"), Hue::red, this);
    m_errorCard->setObjectName(QStringLiteral("exportErrorCard"));
    column->addWidget(m_errorCard);
    m_resultCard = new LNote(QStringLiteral("check-circle"), Hue::green, this);
    m_resultCard->setObjectName(QStringLiteral("exportResultCard"));
    column->addWidget(m_resultCard);
    m_share = new LButton(texts.shareFile, LButtonVariant::outlined, this);
    m_share->setObjectName(QStringLiteral("shareButton"));
    m_share->setIconName(QStringLiteral("share"));
    m_share->setFullWidth(true);
    connect(m_share, &QPushButton::clicked, this, &ContactExportScreen::shareResult);
    column->addWidget(m_share);
}

// Brings all widgets of the export part in line with the fields, so it is called after each change
// of state. Error and result are not shown together: a start clears both, and each outcome sets
// one.
void ContactExportScreen::render() {
    const ContactTexts& texts = ContactTexts::current();
    m_export->setLoading(m_exporting);
    m_progressBar->setVisible(m_exporting);
    showProgressShare(m_progressBar, m_progress);
    if (m_error)
        m_errorCard->showText(*m_error == noContactsMessage ? texts.noContactsToExport
                                                            : texts.errorLine(*m_error));
    else
        m_errorCard->hide();
    if (m_result)
        m_resultCard->showText(texts.exportCompleted(m_result->count));
    else
        m_resultCard->hide();
    m_share->setVisible(m_result.has_value());
}

// Leaving the screen does not stop an export: the file is still written.
void ContactExportScreen::startExport() {
    if (m_exporting)
        return;
    m_exporting = true;
    m_progress = 0;
    m_error.reset();
    m_result.reset();
    render();
    // The export can outlive the screen, and its progress callback with it, so the callback holds
    // a guarded pointer and does nothing once the screen is gone.
    QPointer<ContactExportScreen> screen(this);
    auto exporting = m_services.exporter.exportToCsv([screen](double progress) {
        if (!screen)
            return;
        screen->m_progress = progress;
        showProgressShare(screen->m_progressBar, progress);
    });
    bindTask(
        this, std::move(exporting),
        [this](const ContactExportResult& result) {
            // The fields are set and drawn before the signal goes out, so a listener finds the
            // screen in its final state.
            m_exporting = false;
            m_result = result;
            render();
            emit exportFinished();
        },
        [this](const QString& error) {
            qCWarning(lcUi) << "contact export failed:" << error;
            m_exporting = false;
            m_error = error;
            render();
            emit exportFinished();
        });
}

// The file is already written: a copy that cannot be made says why.
void ContactExportScreen::shareResult() {
    // A new export clears the result, so there is a file to copy only after a finished one.
    if (!m_result)
        return;
    try {
        FileDialogs::saveCopy(this, ContactTexts::current().shareText, m_result->filePath);
    } catch (const std::exception& error) {
        MessageBar::show(this, QString::fromUtf8(error.what()));
    }
}

void ContactExportScreen::downloadTemplate() {
    downloadContactTemplate(this, m_template, m_services.exporter);
}
